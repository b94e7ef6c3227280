// How far a reconstruction lies from its source.
#pragma once

#include <cstddef>
#include <cstdint>

namespace encoder {

// The mean SSIM of 8x8 windows placed every 4 samples. Columns and rows beyond a multiple of 4 take no part, and an
// area too small for one window measures 1.
double picture_quality_metric(const uint8_t* a, ptrdiff_t pitch_a, const uint8_t* b, ptrdiff_t pitch_b, int width,
                              int height);

// Sums of squared differences.
uint64_t ssd_plane(const uint8_t* a, ptrdiff_t pitch_a, const uint8_t* b, ptrdiff_t pitch_b, int width, int height);

inline uint32_t ssd_16x16(const uint8_t* a, ptrdiff_t pitch_a, const uint8_t* b, ptrdiff_t pitch_b) {
    return static_cast<uint32_t>(ssd_plane(a, pitch_a, b, pitch_b, 16, 16));
}

inline uint32_t ssd_8x8(const uint8_t* a, ptrdiff_t pitch_a, const uint8_t* b, ptrdiff_t pitch_b) {
    return static_cast<uint32_t>(ssd_plane(a, pitch_a, b, pitch_b, 8, 8));
}

}  // namespace encoder
