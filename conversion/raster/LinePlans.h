// How a coded picture whose lines are as wide as the host's lies in the host's raster.
#pragma once

#include <array>

#include "conversion/raster/RasterFormat.h"

namespace conversion {

// Line i of each codec region is active line i + `top` of the same region of the host.
struct LinePlan {
    int codecLines;  // of each region
    std::array<int, 2> top;
    bool window = false;          // the codec may work in the host's own memory
    bool returnsLowBits = false;  // decoding hands the low bits of 10Bit_2_8 on, instead of zeros
};

// The plans of one resolution and family of field orders: for a picture that starts inside the raster, and above it.
struct LinePlanPair {
    LinePlan (*window)(const RasterFormatDescription&);
    LinePlan (*padded)(const RasterFormatDescription&);
};

// Null where the format's resolution has no such field order.
const LinePlanPair* FindLinePlans(const RasterFormatDescription& format);

constexpr int DivideUp(int value, int divisor) { return value / divisor + (value % divisor > 0 ? 1 : 0); }

}  // namespace conversion
