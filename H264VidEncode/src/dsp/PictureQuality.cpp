/*
 * Compares two pictures by mean SSIM and by squared error. The SSIM walk gathers integer sums over
 * half windows, joins two neighbouring halves into each 8x8 window, and carries the right half
 * over as the next left one, so no half is summed twice within a row of windows. Floating point
 * enters only when a window is scored.
 */
#include "H264VidEncode/src/dsp/PictureQuality.h"

#include <algorithm>

namespace encoder {
namespace {

constexpr int kStep = 4;
constexpr int kWindowRows = 2 * kStep;
constexpr int kWindowSamples = 64;

// The stabilisers (0.01 * 255)^2 and (0.03 * 255)^2, scaled to sums over a window.
constexpr int kC1 = 416;
// 58.5225 * 64 * 63 = 235962.7, rounded.
constexpr int kC2 = 235963;

// Sums over half a window: 4 columns of 8 rows.
struct Moments {
    int s1 = 0;
    int s2 = 0;
    int ss = 0;  // the squares of both pictures
    // The products of samples at the same place in both pictures.
    int s12 = 0;
};

Moments half_window(const uint8_t* a, ptrdiff_t pitch_a, const uint8_t* b, ptrdiff_t pitch_b) {
    Moments sums;
    for (int y = 0; y < kWindowRows; ++y, a += pitch_a, b += pitch_b) {
        for (int x = 0; x < kStep; ++x) {
            sums.s1 += a[x];
            sums.s2 += b[x];
            sums.ss += a[x] * a[x] + b[x] * b[x];
            sums.s12 += a[x] * b[x];
        }
    }
    return sums;
}

double window_ssim(const Moments& left, const Moments& right) {
    const int s1 = left.s1 + right.s1;
    const int s2 = left.s2 + right.s2;
    // 64 times a sum of squares minus the squared sum is 64 * 64 times the variance, here added up
    // for both pictures. Each term stays below 2^30, so int holds them.
    const int variances = kWindowSamples * (left.ss + right.ss) - s1 * s1 - s2 * s2;
    const int covariance = kWindowSamples * (left.s12 + right.s12) - s1 * s2;
    // The products exceed int, hence the conversion first. Identical pictures make numerator and
    // denominator equal and score 1.
    return static_cast<double>(2 * s1 * s2 + kC1) * (2 * covariance + kC2) /
           (static_cast<double>(s1 * s1 + s2 * s2 + kC1) * (variances + kC2));
}

}  // namespace

double picture_quality_metric(const uint8_t* a, ptrdiff_t pitch_a, const uint8_t* b, ptrdiff_t pitch_b, int width,
                              int height) {
    constexpr int kGroup = 4;  // windows that are summed before they join the total, which fixes the rounding
    // Windows overlap by half: a width of 16 gives 3 columns, at 0, 4 and 8.
    const int columns = width / kStep - 1;
    const int rows = height / kStep - 1;
    if (columns < 1 || rows < 1) return 1.0;

    double total = 0;
    for (int y = 0; y < rows; ++y, a += kStep * pitch_a, b += kStep * pitch_b) {
        Moments left = half_window(a, pitch_a, b, pitch_b);
        for (int first = 1; first <= columns; first += kGroup) {
            double group = 0;
            // The last group of a row may be shorter. Changing the group size can alter the last
            // bits of the result, as floating-point addition depends on its order.
            for (int x = first; x <= std::min(first + kGroup - 1, columns); ++x) {
                const Moments right = half_window(a + kStep * x, pitch_a, b + kStep * x, pitch_b);
                group += window_ssim(left, right);
                left = right;
            }
            total += group;
        }
    }
    return total / (columns * rows);
}

uint64_t ssd_plane(const uint8_t* a, ptrdiff_t pitch_a, const uint8_t* b, ptrdiff_t pitch_b, int width, int height) {
    uint64_t sum = 0;
    for (int y = 0; y < height; ++y, a += pitch_a, b += pitch_b) {
        // A square is at most 65025; the 64-bit total leaves room for large planes.
        for (int x = 0; x < width; ++x) sum += static_cast<uint32_t>((a[x] - b[x]) * (a[x] - b[x]));
    }
    return sum;
}

}  // namespace encoder
