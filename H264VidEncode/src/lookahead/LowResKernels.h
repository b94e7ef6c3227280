// The row kernels that build the planes of a reduced picture. Every form gives the same samples.
#pragma once

#include <cstdint>

namespace encoder {

struct LOWRES_DSP_TABLE {
    // out[x] is the rounded mean of samples 2x and 2x + 1 of both rows. `width` counts outputs and is a multiple of 8.
    void (*fpel_row)(const uint8_t* upper, const uint8_t* lower, uint8_t* out, int width);

    // The rounded means of each sample of `upper` with its neighbour on the right, with the one below, and with all
    // three of its square. The kernel may work up to the next multiple of 16 samples, and reads one further.
    void (*hpel_row)(const uint8_t* upper, const uint8_t* lower, uint8_t* horizontal, uint8_t* vertical,
                     uint8_t* diagonal, int width);
};

LOWRES_DSP_TABLE init_lowres_functions(uint32_t cpu_mask);

void lowres_fpel_row_sse2(const uint8_t* upper, const uint8_t* lower, uint8_t* out, int width);
void lowres_hpel_row_sse2(const uint8_t* upper, const uint8_t* lower, uint8_t* horizontal, uint8_t* vertical,
                          uint8_t* diagonal, int width);

}  // namespace encoder
