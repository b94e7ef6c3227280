// The texture of an 8x8 block: half the sum of the absolute differences between horizontal and vertical neighbours,
// plus one. A flat block measures 1.
#pragma once

#include <cstddef>
#include <cstdint>

namespace encoder {

struct ACTIVITY_DSP_TABLE {
    uint32_t (*pixel_activity_u8)(const uint8_t* block, ptrdiff_t pitch);
    // For differences of samples, -255..255. The pitch counts values.
    uint32_t (*pixel_activity_s16)(const int16_t* block, ptrdiff_t pitch);
};

ACTIVITY_DSP_TABLE init_activity_functions(uint32_t cpu_mask);

uint32_t pixel_activity_u8_mmxext(const uint8_t* block, ptrdiff_t pitch);
uint32_t pixel_activity_s16_sse2(const int16_t* block, ptrdiff_t pitch);

// Counts the horizontal and vertical neighbours, in a block 8 wide and 1..128 high, whose absolute difference is below
// 10 when read as a signed byte: so differences of 128 and more count too.
uint32_t smooth_pair_count_8xn_mmxext(const uint8_t* block, ptrdiff_t pitch, int rows);

}  // namespace encoder
