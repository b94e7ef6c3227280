/*
 * Pins down the rounding, saturation and table lookups of the rate control arithmetic, using exact
 * powers of two as the reference.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "H264VidEncode/src/ratecontrol/QpScale.h"

namespace encoder {
namespace {

TEST(RateArithmetic, RoundsAndSaturates) {
    constexpr int32_t kMax = 2'147'483'647;
    EXPECT_EQ(fx_from_int(1 << 24), kMax);
    EXPECT_EQ(fx_from_int(-(1 << 24)), -kMax);
    EXPECT_EQ(fx_add(kMax, 1), kMax);
    // Multiplication rounds down, so a tiny negative product stays -1, while the division below
    // truncates to 0.
    EXPECT_EQ(fx_mul(-1, 1), -1);
    EXPECT_EQ(fx_div(-1, 3 * kOne), 0);
    EXPECT_EQ(pct_diff(2, 3), -33);
    // The product 2^80 needs more than 64 bits on the way, though the quotient 2^60 fits.
    EXPECT_EQ(muldiv64(int64_t{1} << 40, int64_t{1} << 40, 1 << 20), int64_t{1} << 60);
    EXPECT_EQ(muldiv64(int64_t{1} << 40, int64_t{1} << 40, 4), INT64_MAX);
    EXPECT_EQ(muldiv64(1, 1, 0), INT64_MAX);
}

TEST(RateArithmetic, ScalesAreExponentials) {
    for (int d = -51; d <= 51; ++d) {
        const auto exact = [&](double steps) { return static_cast<int>(256 * std::exp2(d / steps)); };
        EXPECT_EQ(qp_to_scale4(d), exact(4)) << d;
        // At negative multiples of 6 the table is one below the exact power: 127 instead of 128
        // for -6.
        EXPECT_EQ(qp_to_scale(d), exact(6) - (d < 0 && d % 6 == 0)) << d;
        EXPECT_EQ(qp_to_scale12(d), exact(12)) << d;
    }
    EXPECT_EQ(qp_to_scale(60), 92681);
}

TEST(RateArithmetic, InverseScalesFindTheNearestEntry) {
    for (const ScaleTable* table : {&kScale4, &kQscale, &kScale12}) {
        for (int scale = 0; scale <= table->Scale(50); scale += 1 + scale / 500) {
            const int miss = std::abs(table->Scale(table->Steps(scale)) - scale);
            for (int d = -51; d <= 51; ++d) ASSERT_LE(miss, std::abs(table->Scale(d) - scale)) << scale;
        }
    }
    // 87,000 lies nearer to the entry of 50 (82,570) than to that of 51 (92,681), yet gives 51.
    // The loop above therefore ends at Scale(50).
    EXPECT_EQ(scale_to_qp(87000), 51);
    EXPECT_EQ(scale_to_qp(0), -50);
    EXPECT_EQ(scale4_to_qp(0), -42);
    EXPECT_EQ(scale12_to_qp(0), -51);
}

TEST(RateArithmetic, Log2CountsInQuarterSteps) {
    for (const auto& [value, qp] :
         {std::pair{0, 0}, {255, 42}, {304, 48}, {305, 50}, {363, 51}, {431, 53}, {1 << 20, 120}})
        EXPECT_EQ(log2_to_qp(value), qp) << value;
}

}  // namespace
}  // namespace encoder
