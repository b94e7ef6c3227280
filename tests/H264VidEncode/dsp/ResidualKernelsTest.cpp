// The plain inverse transforms are checked against the decoder by every round trip; here they are the yardstick.
#include <cstdlib>

#include "H264VidEncode/src/core/QuantTables.h"
#include "tests/H264VidEncode/dsp/KernelTest.h"

namespace encoder::test {
namespace {

using Values = std::vector<int16_t>;

// Each row holds the samples of one frequency, so matrix_product can pick a row by frequency and a
// column by position.
constexpr int kCore4x4[4][4] = {{1, 1, 1, 1}, {2, 1, -1, -2}, {1, -1, -1, 1}, {1, -2, 2, -1}};
// In eighths.
constexpr int kCore8x8[8][8] = {{8, 8, 8, 8, 8, 8, 8, 8},     {12, 10, 6, 3, -3, -6, -10, -12},
                                {8, 4, -4, -8, -8, -4, 4, 8}, {10, -3, -12, -6, 6, 12, 3, -10},
                                {8, -8, -8, 8, 8, -8, -8, 8}, {6, -12, 3, 10, -10, -3, 12, -6},
                                {4, -8, 8, -4, -4, 8, -8, 4}, {3, -6, 10, -12, 12, -10, 6, -3}};

// Computes one coefficient of core * residual * transposed core: position / N is the vertical
// frequency and position % N the horizontal one. For the 8x8 core, scaled by 8 in each direction,
// the result is 64 times the coefficient.
template <int N>
int matrix_product(const int (&core)[N][N], const Values& residual, int position) {
    int sum = 0;
    for (int i = 0; i < N * N; ++i) sum += core[position / N][i / N] * core[position % N][i % N] * residual[i];
    return sum;
}

// Works on the magnitude and restores the sign last, so positive and negative values round alike.
// The 64-bit mf keeps the product from overflowing. With mf = 8192 and f = 20, -100 becomes 120 *
// 8192 >> 16 = 15 and then -15.
int quantised(int coefficient, int64_t mf, int f) {
    return (coefficient < 0 ? -1 : 1) * static_cast<int>((std::abs(coefficient) + f) * mf >> 16);
}

// Looks at levels from first up to, but not including, end.
bool any(const Values& levels, int first, int end) {
    return std::any_of(levels.begin() + first, levels.begin() + end, [](int level) { return level != 0; });
}

class ResidualKernels : public KernelTest {
protected:
    Values residual(int round, int count) {
        const auto a = plane(round), b = plane(round, 1);
        Values values(count);
        // Two byte planes are subtracted, so values stay within -255..255, and the solid rounds
        // reach both limits.
        for (int i = 0; i < count; ++i) values[i] = static_cast<int16_t>(a[i] - b[i]);
        return values;
    }

    // Codes the residual on top of a prediction that leaves room for it, and compares with the plain reconstruction.
    template <int Count>
    void expect_plain_reconstruction(Values values, const QuantFactors<Count>& factors, int qp,
                                     Reconstruction TRANSFORM_DSP_TABLE::*kernel) {
        constexpr int kSize = Count == 16 ? 4 : 8;
        std::vector<uint8_t> actual(Count);
        // Chosen so that prediction plus residual stays within 0..255: a residual of -200 gets a
        // prediction of 200 and one of 100 gets 0.
        for (int i = 0; i < Count; ++i) actual[i] = std::max(0, -values[i]);
        auto expected = actual;
        (Count == 16 ? plain.transform.forward_transform_4x4 : plain.transform.forward_transform_8x8)(
            values.data(), kSize, values.data());
        // This kernel expects a DC that is already dequantised, so the DC skips quantisation and
        // is multiplied by 4 instead. The forward DC is the sum of 16 samples, and four times
        // that, divided by 64 at the end of the inverse transform, is their mean.
        const bool scaled_dc = kernel == &TRANSFORM_DSP_TABLE::dequant_idct4x4_add;
        for (int i = 0; i < Count; ++i)
            values[i] = static_cast<int16_t>(scaled_dc && i == 0 ? 4 * values[i]
                                                                 : quantised(values[i], factors.mf[i], factors.f[i]));
        (plain.transform.*kernel)(values.data(), expected.data(), kSize, qp % 6, qp / 6);
        (dsp.transform.*kernel)(values.data(), actual.data(), kSize, qp % 6, qp / 6);
        // Both kernels are given the same coefficient array, the plain one first, so the
        // comparison relies on that one leaving the coefficients as they were.
        EXPECT_EQ(actual, expected) << "QP " << qp;
    }

