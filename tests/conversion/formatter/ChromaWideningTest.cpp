/*
 * Checks how WidenChroma spreads subsampled chroma over the blocks of one macroblock, in place, on
 * 16-bit levels that carry six fraction bits. Each test fills chroma blocks, calls WidenChroma and
 * compares the levels that come back. The cases cover both subsamplings, the two roundings, folded
 * blocks and a refusal that must leave the data alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "conversion/formatter/BlockOrder.h"
#include "conversion/formatter/ChromaWidening.h"

namespace conversion {
namespace {

using enum NarrowChroma::Subsampling;
using enum ChromaWidening::Rounding;
using enum ChromaWidening::Blocks;
using Codes = std::vector<int>;
using Macroblock = std::array<uint16_t, 8 * kBlockSamples>;

constexpr BlockOrder kCrFirst = BlockOrderOf(BlockLayout::CrFirst);
constexpr int kCr = 4 * kBlockSamples, kCb = 6 * kBlockSamples;

// A row at stride 1 turns 10, 20 into 10, 15, 20 and repeats its last level; with the third field
// of chroma set it also breaks after four levels, so 40 is followed by 40 and not 45. In the first
// vertical case 0, 20, 40, 60 and 100, 120, 140, 160 are widened apart; Cr repeats the last level
// of each and Cb the first.
TEST(ChromaWidening, FillsBothBlocksOfEachComponent) {
    // One row or column, `step` levels apart: as it arrives in an upper block, and as it runs on into the lower one.
    const struct {
        NarrowChroma chroma;
        int step;
        // cr must stay declared before cb, because cb takes its default from it.
        Codes source, cr, cb = cr;
    } kCases[] = {
        {{Horizontal411, 1, false, kCrFirst},
         1,
         {10, 20, 30, 40, 50, 60, 70, 80},
         {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 80}},
        {{Horizontal411, 1, true, kCrFirst},
         1,
         {10, 20, 30, 40, 50, 60, 70, 80},
         {10, 15, 20, 25, 30, 35, 40, 40, 50, 55, 60, 65, 70, 75, 80, 80}},
        {{Horizontal411, 2, false, kCrFirst}, 4, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 3, 5, 7, 2, 4, 6, 8}},
        {{Horizontal411, 4, false, kCrFirst}, 1, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 5, 6, 3, 4, 7, 8}},
        {{Vertical420, 1, false, kCrFirst},
         8,
         {0, 100, 20, 120, 40, 140, 60, 160},
         {0, 100, 10, 110, 20, 120, 30, 130, 40, 140, 50, 150, 60, 160, 60, 160},
         {0, 100, 0, 100, 10, 110, 20, 120, 30, 130, 40, 140, 50, 150, 60, 160}},
        {{Vertical420, 2, false, kCrFirst},
         4,
         {10, 20, 30, 40},
         {10, 15, 20, 25, 30, 35, 40, 40},
         {10, 10, 15, 20, 25, 30, 35, 40}},
        {{Vertical420, 4, false, kCrFirst}, 2, {10, 20, 30, 40}, {10, 20, 30, 40}, {10, 15, 25, 35}},
    };
    for (const auto& test : kCases) {
        Macroblock macroblock{};
        for (size_t i = 0; i < test.source.size(); ++i)
            macroblock[kCr + i * test.step] = macroblock[kCb + i * test.step] = test.source[i] * 64;
        ASSERT_TRUE(WidenChroma(macroblock.data(), test.chroma, {FloorAndClamp, FollowingCr}));

        const auto widened = [&](int upper) {
            Codes codes;
            for (int block : {upper, upper + kBlockSamples})
                for (size_t i = 0; i < test.cr.size() / 2; ++i) codes.push_back(macroblock[block + i * test.step] / 64);
            return codes;
        };
        EXPECT_EQ(widened(kCr), test.cr);
        EXPECT_EQ(widened(kCb), test.cb);
    }
}

// The mean of 63 and 64 is rounded on its last bit before the fraction bits go: 63 gives level 0,
// 64 gives level 1. Clamping comes after the mean, since (64 + 19200) / 2 still yields 150 whole
// levels and just the stored 300 becomes 255.
TEST(ChromaWidening, TheRoundingsDifferInHalvesAndOutOfRangeLevels) {
    const auto firstFive = [](ChromaWidening::Rounding rounding) {
        Macroblock macroblock{};
        std::copy_n(std::array<uint16_t, 3>{63, 64, 300 * 64}.begin(), 3, &macroblock[kCr]);
        EXPECT_TRUE(WidenChroma(macroblock.data(), {Horizontal411, 1, false, kCrFirst}, {rounding, ByBlockOrder}));
        return Codes(&macroblock[kCr], &macroblock[kCr + 5]);
    };
    EXPECT_EQ(firstFive(FloorAndClamp), (Codes{0, 0, 64, 150 * 64, 255 * 64}));
    EXPECT_EQ(firstFive(RoundUpAndMask), (Codes{0, 64, 64, 150 * 64, 300 * 64}));
}

TEST(ChromaWidening, AFoldedBlockIsReadDownItsLeftHalfAndUpItsRight) {
    Macroblock macroblock{};
    for (int i = 0; i < kBlockSamples; ++i) macroblock[kCr + i] = i * 64;
    ASSERT_TRUE(
        WidenChroma(macroblock.data(), {Horizontal411, 1, false, kCrFirst}, {RoundUpAndMask, FollowingCr, true}));
    // Each output row takes four source levels. Rows 0 to 3 start down the left half at 0, 8, 16,
    // 24, and rows 4 to 7 come back up the right half at 28, 20, 12, 4. The lower block does the
    // same from source row 4, hence 32 more.
    const Codes starts{0, 8, 16, 24, 28, 20, 12, 4};
    for (int row = 0; row < kBlockSize; ++row) {
        EXPECT_EQ(macroblock[kCr + row * kBlockSize], starts[row] * 64);
        EXPECT_EQ(macroblock[kCr + kBlockSamples + row * kBlockSize], (starts[row] + 32) * 64);
    }
}

TEST(ChromaWidening, RefusesBlocksBeyondTheMacroblock) {
    for (BlockLayout layout : {BlockLayout::Default, BlockLayout::Alternating}) {
        const BlockOrder order = BlockOrderOf(layout);
        Macroblock macroblock;
        // A level of 1 lies below one whole step, so a widened sample would become 0 and show in
        // the comparison.
        macroblock.fill(1);
        const Macroblock before = macroblock;
        EXPECT_FALSE(WidenChroma(macroblock.data(), {Vertical420, 1, false, order}, {FloorAndClamp, FollowingCr}));
        EXPECT_EQ(macroblock, before);
        EXPECT_TRUE(WidenChroma(macroblock.data(), {Vertical420, 1, false, order}, {FloorAndClamp, ByBlockOrder}));
    }
}

}  // namespace
}  // namespace conversion
