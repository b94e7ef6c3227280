/*
 * Checks the kernels that scale coefficient levels, transform them and add the residual to a
 * prediction. Where scaling is exact, the reference is a matrix product in floating point; for
 * other levels it is the plain kernel, either directly or one 4x4 block at a time. Four 4x4 blocks
 * form an 8x8 square, with 16 levels per block and optionally a DC for each that is already
 * scaled. Further tests cover transforming ahead of the addition and the shortcut for blocks that
 * have a DC alone.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "common/H264Tables.h"
#include "tests/Decoder/dsp/Kernels.h"

namespace decoder {
namespace {

// The basis functions of the inverse transforms, in eighths.
constexpr int kBasis4[4][4] = {{8, 8, 8, 8}, {8, 4, -4, -8}, {8, -8, -8, 8}, {4, -8, 8, -4}};
// The first index is the frequency and the second the sample position, as in kBasis4.
constexpr int kBasis8[8][8] = {{8, 8, 8, 8, 8, 8, 8, 8},     {12, 10, 6, 3, -3, -6, -10, -12},
                               {8, 4, -4, -8, -8, -4, 4, 8}, {10, -3, -12, -6, 6, 12, 3, -10},
                               {8, -8, -8, 8, 8, -8, -8, 8}, {6, -12, 3, 10, -10, -3, 12, -6},
                               {4, -8, 8, -4, -4, 8, -8, 4}, {3, -6, 10, -12, 12, -10, 6, -3}};

class ResidualKernelTest : public KernelTest {
protected:
    // Levels and scales of one block of size 4 or 8, row by row. A level counts as level * scale *
    // 2^qpDiv6, divided by 16 for size 4 and by 64 for size 8.
    struct Coefficients {
        int size;
        int qpDiv6;
        std::vector<int16_t> levels;
        std::vector<uint16_t> scale;
    };

    // A 4x4 block goes through the square kernel as the first of its four blocks, the others without levels.
    static Block Apply(const DspTable& table, Block block, const Coefficients& c) {
        if (c.size == 8) {
            table.residual.DequantIdct8x8Add(&block(0, 0), 8, c.levels.data(), c.scale.data(), c.qpDiv6);
            return block;
        }
        std::array<int16_t, 64> levels{};
        std::ranges::copy(c.levels, levels.begin());
        // The other three quarters are only there to fill the square; they are cut off again after
        // the call.
        Block square = MakeBlock(8, 8, [&](int x, int y) { return x < 4 && y < 4 ? block(x, y) : 0; });
        table.residual.DequantIdctSquareAdd(&square(0, 0), 8, levels.data(), c.scale.data(), c.qpDiv6, nullptr);
        return MakeBlock(4, 4, [&](int x, int y) { return square(x, y); });
    }

    // Block k of a square, with its own DC if `dc` is not null, through the plain kernel while the other blocks have
    // neither levels nor a DC.
    static void AddPlainBlock(Block& square, int k, const int16_t* blockLevels, const uint16_t* scale, int qpDiv6,
                              const int16_t* dc) {
        // Placing the levels at 16 * k makes the kernel put them in quarter k, while the zeros
        // elsewhere leave the other quarters as they were. Four calls on the same square thus
        // build up the whole result.
        std::array<int16_t, 64> levels{};
        std::copy_n(blockLevels, 16, &levels[16 * k]);
        std::array<int16_t, 4> dcs{};
        if (dc) dcs[k] = dc[k];
        PlainDecoderDspTable().residual.DequantIdctSquareAdd(&square(0, 0), 8, levels.data(), scale, qpDiv6,
                                                             dc ? dcs.data() : nullptr);
    }

    // As a matrix product, which is exact when the scaled levels are multiples of 64, so that no shift drops a bit.
    static Block ByDefinition(const Block& prediction, const Coefficients& c) {
        const int n = c.size;
        const auto basis = [n](int k, int i) { return n == 4 ? kBasis4[k][i] : kBasis8[k][i]; };
        // The division by 64 undoes the eighths of the two basis factors. Level 4 with scale 256
        // and qpDiv6 = 0 gives 64 for the DC of a 4x4 block, and (64 + 32) / 64 rounds down to 1
        // for every sample.
        return MakeBlock(n, n, [&](int x, int y) {
            double sum = 0;
            for (int k = 0; k < n * n; ++k)
                sum += std::ldexp(c.levels[k] * c.scale[k], c.qpDiv6 - (n == 4 ? 4 : 6)) * basis(k % n, x) *
                       basis(k / n, y) / 64;
            // floor matches an arithmetic shift for negative sums too: -40 gives -8 / 64, which
            // must become -1, where a plain cast would give 0.
            return Clip1(prediction(x, y) + static_cast<int>(std::floor((sum + 32) / 64)));
        });
    }

    Coefficients RandomCoefficients(int size, int maxLevel) {
        Coefficients c{size, Between(0, 8), std::vector<int16_t>(size * size), std::vector<uint16_t>(size * size)};
        // The chance of a level being drawn at all varies from every position down to one in 21,
        // so both full and nearly empty blocks occur.
        const int qpMod6 = Between(0, 5), sparseness = Between(0, 20);
        for (int k = 0; k < size * size; ++k) {
            // The range is one longer on the negative side, so a maxLevel of 32767 covers all of
            // int16_t.
            c.levels[k] = static_cast<int16_t>(Between(0, sparseness) == 0 ? Between(-maxLevel - 1, maxLevel) : 0);
            c.scale[k] =
                Between(1, 255) * (size == 4 ? h264::NormAdjust4x4(qpMod6, k) : h264::NormAdjust8x8(qpMod6, k));
        }
        return c;
    }
};

TEST_F(ResidualKernelTest, TransformsAreTheirMatrixProducts) {
    for (int trial = 0; trial < 400; ++trial) {
        const int size = trial % 2 == 0 ? 4 : 8;
        Coefficients c = RandomCoefficients(size, 6);
        // Chosen so that the shift by qpDiv6 cancels out and each unit of level becomes 64, 128 or
        // 192. For size 4 and qpDiv6 = 8 the base is 1024 >> 8 = 4, and 4 * 2^(8 - 4) is 64 again.
        for (uint16_t& scale : c.scale) scale = Between(1, 3) * (64 << (size == 4 ? 4 : 6) >> c.qpDiv6);
        const Block prediction = RandomBlock(size, size);
        for (const Form& form : forms_)
            ASSERT_EQ(Apply(form.table, prediction, c).samples, ByDefinition(prediction, c).samples)
                << form.name << ' ' << trial;
    }
}

TEST_F(ResidualKernelTest, ColumnSumsBeyondSixteenBitsStayWhite) {
    for (int size : {4, 8}) {
        Coefficients c{size, 8, std::vector<int16_t>(size * size), std::vector<uint16_t>(size * size, 256)};
        // The two levels lie in the same column, so the vertical pass adds them. For size 4 the
        // top sum is 40960, which would wrap to a negative number in 16 bits and leave the sample
        // black.
        c.levels[0] = c.levels[size] = size == 4 ? 5 : 20;  // Each scales to 20480.
        const Block black = MakeBlock(size, size, [](int, int) { return 0; });
        for (const Form& form : forms_) {
            const Block result = Apply(form.table, black, c);
            EXPECT_EQ(result(0, 0), 255) << form.name;
            EXPECT_EQ(result.samples, ByDefinition(black, c).samples) << form.name;
        }
    }
}

TEST_F(ResidualKernelTest, AllFormsAgreeOnAnyLevels) {
    for (int trial = 0; trial < 3000; ++trial) {
        const int size = trial % 2 == 0 ? 4 : 8;
        Coefficients c = RandomCoefficients(size, (1 << Between(0, 15)) - 1);
        // Levels that are all as large as can be, with any signs, probe the limit of the 16-bit forms.
        const int magnitude = (1 << Between(0, 12)) - 1;
        // The choice goes by groups of eight trials, because the size already alternates with the
        // lowest bit; both sizes thus get the flat scale and the uniform levels.
        if (trial % 8 < 4) std::ranges::fill(c.scale, 16);
        // One level in eight is negative, so most terms pile up in the same direction.
        if (trial % 8 < 2) std::ranges::generate(c.levels, [&] { return Between(0, 7) ? magnitude : -magnitude; });
        const Block prediction = RandomBlock(size, size);
        // The matrix product would not do here, since arbitrary levels can lose bits in the
        // shifts. This shows that the forms agree, not that the plain one is right.
        const Block expected = Apply(PlainDecoderDspTable(), prediction, c);
        for (const Form& form : forms_)
            ASSERT_EQ(Apply(form.table, prediction, c).samples, expected.samples) << form.name << ' ' << trial;
    }
}

TEST_F(ResidualKernelTest, ASquareIsItsFourBlocks) {
    for (int trial = 0; trial < 6000; ++trial) {
        // Levels that are all as large as can be, with any signs, probe the limit of the 16-bit form.
        Coefficients c = RandomCoefficients(8, (1 << Between(0, 15)) - 1);
        const int magnitude = (1 << Between(0, 12)) - 1;
        if (trial % 4 < 2) std::ranges::fill(c.scale, 16);
        if (trial % 4 == 0) std::ranges::generate(c.levels, [&] { return Between(0, 7) ? magnitude : -magnitude; });
        std::array<int16_t, 4> dc;
        // The shift by 0 to 6 lets the DCs range from the full 16 bits down to values that do not
        // saturate every sample.
        std::ranges::generate(dc, [&] { return Between(-32768, 32767) >> trial % 7; });
        const bool hasDc = trial % 3 == 0;

        const Block prediction = RandomBlock(8, 8);
        Block expected = prediction;
        // The order of the blocks does not matter, as each call changes its own quarter only.
        for (int k = 0; k < 4; ++k)
            AddPlainBlock(expected, k, &c.levels[16 * k], c.scale.data(), c.qpDiv6, hasDc ? dc.data() : nullptr);
        for (const Form& form : forms_) {
            const ResidualKernels& kernels = form.table.residual;
            Block actual = prediction;
            kernels.DequantIdctSquareAdd(&actual(0, 0), 8, c.levels.data(), c.scale.data(), c.qpDiv6,
                                         hasDc ? dc.data() : nullptr);
            ASSERT_EQ(actual.samples, expected.samples) << form.name << ' ' << trial;
            // DequantIdctSquare takes no DCs, so there is nothing to compare it with in these
            // trials.
            if (hasDc) continue;
            // The same residual, transformed ahead and added later.
            std::vector<int16_t> residual(8 * kMbResidualStride);
            kernels.DequantIdctSquare(residual.data(), c.levels.data(), c.scale.data(), c.qpDiv6);
            // The residual is stored unclipped, with rows kMbResidualStride apart; clipping
            // happens only once the prediction is added.
            const Block added = MakeBlock(
                8, 8, [&](int x, int y) { return Clip1(prediction(x, y) + residual[y * kMbResidualStride + x]); });
            ASSERT_EQ(added.samples, expected.samples) << form.name << " ahead " << trial;
        }
    }
}

TEST_F(ResidualKernelTest, AScaledDcTakesThePlaceOfTheFirstLevel) {
    for (const Form& form : forms_)
        for (int trial = 0; trial < 100; ++trial) {
            const ResidualKernels& kernels = form.table.residual;
            std::array<int16_t, 4> dc;
            for (int16_t& value : dc) value = static_cast<int16_t>(Between(-32768, 32767) >> Between(0, 8));
            const Block prediction = RandomBlock(8, 8);
            // A DC is not scaled again, only rounded: 100 adds (100 + 32) >> 6 = 2 to all 16
            // samples of its block. The index goes by quarter, so (5, 2) takes dc[1].
            const Block expected = MakeBlock(
                8, 8, [&](int x, int y) { return Clip1(prediction(x, y) + ((dc[y / 4 * 2 + x / 4] + 32) >> 6)); });

            // A DC alone, and one that replaces a level of a block, go different ways.
            Block whole = prediction, alone = prediction, transformed = prediction;
            kernels.AddDC8x8(&whole(0, 0), 8, dc.data());
            // The remaining entries are zero, so only the first level of a block could contribute
            // anything.
            const std::array<uint16_t, 16> scale = {160};
            std::array<int16_t, 64> levels{};
            kernels.DequantIdctSquareAdd(&alone(0, 0), 8, levels.data(), scale.data(), 3, dc.data());
            // If these levels were added to the DC instead of being replaced by it, each would
            // raise its block by about 124: 99 * 160 * 8 / 16 = 7920, and 7920 / 64 is just under
            // 124.
            for (int k = 0; k < 4; ++k) levels[16 * k] = 99;
            kernels.DequantIdctSquareAdd(&transformed(0, 0), 8, levels.data(), scale.data(), 3, dc.data());
            for (const Block* result : {&whole, &alone, &transformed})
                ASSERT_EQ(result->samples, expected.samples) << form.name;
        }
}

// Levels so large that the 16-bit forms fall back to wider ones, beside small ones, at every scale.
TEST_F(ResidualKernelTest, ASquareTransformedAheadIsItsFourBlocksAtTheExtremes) {
    constexpr int kLevels[] = {32767, -32768, -32767, 16384, -16384, 4096, 2047, -2048, 1, 0};
    for (int trial = 0; trial < 20000; ++trial) {
        // Runs through all shifts from 0 to 8 in turn, rather than leaving their coverage to
        // chance.
        const int qpDiv6 = trial % 9;
        const int qpMod6 = Between(0, 5);
        std::array<uint16_t, 16> scale;
        // A third of the trials use the largest weight, a third a flat 16, and the rest any
        // weight.
        const int weight = trial % 3 == 0 ? 255 : trial % 3 == 1 ? 16 : Between(1, 255);
        for (int k = 0; k < 16; ++k) scale[k] = static_cast<uint16_t>(weight * h264::NormAdjust4x4(qpMod6, k));
        std::array<int16_t, 64> levels{};
        // Pattern 0 makes all levels extreme, 1 a single block, 2 about one level in eight, and 3
        // none.
        const int pattern = Between(0, 3);
        for (int i = 0; i < 64; ++i) {
            // Whole blocks of extremes beside blocks of small levels: the square falls back as a whole.
            const bool big =
                pattern == 0 || (pattern == 1 && i / 16 == trial % 4) || (pattern == 2 && Between(0, 7) == 0);
            // In patterns 1 and 2 the other levels are zero; only pattern 3 has small levels, from
            // -3 to 3.
            levels[i] = static_cast<int16_t>(big ? kLevels[Between(0, 9)] : Between(-3, 3) * (pattern == 3));
        }
        const Block prediction = RandomBlock(8, 8);
        Block expected = prediction;
        for (int k = 0; k < 4; ++k) AddPlainBlock(expected, k, &levels[16 * k], scale.data(), qpDiv6, nullptr);
        for (const Form& form : forms_) {
            std::vector<int16_t> residual(8 * kMbResidualStride);
            form.table.residual.DequantIdctSquare(residual.data(), levels.data(), scale.data(), qpDiv6);
            const Block added = MakeBlock(
                8, 8, [&](int x, int y) { return Clip1(prediction(x, y) + residual[y * kMbResidualStride + x]); });
            ASSERT_EQ(added.samples, expected.samples) << form.name << " trial " << trial << " qpDiv6 " << qpDiv6;
            // Starts again from the prediction, because this kernel adds in place, and must reach
            // the same samples as the two separate steps above.
            Block square = prediction;
            form.table.residual.DequantIdctSquareAdd(&square(0, 0), 8, levels.data(), scale.data(), qpDiv6, nullptr);
            ASSERT_EQ(square.samples, expected.samples) << form.name << " added, trial " << trial;
        }
    }
}

}  // namespace
}  // namespace decoder
