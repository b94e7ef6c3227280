// The rules that trade fidelity for bits, on cases worked by hand.
#include <gtest/gtest.h>

#include <vector>

#include "H264VidEncode/src/macroblock/NoiseReduction.h"
#include "H264VidEncode/src/macroblock/PMacroblock.h"
#include "H264VidEncode/src/macroblock/Residual.h"

namespace encoder::test {
namespace {

// A level of one costs by the run of zeros before it: for a 4x4 block 3 after no zeros, 2 after
// one or two, 1 after three to five and nothing after six. So {6, 7, 11} gives 0 + 3 + 1. With
// first_position 1, position 0 neither costs anything nor ends a run.
TEST(BlockCost, LoneLevelsCountLessTheLaterTheyCome) {
    struct Case {
        int size, first_position;
        std::vector<int> ones;
        int cost;
    };
    const Case cases[] = {
        {4, 0, {0}, 3},
        {4, 0, {1}, 2},
        {4, 0, {2}, 2},
        {4, 0, {3}, 1},
        {4, 0, {5}, 1},
        {4, 0, {6, 15}, 0},
        {4, 0, {6, 7, 11}, 3 + 1},
        {4, 1, {0, 1}, 3},
        {4, 1, {6}, 1},
        {8, 0, {3}, 3},
        {8, 0, {4}, 2},
        {8, 0, {11, 24}, 2 + 1},
        {8, 0, {23, 48}, 1},
        {8, 0, {62, 63}, 3},
    };
    MB_WORK_RECORD work;
    work.dsp = &init_dsp_tables(~0U);
    for (const Case& test : cases) {
        const auto cost = [&] {
            return (test.size == 4 ? block_cost<4> : block_cost<8>)(work, 4, test.first_position);
        };
        work.coeff_store = {};
        // The signs alternate with the position, so a cost that depended on sign would show.
        for (const int position : test.ones) work.levels(4)[position] = position % 2 ? 1 : -1;
        EXPECT_EQ(cost(), test.cost) << testing::PrintToString(test.ones);
        // One level of magnitude two must lift the cost out of reach of sums of ones. It goes into
        // the last position because in {0, 1} with first_position 1 the first is not examined.
        work.levels(4)[test.ones.back()] = -2;
        EXPECT_GE(cost(), 100) << testing::PrintToString(test.ones);
    }
}

TEST(NoiseReduction, ShrinksMostWhereCoefficientsAreUsuallySmall) {
    NOISE_REDUCTION_STATS stats;
    for (int block = 0; block < 100; ++block) {
        std::array<int16_t, 16> coefficients = {500, -40};
        deadzone_accumulate(stats, false, coefficients.data());
    }
    deadzone_update(stats, 200);

    // Position 1: (200 * 100 + 4000 / 2) / (4000 * 320 / 256 + 1) = 4. Position 2 was always 0: 200 * 100.
    std::array<int16_t, 16> coefficients = {3, -7, 9000};
    // The offset of 20000 exceeds 9000, so that coefficient stops at zero instead of changing
    // sign.
    deadzone_accumulate(stats, false, coefficients.data());
    EXPECT_EQ(coefficients, (std::array<int16_t, 16>{3, -3, 0}));

    // The count is halved only once it has passed 0x10000.
    for (const auto& [count, after] : {std::pair{0x10000U, 0x10000U}, std::pair{0x10002U, 0x8001U}}) {
        stats.nr_count[1] = count;
        deadzone_update(stats, 200);
        EXPECT_EQ(stats.nr_count[1], after);
    }
}

TEST(SubMbRectSize, LimitsHowFarTheVectorsOfOneBlockSpread) {
    ME_PARTITION_RESULTS results{};
    results.split_type = {k8x8, k8x4, k4x4, k4x8};
    // An undivided 8x8 block has a single vector, so even 4000 spreads nothing.
    results.at(k8x8).mv = {4000, 4000};
    results.at(k4x4, 9).mv.x = 4 * 31 + 3;  // (38 + 6) * (7 + 6) = 572
    EXPECT_TRUE(check_sub_mb_rect_size(results));
    // One more whole sample makes (39 + 6) * (7 + 6) = 585, which is too much.
    results.at(k4x4, 9).mv.x = 4 * 32;
    EXPECT_FALSE(check_sub_mb_rect_size(results));
}

}  // namespace
}  // namespace encoder::test
