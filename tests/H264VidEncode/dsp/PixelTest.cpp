/*
 * Checks the block metrics, averages and chroma prediction of each processor level against
 * formulas written out sample by sample. Differences views two blocks with separate strides and
 * supplies the expected SAD and Hadamard costs, which the first two tests compare with the
 * kernels. The averaging and chroma tests instead build the expected output on a copy of the
 * destination, so a kernel that writes past its block is caught as well.
 */
#include <bit>
#include <cstdlib>

#include "H264VidEncode/src/macroblock/BlockLayout.h"
#include "tests/H264VidEncode/dsp/KernelTest.h"

namespace encoder::test {
namespace {

// A block of differences, and its measures straight from their definitions.
struct Differences {
    int at(int x, int y) const { return a[y * a_stride + x] - b[y * b_stride + x]; }

    // Walsh functions have the sign of the parity of the bits that position and frequency share.
    template <class Value>
    static int hadamard_magnitude(int size, Value value) {
        // With a power of two as size, the bits of i split into x and y, so one loop over i gives
        // the two-dimensional transform. The result is not normalised: a 4x4 block of ones gives
        // 16 at frequency 0 and nothing elsewhere.
        int total = 0;
        for (unsigned frequency = 0; frequency < 1U * size * size; ++frequency) {
            int sum = 0;
            for (int i = 0; i < size * size; ++i)
                sum += (std::popcount(frequency & i) % 2 ? -1 : 1) * value(i % size, i / size);
            total += std::abs(sum);
        }
        return total;
    }

    int hadamard(int left, int top, int size) const {
        return hadamard_magnitude(size, [&](int x, int y) { return at(left + x, top + y); });
    }

    int sad(int width, int height, int left = 0, int top = 0) const {
        int total = 0;
        for (int i = 0; i < width * height; ++i) total += std::abs(at(left + i % width, top + i / width));
        return total;
    }

    int satd(int width, int height) const {
        int total = 0;
        // Each of the 16 sums in a 4x4 block has the parity of the block's total, so their
        // magnitudes add up to an even number and the halving is exact.
        for (int y = 0; y < height; y += 4)
            for (int x = 0; x < width; x += 4) total += hadamard(x, y, 4) / 2;
        return total;
    }

    int intra16x16() const {
        int dc[4][4] = {};
        // Row i / 64 and column i % 16 / 4 name the 4x4 block that sample i belongs to; its sum is
        // the block's frequency 0.
        for (int i = 0; i < 256; ++i) dc[i / 64][i % 16 / 4] += at(i % 16, i / 16);
        int total = hadamard_magnitude(4, [&](int x, int y) { return dc[y][x] / 4; });
        // The DC magnitude is taken out of each block because the DCs have already been counted
        // through their own transform. A uniform difference of 1 gives sixteen sums of 16, each 4
        // after division, so the total is 64 and the blocks add nothing.
        for (int i = 0; i < 16; ++i) total += hadamard(i % 4 * 4, i / 4 * 4, 4) - std::abs(dc[i / 4][i % 4]);
        return total;
    }

    const uint8_t* a;
    int a_stride;
    const uint8_t* b;
    int b_stride;
};

using PixelKernels = KernelTest;

TEST_P(PixelKernels, MetricsEqualTheirDefinitions) {
    for (int round = 0; round < kRounds; ++round) {
        const auto a = plane(round), b = plane(round, 1);
        // Odd offsets and strides keep the kernels from relying on alignment.
        const Differences block = {&a[1], 17, &b[3], kStride};
        const auto measure = [&](BlockMetric metric) {
            return metric(block.a, block.a_stride, block.b, block.b_stride);
        };
        for (int size = 0; size < kBlockSizeCount; ++size) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", size " << size);
            const int width = kBlockWidth[size], height = kBlockHeight[size];
            ASSERT_EQ(measure(dsp.pixel.sad[size]), block.sad(width, height));
            ASSERT_EQ(measure(dsp.pixel.satd[size]), block.satd(width, height));

            const uint8_t* candidates[] = {&b[0], &b[5], &b[kStride], &b[2 * kStride + 1]};
            // The fourth entry starts at -1 and has to stay so, as sad_x3 may write just three
            // results.
            std::array<int, 4> expected, four, three = {0, 0, 0, -1};
            for (int i = 0; i < 4; ++i)
                expected[i] = Differences{block.a, 17, candidates[i], kStride}.sad(width, height);
            dsp.pixel.sad_x4[size](block.a, 17, candidates, kStride, four.data());
            dsp.pixel.sad_x3[size](block.a, 17, candidates, kStride, three.data());
            ASSERT_EQ(four, expected);
            expected[3] = -1;
            ASSERT_EQ(three, expected);
        }
        // The 8x8 sum is divided by 4 with rounding, unlike the exact halving for 4x4 blocks.
        ASSERT_EQ(measure(dsp.pixel.sa8d_8x8), (block.hadamard(0, 0, 8) + 2) / 4) << round;
        ASSERT_EQ(measure(dsp.pixel.satd_i16x16), block.intra16x16()) << round;

        for (const auto& [size, kernel] :
             {std::pair{4, dsp.pixel.pixel_diff_4x4}, std::pair{8, dsp.pixel.pixel_diff_8x8},
              std::pair{16, dsp.pixel.pixel_diff_16x16}}) {
            std::vector<int16_t> out(size * size);
            kernel(block.a, block.a_stride, block.b, block.b_stride, out.data());
            for (int i = 0; i < size * size; ++i) ASSERT_EQ(out[i], block.at(i % size, i / size)) << size << ' ' << i;
        }
    }
}