    const EncoderDspTables& plain = init_dsp_tables(kPlainMask);
    const QuantTables tables{0};
};

TEST_P(ResidualKernels, ForwardTransformsAreTheMatrixProducts) {
    for (int round = 0; round < kRounds; ++round) {
        const auto source = plane(round), prediction = plane(round, 1);
        Values quad(64), single(16), large(64), plain_large(64);
        // Takes an 8x8 area from a source with stride 16 and writes four groups of 16
        // coefficients, the blocks going left to right and then down.
        dsp.transform.forward_transform_quad(source.data(), 16, prediction.data(), kStride, quad.data());
        for (int block = 0; block < 4; ++block) {
            Values values(16);
            for (int i = 0; i < 16; ++i) {
                const int x = block % 2 * 4 + i % 4, y = block / 2 * 4 + i / 4;
                values[i] = static_cast<int16_t>(source[y * 16 + x] - prediction[y * kStride + x]);
            }
            dsp.transform.forward_transform_4x4(values.data(), 4, single.data());
            for (int i = 0; i < 16; ++i) {
                // The 4x4 transform uses whole numbers throughout, so it has to equal the matrix
                // product exactly, and the quad version has to equal the single one.
                ASSERT_EQ(single[i], matrix_product(kCore4x4, values, i)) << round << ' ' << i;
                ASSERT_EQ(quad[16 * block + i], single[i]) << round << ' ' << i;
            }
        }

        const Values values = residual(round, 64);
        dsp.transform.forward_transform_8x8(values.data(), 8, large.data());
        plain.transform.forward_transform_8x8(values.data(), 8, plain_large.data());
        // Truncation inside the 8x8 butterflies must be the same in each version, so this
        // comparison is exact and just the one with the matrix product has a tolerance.
        ASSERT_EQ(large, plain_large) << round;
        // The shifts inside the butterflies truncate.
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR(large[i], matrix_product(kCore8x8, values, i) / 64.0, 12) << round << ' ' << i;
    }
}

TEST_P(ResidualKernels, QuantisersFollowTheDeadZoneFormula) {
    for (int index = 0; index <= kMaxQuantIndex; ++index) {
        const QUANT_SET& set = tables.luma(index);
        // Each third index draws from a wide range. The others draw close to zero, with a limit
        // that doubles every six indices as the quantiser step does: index 13 gives -8..8. Many of
        // those values fall near the edge of the dead zone.
        const int range = index % 3 == 0 ? 16320 : 1 << (index / 6 + 1);
        Values input(64);
        for (int16_t& value : input) value = static_cast<int16_t>(between(-range, range));

        for (const int first : {0, 1}) {
            Values expected = input, quad = input, singles = input;
            // With first = 1 the DC of each block must come through unquantised, so expected keeps
            // the input there.
            for (int i = 0; i < 64; ++i)
                if (i % 16 >= first) expected[i] = quantised(input[i], set.inter4x4.mf[i % 16], set.inter4x4.f[i % 16]);
            const unsigned blocks =
                dsp.quant.quant_4x4_quad(quad.data(), first, set.inter4x4.mf.data(), set.inter4x4.f.data());
            for (int block = 0; block < 4; ++block) {
                // A DC that was skipped must not make its block count as coded, even if it is not
                // zero.
                const bool coded = any(expected, 16 * block + first, 16 * block + 16);
                EXPECT_EQ(
                    dsp.quant.quant_4x4(&singles[16 * block], first, set.inter4x4.mf.data(), set.inter4x4.f.data()),
                    coded)
                    << index;
                // The quad version reports its four blocks as bits, with block 0 in the lowest.
                EXPECT_EQ(blocks >> block & 1, coded) << index;
            }
            EXPECT_EQ(quad, expected) << index;
            EXPECT_EQ(singles, expected) << index;
        }

        Values expected = input, actual = input;
        for (int i = 0; i < 64; ++i) expected[i] = quantised(input[i], set.intra8x8.mf[i], set.intra8x8.f[i]);
        EXPECT_EQ(dsp.quant.quant_8x8(actual.data(), set.intra8x8.mf.data(), set.intra8x8.f.data()),
                  any(expected, 0, 64));
        EXPECT_EQ(actual, expected) << index;

        expected = actual = input;
        // Halving mf and doubling f divides by twice the step with the same relative rounding,
        // since (c + 2f) * mf / 2 equals (c / 2 + f) * mf.
        const uint16_t mf = set.intra4x4.mf[0] / 2, f = set.intra4x4.f[0] * 2;
        // Just four values are quantised; the other 60 must stay equal to the input.
        for (int i = 0; i < 4; ++i) expected[i] = quantised(input[i], mf, f);
        EXPECT_EQ(dsp.quant.quant_chroma_dc(actual.data(), mf, f), any(expected, 0, 4));
        EXPECT_EQ(actual, expected) << index;
    }
}

TEST_P(ResidualKernels, ScansAndMasksKeepEveryLevelInItsPlace) {
    Values raster(64);
    // The values are distinct, negative and at least -18901, so they fit 16 bits and none can be
    // mistaken for the marker 7 used below.
    for (int i = 0; i < 64; ++i) raster[i] = static_cast<int16_t>(-300 * i - 1);
    const auto expect_scan = [&](Scan scan, const auto& order, size_t first) {
        // The AC scans must leave entry 0 at its marker and still put the other levels at their
        // usual index, not one place earlier.
        Values scanned(order.size(), 7);
        scan(raster.data(), scanned.data());
        for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(scanned[i], i < first ? 7 : raster[order[i]]) << i;
    };
    for (const bool field : {false, true}) {
        expect_scan(dsp.quant.scan_4x4[field], field ? h264::kFieldScan4x4 : h264::kZigzagScan4x4, 0);
        expect_scan(dsp.quant.scan_4x4_ac[field], field ? h264::kFieldScan4x4 : h264::kZigzagScan4x4, 1);
        expect_scan(dsp.quant.scan_8x8[field], field ? h264::kFieldScan8x8 : h264::kZigzagScan8x8, 0);
    }

    // Level i sets bit i. The levels of 256 and -256 have a low byte of zero, so a kernel that cut
    // levels down to bytes by dropping the high half would miss them in both masks.
    const int16_t levels[16] = {1, 0, -1, 2, 0, 0, 0, -2, 256, 0, 0, 0, -256, 0, 0, 1};
    EXPECT_EQ(dsp.quant.level_masks(levels).nonzero, 0b1001'0001'1000'1101);
    EXPECT_EQ(dsp.quant.level_masks(levels).above_one, 0b0001'0001'1000'1000);
}

TEST_P(ResidualKernels, ReconstructionEqualsThePlainOneAtEveryQp) {
    for (int qp = 0; qp <= kMaxQp; ++qp) {
        const QUANT_SET& set = tables.luma(qp);
        for (int round = 0; round < kRounds; ++round) {
            expect_plain_reconstruction(residual(round, 16), set.intra4x4, qp,
                                        &TRANSFORM_DSP_TABLE::dequant_idct4x4_add_tab);
            expect_plain_reconstruction(residual(round, 16), set.inter4x4, qp,
                                        &TRANSFORM_DSP_TABLE::dequant_idct4x4_add);
            expect_plain_reconstruction(residual(round, 64), set.intra8x8, qp,
                                        &TRANSFORM_DSP_TABLE::dequant_idct8x8_add);
        }
    }
    // The values around 32 test the rounding: -33 gives -1, -32 and 31 give 0, and 32 gives 1. The
    // large ones add 313 or -312, enough to drive any sample to white or black.
    for (const int dc : {-20000, -33, -32, 31, 32, 20000}) {
        auto actual = plane(3), expected = actual;
        for (int i = 0; i < 4 * kStride; ++i)
            if (i % kStride < 4) expected[i] = std::clamp(expected[i] + ((dc + 32) >> 6), 0, 255);
        dsp.transform.idct4x4_dc_add(dc, actual.data(), kStride);
        EXPECT_EQ(actual, expected) << dc;
    }
}

TEST_P(ResidualKernels, ReconstructionSurvivesColumnSumsBeyond16Bits) {
    const auto pattern = [](unsigned bits, int16_t elsewhere) {
        Values values(16);
        // Bit i puts 255 at sample i and the other samples take the second value, so 0x0756 sets
        // samples 1, 2, 4, 6, 8, 9 and 10.
        for (int i = 0; i < 16; ++i) values[i] = bits >> i & 1 ? int16_t{255} : elsewhere;
        return values;
    };
    for (const auto kernel :
         {&TRANSFORM_DSP_TABLE::dequant_idct4x4_add_tab, &TRANSFORM_DSP_TABLE::dequant_idct4x4_add}) {
        // These patterns are tied to their QP and factors: it is the levels they quantise to,
        // scaled up again at QP 50 or 51, that make the column sums large. Changing one without
        // the others can lose the case.
        expect_plain_reconstruction(pattern(0x018E, -255), tables.luma(50).inter4x4, 50, kernel);
        expect_plain_reconstruction(pattern(0x0756, 0), tables.luma(51).intra4x4, 51, kernel);
    }
}

// At the plain level dsp and plain come from the same mask, so there the checks against formulas
// carry the weight.
INSTANTIATE_FOR_EVERY_LEVEL(ResidualKernels);

}  // namespace
}  // namespace encoder::test
