// The half-sample planes of a reference picture (b, h and j of H.264 8.4.2.2.1).
//
// All planes share one stride, and no alignment is assumed. A kernel writes exactly `width` x `rows` samples, so that
// bands of rows can be computed side by side. It reads 2 rows above and 3 below them, and 8 columns on either side.
#pragma once

#include <cstddef>
#include <cstdint>

namespace encoder {

// Widths are multiples of this.
inline constexpr int kHalfSampleWidthUnit = 16;

struct HALF_SAMPLE_DSP_TABLE {
    void (*interpolate_hpel_rows)(const uint8_t* src, uint8_t* horizontal, ptrdiff_t stride, int width, int rows);
    void (*interpolate_hpel_plane)(const uint8_t* src, uint8_t* vertical, uint8_t* centre, ptrdiff_t stride, int width,
                                   int rows);
};

HALF_SAMPLE_DSP_TABLE init_half_sample_functions(uint32_t cpu_mask);

void interpolate_hpel_rows_sse2(const uint8_t* src, uint8_t* horizontal, ptrdiff_t stride, int width, int rows);
void interpolate_hpel_plane_sse2(const uint8_t* src, uint8_t* vertical, uint8_t* centre, ptrdiff_t stride, int width,
                                 int rows);

}  // namespace encoder
