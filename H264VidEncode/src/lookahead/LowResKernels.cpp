/*
 * Halves pictures and builds their half-sample planes row by row with plain integer means, and
 * picks between these loops and the SSE2 forms by the CPU mask.
 */
#include "H264VidEncode/src/lookahead/LowResKernels.h"

#include "H264VidEncode/src/dsp/CpuMask.h"

namespace encoder {
namespace {

uint8_t MeanOfTwo(int a, int b) { return static_cast<uint8_t>((a + b + 1) >> 1); }

uint8_t MeanOfSquare(const uint8_t* upper, const uint8_t* lower) {
    // Adding 2 before the shift rounds to nearest, with halves going up: samples 1, 2, 2 and 1 sum
    // to 6, and (6 + 2) >> 2 gives 2.
    return static_cast<uint8_t>((upper[0] + upper[1] + lower[0] + lower[1] + 2) >> 2);
}

void lowres_fpel_row(const uint8_t* upper, const uint8_t* lower, uint8_t* out, int width) {
    for (int x = 0; x < width; ++x) out[x] = MeanOfSquare(upper + 2 * x, lower + 2 * x);
}

void lowres_hpel_row(const uint8_t* upper, const uint8_t* lower, uint8_t* horizontal, uint8_t* vertical,
                     uint8_t* diagonal, int width) {
    for (int x = 0; x < width; ++x) {
        horizontal[x] = MeanOfTwo(upper[x], upper[x + 1]);
        vertical[x] = MeanOfTwo(upper[x], lower[x]);
        diagonal[x] = MeanOfSquare(upper + x, lower + x);
    }
}

}  // namespace

LOWRES_DSP_TABLE init_lowres_functions(uint32_t cpu_mask) {
    if (cpu_mask & kCpuSse2) return {lowres_fpel_row_sse2, lowres_hpel_row_sse2};
    return {lowres_fpel_row, lowres_hpel_row};
}

}  // namespace encoder
