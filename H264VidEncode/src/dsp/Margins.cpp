/*
 * Fills two margin runs at a time with plain loops, and chooses between these and the vector
 * kernels for the table.
 */
#include "H264VidEncode/src/dsp/Margins.h"

#include <algorithm>

#include "H264VidEncode/src/dsp/CpuMask.h"

namespace encoder {
namespace {

void pad_row(uint8_t* dst_a, uint8_t* dst_b, uint8_t value_a, uint8_t value_b, int count) {
    std::fill_n(dst_a, count, value_a);
    std::fill_n(dst_b, count, value_b);
}

void fill_rows(uint8_t* dst_a, uint8_t* dst_b, const uint8_t* src_a, const uint8_t* src_b, int count) {
    std::copy_n(src_a, count, dst_a);
    std::copy_n(src_b, count, dst_b);
}

}  // namespace

// One bit decides both entries, so a table does not mix the two implementations.
MARGIN_DSP_TABLE init_margin_functions(uint32_t cpu_mask) {
    if (cpu_mask & kCpuMmx) return {pad_row_mmx, fill_rows_mmx};
    return {pad_row, fill_rows};
}

}  // namespace encoder
