// The two fills with which the margin of a plane is padded. Neither assumes any alignment.
#pragma once

#include <cstdint>

namespace encoder {

struct MARGIN_DSP_TABLE {
    // Sets `count` bytes at each destination to its value.
    void (*pad_row)(uint8_t* dst_a, uint8_t* dst_b, uint8_t value_a, uint8_t value_b, int count);
    // Copies `count` bytes from each source to its destination; the ranges must not overlap.
    void (*fill_rows)(uint8_t* dst_a, uint8_t* dst_b, const uint8_t* src_a, const uint8_t* src_b, int count);
};

MARGIN_DSP_TABLE init_margin_functions(uint32_t cpu_mask);

void pad_row_mmx(uint8_t* dst_a, uint8_t* dst_b, uint8_t value_a, uint8_t value_b, int count);
void fill_rows_mmx(uint8_t* dst_a, uint8_t* dst_b, const uint8_t* src_a, const uint8_t* src_b, int count);

}  // namespace encoder
