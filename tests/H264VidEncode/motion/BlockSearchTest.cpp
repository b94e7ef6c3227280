/*
 * Runs the real block search beside a slow model of it and demands the same vector, cost and rate
 * from both. The fixture draws reference planes and a source macroblock from one smooth formula
 * with noise, the source displaced by a chosen vector. A search needs place_source first, since
 * that fills the source and opens the search area on it. Each search descends in whole samples and
 * then refines in quarter samples. Separate cases cover the lower vector limits and the adding up
 * of block costs over a partition.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "H264VidEncode/src/core/MvCostTables.h"
#include "H264VidEncode/src/motion/BlockSearch.h"

namespace encoder::test {
namespace {

// One macroblock in the middle of four planes that undulate, so that descents are long and end in different hollows.
class BlockSearch : public testing::Test {
protected:
    // 48 samples of margin on either side of the macroblock at 48, which leaves room for the
    // window of 20 and the few samples beyond it that refinement can reach.
    static constexpr int kSide = 112;
    static constexpr int kOrigin = 48;
    static constexpr int kWindow = 20;

    BlockSearch() {
        // Bit 0 of the plane number shifts the formula by half a sample to the right, bit 1 by
        // half a sample down. Quarter positions are then averages of two planes.
        for (size_t plane = 0; plane < planes_.size(); ++plane) {
            for (int i = 0; i < kSide * kSide; ++i) {
                const int row = i / kSide;
                planes_[plane].push_back(height(i % kSide + (plane & 1) / 2.0, row + (plane & 2) / 4.0));
            }
            // Taken only when the plane is complete, because a vector that grows may move its
            // samples.
            reference_.luma[plane] = planes_[plane].data();
        }
        reference_.luma_stride = kSide;
        work_.mb_pix_x = work_.mb_plane_y = kOrigin;
        work_.dsp = &init_dsp_tables(~0U);
        work_.quantiser.mv_cost = mv_cost_table(18);
        work_.search_window = {-kWindow, kWindow, -kWindow, kWindow};
        // Refinement can end 7 quarter samples outside the window: up to 3 for the predictor and 4
        // for the steps. The upper limits allow all of that, the lower ones only 4, so only the
        // lower ones can stop a search.
        work_.vector_limits = {-4 * kWindow - 4, 4 * kWindow + 7, -4 * kWindow - 4, 4 * kWindow + 7};
    }

    uint8_t height(double x, double y) {
        // Stays between 15 and 241, so the conversion to a byte does not wrap.
        return 128 + 60 * std::sin(x / 7) + 50 * std::cos(y / 6 + x / 19) + between(-3, 3);
    }
    int between(int low, int high) { return low + static_cast<int>((random_() >> 4) % (high - low + 1)); }
    MotionVector any_vector(int reach) { return make_vector(between(-reach, reach), between(-reach, reach)); }

    void place_source(MotionVector mv) {
        for (int i = 0; i < kMbSize * kMbSize; ++i) {
            const int row = i / kMbSize;
            // The noise is drawn afresh, so even the right vector leaves some distortion and the
            // costs stay uneven.
            work_.src_y[i] = height(kOrigin + i % kMbSize + mv.x / 4.0, kOrigin + row + mv.y / 4.0);
        }
        area_.open(work_, reference_);
    }

    ME_RESULT search(BlockSize size, int block, MotionVector predictor, std::span<const MotionVector> candidates) {
        return with_block_size(size, [&]<BlockSize Size>() {
            // The whole-sample result is handed on as the starting position, with the same
            // predictor for the rate.
            const block_search::Position start = me_search_block<Size>(area_, block, predictor, candidates);
            return me_refine_subpel<Size>(area_, block, predictor, start, kMaxQuarterSampleSteps);
        });
    }

    ME_RESULT measure(const MetricSet& metric, BlockSize size, int block, MotionVector predictor, int x, int y) const {
        const QpelSources from = qpel_sources(reference_.luma, kSide, 4 * (kOrigin + BLOCK_XY_TABLE[block].x) + x,
                                              4 * (kOrigin + BLOCK_XY_TABLE[block].y) + y);
        LumaSamples prediction;
        work_.dsp->luma_mc.partition_avg[size](prediction.data(), kMbSize, from.first, from.second, kSide);
        // The differences may be negative, so mv_cost has to point into the middle of its table.
        // The rate is part of the cost and is also returned by itself.
        const int rate = work_.quantiser.mv_cost[x - predictor.x] + work_.quantiser.mv_cost[y - predictor.y];
        return {make_vector(x, y),
                metric[size](&work_.src_y[block_offset(block)], kMbSize, prediction.data(), kMbSize) + rate, rate};
    }

    // The same search without memory or tricks: one measurement for each vector that it tries.
    ME_RESULT search_naively(BlockSize size, int block, MotionVector predictor,
                             std::span<const MotionVector> candidates) const {
        const MetricSet* metric = &work_.dsp->pixel.sad;
        ME_RESULT best = {{}, INT_MAX, 0};
        const auto consider = [&](int x, int y) {
            // No check for the upper limits is needed, since the steps below cannot get past them.
            if (x < work_.vector_limits.x_min || y < work_.vector_limits.y_min) return;
            const ME_RESULT result = measure(*metric, size, block, predictor, x, y);
            // A tie keeps the earlier vector, so the order in which vectors are tried is part of
            // the expected result.
            if (result.cost < best.cost) best = result;
        };
        const auto descend = [&](std::initializer_list<MotionVector> steps) {
            // Copied first, because best may move while the neighbours are tried, and all four
            // belong to the old centre.
            const MotionVector centre = best.mv;
            for (const MotionVector step : steps) consider(centre.x + step.x, centre.y + step.y);
            return best.mv != centre;
        };
        // Rounds to a whole sample, halves upwards, and clamps to the window: 6 becomes 8, -6
        // becomes -4, and INT16_MAX becomes 80.
        const auto nearest = [](int value) { return 4 * std::clamp((value + 2) >> 2, -kWindow, kWindow); };

        consider(nearest(predictor.x), nearest(predictor.y));
        for (const MotionVector mv : candidates) consider(nearest(mv.x), nearest(mv.y));
        // The descent also ends on reaching the window's edge, even if a neighbour along the edge
        // would be cheaper.
        for (int step = 0; step < 63 && std::max(std::abs(best.mv.x), std::abs(best.mv.y)) < 4 * kWindow; ++step)
            if (!descend({{0, -4}, {4, 0}, {0, 4}, {-4, 0}})) break;

        metric = &work_.dsp->pixel.satd;
        // SAD and SATD costs are not comparable, so the winner is measured again before anything
        // competes with it.
        best = measure(*metric, size, block, predictor, best.mv.x, best.mv.y);
        // The exact predictor was rounded away above. It gets its chance only when it lies less
        // than a whole sample from the winner on both axes.
        if (std::abs(best.mv.x - predictor.x) < 4 && std::abs(best.mv.y - predictor.y) < 4)
            consider(predictor.x, predictor.y);
        for (int step = 0; step < 4; ++step)
            if (!descend({{0, -1}, {0, 1}, {-1, 0}, {1, 0}})) break;
        return best;
    }

    MB_WORK_RECORD work_;
    SearchArea area_;

private:
    std::minstd_rand random_;
    std::array<std::vector<uint8_t>, 4> planes_;
    REF_LIST_ENTRY reference_;
};

// Many searches share one area, so that its memos fill up and push entries out.
TEST_F(BlockSearch, FindsWhatMeasuringEveryVectorAfreshFinds) {
    for (int macroblock = 0; macroblock < 30; ++macroblock) {
        // Up to 3 samples outside the window, so that some searches run into its edge.
        place_source(any_vector(4 * kWindow + 12));
        for (int round = 0; round < 100; ++round) {
            const auto size = static_cast<BlockSize>(round % kBlockSizeCount);
            // The mask aligns the corner to the partition's own size: with a width of 8, 13 & -8
            // is 8.
            const int block = block_at(between(0, 15) & -kBlockWidth[size], between(0, 15) & -kBlockHeight[size]);
            const MotionVector predictor = any_vector(4 * kWindow + 30);
            std::vector<MotionVector> candidates(between(0, kMaxCandidates));
            // Every fifth round draws from nearly the full 16-bit range, to exercise the clamping.
            for (MotionVector& mv : candidates) mv = any_vector(round % 5 ? 4 * kWindow : INT16_MAX);

            const ME_RESULT actual = search(size, block, predictor, candidates);
            const ME_RESULT expected = search_naively(size, block, predictor, candidates);
            ASSERT_EQ(std::tuple(actual.mv.x, actual.mv.y, actual.cost, actual.mv_cost),
                      std::tuple(expected.mv.x, expected.mv.y, expected.cost, expected.mv_cost))
                << "macroblock " << macroblock << ", round " << round;
        }
    }
}

TEST_F(BlockSearch, StopsAtTheLevelsLowerLimits) {
    const VectorRange& limits = work_.vector_limits;
    // The match lies at -90 and the limit at -84. The predictor of -83 rounds to the window's edge
    // at -80, is then tried itself, and a single step up reaches -84, where the next would be -85.
    place_source(make_vector(0, limits.y_min - 6));
    EXPECT_EQ(search(k16x16, 0, make_vector(0, -4 * kWindow - 3), {}).mv.y, limits.y_min);
    place_source(make_vector(limits.x_min - 6, 0));
    EXPECT_EQ(search(k16x16, 0, make_vector(-4 * kWindow - 3, 0), {}).mv.x, limits.x_min);
}

// The largest cost that a block can have is the one that rules a vector out, and sixteen of them must still add up.
TEST(PartitionCost, AddsUpTheBlocksThatThePartitionCovers) {
    std::minstd_rand random;
    BlockCosts highest, mixed;
    // Sixteen times 0x3FFF is 262128, which does not fit in 16 bits, so the sum has to be widened
    // on the way.
    highest.fill(0x3FFF);
    for (uint16_t& cost : mixed) cost = static_cast<uint16_t>(random() % 0x4000);
    for (const BlockCosts& costs : {highest, mixed}) {
        for (int size = 0; size < kBlockSizeCount; ++size) {
            for (int block = 0; block < kLumaBlocks; ++block) {
                const BlockPosition at = BLOCK_XY_TABLE[block];
                // Only blocks at a corner where a partition of this size can start are valid
                // arguments: for 16x8 those at (0, 0) and (0, 8).
                if (at.x % kBlockWidth[size] != 0 || at.y % kBlockHeight[size] != 0) continue;
                int expected = 0;
                for (int y = at.y; y < at.y + kBlockHeight[size]; y += 4)
                    for (int x = at.x; x < at.x + kBlockWidth[size]; x += 4) expected += costs[block_at(x, y)];
                const int actual = with_block_size(
                    static_cast<BlockSize>(size), [&]<BlockSize Size>() { return partition_cost<Size>(costs, block); });
                ASSERT_EQ(actual, expected) << "size " << size << ", block " << block;
            }
        }
    }
}

}  // namespace
}  // namespace encoder::test
