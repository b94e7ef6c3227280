// What the transmogrifiers do to runs of lines: copy them, paint them black, and place one run in another.
#pragma once

#include <algorithm>

#include "conversion/raster/RasterInfo.h"
#include "conversion/raster/RasterLayout.h"
#include "interfaces/Results.h"

namespace conversion {

enum class CopyMode { InOrder, SwapPairs };

// Fills each line of `dst` from the start of the matching line of `src`, which has as many; swapping needs an even
// number. Returns `kCmBadArguments`, and copies nothing, when the source lines are the shorter ones.
CMResult CopyActiveLines(const LineRun& src, const LineRun& dst, CopyMode mode = CopyMode::InOrder);

// Whether black is known in this format, and otherwise which of its three values is to blame.
CMResult CheckBlackLevel(const PixelFormat& format);

// Paints as many whole repeats of the format's black pattern as `width` pixels hold.
CMResult FillBlackLines(const LineRun& lines, int width, const PixelFormat& format);

// Black in a plane of low bits. Cannot fail.
CMResult ZeroLines(const LineRun& lines);

// Makes line i of `dst` from line i + `offset` of `src` with `transfer(from, to)`, and gives the lines that have no
// source to `paint(lines)`. Stops at the first failure.
template <class Transfer, class Paint>
CMResult PlaceLines(const LineRun& src, const LineRun& dst, int64_t offset, Transfer transfer, Paint paint) {
    const int begin = static_cast<int>(std::clamp<int64_t>(-offset, 0, dst.Count()));
    const int end = static_cast<int>(std::clamp<int64_t>(src.Count() - offset, begin, dst.Count()));
    if (CMResult error = paint(dst.Part(0, begin))) return error;
    if (begin < end) {
        const LineRun from = src.Part(static_cast<int>(begin + offset), end - begin);
        if (CMResult error = transfer(from, dst.Part(begin, end - begin))) return error;
    }
    return paint(dst.Part(end, dst.Count()));
}

// The transfer that copies.
inline constexpr auto kCopyLines = [](const LineRun& src, const LineRun& dst) { return CopyActiveLines(src, dst); };

}  // namespace conversion
