// The linear passes over one channel of 8-bit samples. The codec runs every frame of its rescaled formats through them,
// so they have vector forms, which give exactly the results of the templates in Linear.h.
#pragma once

#include <cstdint>

#include "rescale/kernels/Separable.h"
#include "rescale/kernels/Weights.h"

namespace rescale {

// The fraction bits that a filtered row keeps.
inline constexpr int kLinearU8ExtraBits = 6;

void LinearHorizontalU8(const uint8_t* srcRow, const RowKernelArgs& args, uint16_t* out);
void LinearVerticalU8(uint8_t* dstRow, int count, WeightPair weight, FilteredRows<uint16_t, 2> rows);

// A vector form does as much of a row as it can from the start, and returns how many values that was.
struct LinearU8Kernels {
    // The indices are evenly spaced but for rounding, as those of a resize are.
    int (*horizontal)(const uint8_t* src, int srcWidth, const int32_t* indices, const WeightPair* weights,
                      uint16_t* out, int count);
    // The lower row's weight is below `WeightPair::kOne`.
    int (*vertical)(const uint16_t* upper, const uint16_t* lower, int lowerWeight, uint8_t* dst, int count);
};

extern const LinearU8Kernels kLinearU8Sse2;
extern const LinearU8Kernels kLinearU8Avx2;

}  // namespace rescale
