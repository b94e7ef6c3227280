/*
 * Computes half-sample planes with the six-tap filter in plain C++, and picks between these
 * kernels and the SSE2 ones. Horizontal samples come straight from the source rows. Vertical and
 * centre samples share one pass: unrounded vertical sums are rounded for the first and filtered
 * again sideways for the second.
 */
#include "H264VidEncode/src/dsp/HalfSample.h"

#include <array>

#include "H264VidEncode/src/dsp/Clip.h"
#include "H264VidEncode/src/dsp/CpuMask.h"

namespace encoder {
namespace {

constexpr int kTapsBefore = 2;
constexpr int kTapsAround = 5;

// The unrounded half sample between `p[0]` and `p[step]`.
template <typename Sample>
int six_tap(const Sample* p, ptrdiff_t step) {
    return p[-2 * step] + p[3 * step] - 5 * (p[-step] + p[2 * step]) + 20 * (p[0] + p[step]);
}

void interpolate_hpel_rows(const uint8_t* src, uint8_t* horizontal, ptrdiff_t stride, int width, int rows) {
    for (int y = 0; y < rows; ++y, src += stride, horizontal += stride) {
        for (int x = 0; x < width; ++x) horizontal[x] = clip_pixel((six_tap(src + x, 1) + 16) >> 5);
    }
}

void interpolate_hpel_plane(const uint8_t* src, uint8_t* vertical, uint8_t* centre, ptrdiff_t stride, int width,
                            int rows) {
    for (int y = 0; y < rows; ++y, src += stride, vertical += stride, centre += stride) {
        for (int left = 0; left < width; left += kHalfSampleWidthUnit) {
            // Sixteen outputs need 21 sums: two columns before the first and three after the last.
            // Sum x belongs to column left + x - 2.
            std::array<int, kHalfSampleWidthUnit + kTapsAround> sums;
            for (int x = 0; x < std::ssize(sums); ++x) sums[x] = six_tap(src + left + x - kTapsBefore, stride);
            for (int x = 0; x < kHalfSampleWidthUnit; ++x) {
                vertical[left + x] = clip_pixel((sums[x + kTapsBefore] + 16) >> 5);
                // Both passes have a gain of 32, so the shift is 10 and the rounding term 512.
                centre[left + x] = clip_pixel((six_tap(&sums[x + kTapsBefore], 1) + 512) >> 10);
            }
        }
    }
}

}  // namespace

HALF_SAMPLE_DSP_TABLE init_half_sample_functions(uint32_t cpu_mask) {
    if (cpu_mask & kCpuSse2) return {interpolate_hpel_rows_sse2, interpolate_hpel_plane_sse2};
    return {interpolate_hpel_rows, interpolate_hpel_plane};
}

}  // namespace encoder