TEST_P(PixelKernels, BlockCostsMeasureEachBlockAgainstTheAverage) {
    for (int round = 0; round < kRounds; ++round) {
        const auto source = plane(round), a = plane(round, 1), b = plane(round, 1);
        std::vector<uint8_t> average(a.size());
        // Rounds halves up: 10 and 13 average to 12. The kernels have to build the same average
        // from a and b themselves.
        for (size_t i = 0; i < a.size(); ++i) average[i] = (a[i] + b[i] + 1) / 2;

        PreparedSource prepared;
        // The prepared source has to be filled before any of the cost calls, which take it in
        // place of the samples.
        dsp.pixel.prepare_source(source.data(), prepared);
        BlockCosts satd, sad, whole;
        dsp.pixel.satd_of_blocks(prepared, a.data(), b.data(), kStride, satd);
        dsp.pixel.sad_of_blocks(prepared, a.data(), b.data(), kStride, sad);
        // Averaging a sample with itself changes nothing, so passing the average twice must give
        // the same costs as sad_of_blocks.
        dsp.pixel.sad_of_blocks_whole(prepared, average.data(), average.data(), kStride, whole);

        const Differences expected = {source.data(), 16, average.data(), kStride};
        for (int block = 0; block < kLumaBlocks; ++block) {
            // Costs are stored by block number, and the table turns that number into the block's
            // position.
            const BlockPosition at = BLOCK_XY_TABLE[block];
            ASSERT_EQ(satd[block], expected.hadamard(at.x, at.y, 4) / 2) << round << ' ' << block;
            ASSERT_EQ(sad[block], expected.sad(4, 4, at.x, at.y)) << round << ' ' << block;
            ASSERT_EQ(whole[block], sad[block]) << round << ' ' << block;
        }
    }
}

TEST_P(PixelKernels, AveragesWriteTheirBlockAndNothingElse) {
    const auto a = plane(3), b = plane(5), before = plane(7);
    const auto expected = [&](int width, int height, int weight) {
        auto out = before;
        // The weight belongs to b and the rest of 64 to a. At weight 128, a = 0 and b = 255 give
        // 510, which clamps to 255; at -64 the same samples give -255, which clamps to 0.
        for (int i = 0; i < height * kStride; ++i)
            if (i % kStride < width) out[i] = std::clamp((a[i] * (64 - weight) + b[i] * weight + 32) >> 6, 0, 255);
        return out;
    };
    // Begins at width 0, where the destination must stay as it was, and goes through the odd
    // widths that leave a remainder after whole vectors.
    for (int width = 0; width < kStride; ++width) {
        auto out = before;
        dsp.luma_mc.pixel_avg(out.data(), kStride, a.data(), kStride, b.data(), kStride, width, 3);
        ASSERT_EQ(out, expected(width, 3, kEqualWeight)) << width;
    }
    for (int size = 0; size < kBlockSizeCount; ++size) {
        auto out = before;
        dsp.luma_mc.partition_avg[size](out.data(), kStride, a.data(), b.data(), kStride);
        ASSERT_EQ(out, expected(kBlockWidth[size], kBlockHeight[size], kEqualWeight)) << size;
    }
    for (const int weight : {-64, -1, 0, 21, kEqualWeight, 64, 128}) {
        // At weight 0 the formula returns a unchanged, so this loads a into the block.
        // bipred_average then blends b into the destination in place.
        auto out = expected(8, 4, 0);
        bipred_average(dsp.luma_mc, weight, out.data(), kStride, b.data(), kStride, 8, 4);
        ASSERT_EQ(out, expected(8, 4, weight)) << weight;
    }
}

TEST_P(PixelKernels, ChromaPredictionIsBilinear) {
    for (int fraction = 0; fraction < 64; ++fraction) {
        for (const int width : {2, 4, 8}) {
            // The 64 fractions cover each pair of dx and dy, while the height cycles through 2, 4
            // and 8.
            const int dx = fraction % 8, dy = fraction / 8, height = 2 << fraction % 3;
            const std::array source = {plane(fraction), plane(fraction, 1)};
            std::array out = {plane(3), plane(3)}, expected = out;
            dsp.chroma_mc.chroma_mc(out[0].data(), out[1].data(), kStride, source[0].data(), source[1].data(), kStride,
                                    dx, dy, width, height);
            for (int component = 0; component < 2; ++component) {
                for (int i = 0; i < height * kStride; ++i) {
                    if (i % kStride >= width) continue;
                    const uint8_t* p = &source[component][i];
                    // The four weights add up to 64, whence 32 for rounding and the shift by 6. At
                    // dx = dy = 4 each weight is 16; at dx = 0 the right-hand neighbours drop out.
                    expected[component][i] = ((8 - dx) * (8 - dy) * p[0] + dx * (8 - dy) * p[1] +
                                              (8 - dx) * dy * p[kStride] + dx * dy * p[kStride + 1] + 32) >>
                                             6;
                }
            }
            ASSERT_EQ(out, expected) << fraction << ' ' << width;
        }
    }
}

INSTANTIATE_FOR_EVERY_LEVEL(PixelKernels);

}  // namespace
}  // namespace encoder::test
