// Where each sample of a directional 4x4 or 8x8 prediction comes from: H.264 8.3.1.2 and 8.3.2.2 in one rule.
#pragma once

#include "H264VidEncode/src/dsp/Intra.h"

namespace encoder {

struct IntraTap {
    enum Filter : uint8_t {
        kCopy,     // Edge sample i.
        kBetween,  // The mean of i and i + 1.
        kAround,   // The [1 2 1] filter at i.
    };

    Filter filter;
    int index;  // Along the IntraEdge, counted from its corner.
};

constexpr IntraTap intra_tap(int size, IntraMode mode, int x, int y) {
    using enum IntraTap::Filter;
    switch (mode) {
        case kIntraVertical: return {kCopy, 1 + x};
        case kIntraHorizontal: return {kCopy, -1 - y};
        case kIntraDiagonalDownLeft: return {kAround, 2 + x + y};
        case kIntraDiagonalDownRight: return {kAround, x - y};
        case kIntraVerticalRight:
            if (2 * x < y) return {kAround, 1 + 2 * x - y};
            return {y % 2 ? kAround : kBetween, x - y / 2};
        case kIntraHorizontalDown:
            if (2 * y < x) return {kAround, x - 2 * y - 1};
            return x % 2 ? IntraTap{kAround, x / 2 - y} : IntraTap{kBetween, x / 2 - y - 1};
        case kIntraVerticalLeft: return y % 2 ? IntraTap{kAround, 2 + x + y / 2} : IntraTap{kBetween, 1 + x + y / 2};
        default:
            if (x + 2 * y > 2 * size - 3) return {kCopy, -size};
            return {x % 2 ? kAround : kBetween, -2 - y - x / 2};
    }
}

}  // namespace encoder
