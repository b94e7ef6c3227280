/*
 * Checks whole-picture and block measures against direct formulas or hand-countable patterns.
 * Painted builds 48x48 planes from a function of x and y, and the tests pass them to the SSIM,
 * squared error, activity, smooth pair and field/frame kernels. Activity is also compared across
 * CPU masks and sample types, so the byte and 16-bit versions must agree on the same noise.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "H264VidEncode/src/core/FieldFrameTest.h"
#include "H264VidEncode/src/dsp/DspTables.h"
#include "H264VidEncode/src/dsp/PictureQuality.h"

namespace encoder {
namespace {

constexpr int kStride = 48;

// Calls paint row by row from the top left, so a random painter gives the same plane on every run.
// Results are narrowed to Sample, and painters have to stay in its range if wrapping is not
// wanted.
template <typename Sample = uint8_t, typename Paint>
std::vector<Sample> Painted(const Paint& paint) {
    std::vector<Sample> plane(kStride * kStride);
    for (int i = 0; i < std::ssize(plane); ++i) plane[i] = static_cast<Sample>(paint(i % kStride, i / kStride));
    return plane;
}

// Means, sample variances and the covariance of one 8x8 window. The luminance term counts its stabiliser once for the
// window, not once for each sample.
double SsimByDefinition(const uint8_t* a, const uint8_t* b) {
    const auto mean = [](const auto& value) {
        double sum = 0;
        for (int i = 0; i < 64; ++i) sum += value(i / 8 * kStride + i % 8);
        return sum / 64;
    };
    const double mean_a = mean([&](int i) { return a[i]; }), mean_b = mean([&](int i) { return b[i]; });
    // The mean of the squares times 64 / 63 is the sample variance, which divides by 63 instead of
    // 64.
    const double variances =
        mean([&](int i) { return std::pow(a[i] - mean_a, 2) + std::pow(b[i] - mean_b, 2); }) * 64 / 63;
    const double covariance = mean([&](int i) { return (a[i] - mean_a) * (b[i] - mean_b); }) * 64 / 63;
    const double c1 = std::pow(0.01 * 255, 2) / 64, c2 = std::pow(0.03 * 255, 2);
    return (2 * mean_a * mean_b + c1) * (2 * covariance + c2) /
           ((mean_a * mean_a + mean_b * mean_b + c1) * (variances + c2));
}

TEST(PictureQuality, MatchesTheDirectFormulas) {
    std::minstd_rand random;
    // The largest value here is 141 + 47 + 39 = 227, and b adds at most 24, so neither plane
    // wraps.
    const auto a = Painted([&](int x, int y) { return 3 * x + y + random() % 40; });
    const auto b = Painted([&](int x, int y) { return a[y * kStride + x] + random() % 25; });
    double ssim = 0;
    // Windows advance by 4 and have to fit whole into 39x22: the last starts are x = 28 and y =
    // 12, since 32 + 8 and 16 + 8 would overshoot. That makes 8 * 4 windows.
    for (int y = 0; y <= 12; y += 4) {
        for (int x = 0; x <= 28; x += 4) ssim += SsimByDefinition(&a[y * kStride + x], &b[y * kStride + x]) / (4 * 8);
    }
    EXPECT_NEAR(picture_quality_metric(a.data(), kStride, b.data(), kStride, 39, 22), ssim, 1e-6);
    EXPECT_EQ(picture_quality_metric(a.data(), kStride, a.data(), kStride, 39, 22), 1.0);

    const auto black = Painted([](int, int) { return 0; }), white = Painted([](int, int) { return 255; });
    // A stride of 0 rereads one row 2000 times, so a small buffer yields 6,242,400,000, more than
    // 32 bits hold.
    EXPECT_EQ(ssd_plane(black.data(), 0, white.data(), 0, kStride, 2000), uint64_t{255 * 255} * kStride * 2000);
}

TEST(Activity, SumsTheDifferencesBetweenNeighbours) {
    std::minstd_rand random;
    const auto step = Painted([](int x, int) { return x < 4 ? 0 : 10; });
    const auto noise = Painted([&](int, int) { return random() >> 8; });
    const auto chequers = Painted<int16_t>([](int x, int y) { return (x + y) % 2 ? 255 : -255; });
    const std::vector<int16_t> wide_noise(noise.begin(), noise.end());
    for (const uint32_t mask : {0U, ~0U}) {
        const ACTIVITY_DSP_TABLE dsp = init_activity_functions(mask);
        // Eight rows each cross one step of 10, and half of 80 plus 1 is 41.
        EXPECT_EQ(dsp.pixel_activity_u8(step.data(), kStride), 41U);
        // An 8x8 block has 56 pairs within rows and 56 between them, each 510 apart here.
        EXPECT_EQ(dsp.pixel_activity_s16(chequers.data(), kStride), 112U * 510 / 2 + 1);
        EXPECT_EQ(dsp.pixel_activity_u8(noise.data(), kStride),
                  init_activity_functions(~mask).pixel_activity_s16(wide_noise.data(), kStride));
    }
    // Two rows of eight have 14 pairs side by side and 8 stacked; the step breaks one pair in each
    // row.
    EXPECT_EQ(smooth_pair_count_8xn_mmxext(step.data(), kStride, 2), 22U - 2);
    EXPECT_EQ(smooth_pair_count_8xn_mmxext(Painted([](int, int y) { return y % 2 * 200; }).data(), kStride, 3), 37U);
}

TEST(FieldFrameTest, CombsAreFieldsAndRampsAndTiesAreFrames) {
    // The comb repeats every second row, so each field is flat. In the ramp neighbouring rows
    // differ by 3 and rows of one field by 6. The last plane has equal rows, a tie that must go to
    // frame.
    const std::pair<std::vector<uint8_t>, bool> cases[] = {{Painted([](int, int y) { return y % 2 * 50; }), true},
                                                           {Painted([](int, int y) { return 3 * y; }), false},
                                                           {Painted([](int x, int) { return x; }), false}};
    for (const auto& [luma, fields] : cases) {
        EXPECT_EQ(FieldFrameSadTest({.luma_width = 32, .luma_height = 48, .luma_stride = kStride, .y = luma.data()}),
                  fields);
        EXPECT_EQ(pair_favours_fields(luma.data(), kStride), fields);
    }
    EXPECT_FALSE(FieldFrameSadTest({}));
}

}  // namespace
}  // namespace encoder
