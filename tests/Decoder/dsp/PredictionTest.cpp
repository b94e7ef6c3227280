/*
 * Checks the inter prediction kernels for luma interpolation, chroma interpolation and weighting
 * against direct formulas. Each test fills blocks with random or extreme samples, runs a kernel
 * and compares its output with a block computed sample by sample. Source blocks have only the
 * margins that the position needs, so that under the address sanitizer a read beyond them fails
 * too. Averaging kernels go through the same checks, with the old destination mixed into the
 * expected value.
 */
#include <array>
#include <string_view>

#include "tests/Decoder/dsp/Kernels.h"

namespace decoder {
namespace {

class PredictionKernelTest : public KernelTest {
protected:
    // The taps add up to 32, so one pass is scaled back by a shift of 5 and two passes by a shift
    // of 10.
    static constexpr std::array<int, 6> kTaps = {1, -5, 20, 20, -5, 1};

    // The lettered samples of H.264 Figure 8-4 around G = src(x, y).
    static int Sample(char name, const Block& src, int x, int y) {
        // Quarter samples are means of two samples that are already rounded and clipped, hence the
        // recursion through Sample rather than through raw sums.
        const auto mean = [&](char a, char b) { return (Sample(a, src, x, y) + Sample(b, src, x, y) + 1) >> 1; };
        int sum = 0;
        switch (name) {
            case 'G': return src(x, y);
            case 'H': return src(x + 1, y);
            case 'M': return src(x, y + 1);
            case 's': return Sample('b', src, x, y + 1);
            case 'm': return Sample('h', src, x + 1, y);
            case 'b':
            case 'h':
                // The taps reach from 2 samples before the position to 3 after it, which is where
                // the margin of 5 in LumaWindow comes from.
                for (int i = 0; i < 6; ++i) sum += kTaps[i] * (name == 'b' ? src(x + i - 2, y) : src(x, y + i - 2));
                return Clip1((sum + 16) >> 5);
            case 'j':
                // Works on all 36 products at once, without rounding or clipping between the
                // passes; doing either would change the result.
                for (int i = 0; i < 36; ++i) sum += kTaps[i % 6] * kTaps[i / 6] * src(x + i % 6 - 2, y + i / 6 - 2);
                return Clip1((sum + 512) >> 10);
            default:
                // Each group is a sample followed by the two it averages, so 'e' is the mean of b
                // and h. The cases above catch each letter that serves as a source, so the first
                // match is always the head of a group.
                constexpr std::string_view kMeans = "aGb cHb dGh nMh ebh gbm phs rms fbj ihj kjm qjs";
                const size_t at = kMeans.find(name);
                return mean(kMeans[at + 1], kMeans[at + 2]);
        }
    }

    // The index is 4 * dx + dy in quarter samples, so the names run down the columns: 6 is dx = 1,
    // dy = 2, which is 'i'.
    static constexpr std::string_view kPositionNames = "Gdhnaeipbfjqcgkr";

    // An averaging kernel stores the mean of the sample and what the destination held.
    static int Stored(bool averaging, int before, int sample) {
        return averaging ? (before + sample + 1) >> 1 : sample;
    }

    void ExpectLumaKernel(LumaKernel kernel, char name, int position, int width, int height, const Block& src,
                          bool averaging = false) {
        // A direction without a fraction gets no margin, so there the block starts at the first
        // sample itself.
        const int left = position / 4 != 0 ? 2 : 0;
        const int top = position % 4 != 0 ? 2 : 0;
        const Block before = RandomBlock(width, height);
        Block dst = before;
        kernel(&dst(0, 0), width, &src.samples[top * src.width + left], src.width, height);
        const Block expected = MakeBlock(width, height, [&](int x, int y) {
            return Stored(averaging, before(x, y), Sample(name, src, x + left, y + top));
        });
        // A failed assertion leaves only this helper; the caller's loops go on to the next kernel.
        ASSERT_EQ(dst.samples, expected.samples) << name << ' ' << width << 'x' << height << (averaging ? " mean" : "");
    }

    Block LumaWindow(int position, int width, int height) {
        return RandomBlock(width + (position / 4 != 0 ? 5 : 0), height + (position % 4 != 0 ? 5 : 0));
    }
};

// Each height is listed twice so that every kernel meets it with two different random windows.
TEST_F(PredictionKernelTest, LumaMatchesTheSixTapDefinition) {
    for (const Form& form : forms_) {
        SCOPED_TRACE(form.name);
        const LumaKernelSet& set = form.table.prediction.LumaInterp;
        for (bool averaging : {false, true})
            for (int width : {4, 8, 16})
                for (int position = 0; position < 16; ++position)
                    for (int height : {4, 4, 8, 8, 16, 16})
                        ExpectLumaKernel((averaging ? set.averaging : set.kernels)[LumaWidthIndex(width)][position],
                                         kPositionNames[position], position, width, height,
                                         LumaWindow(position, width, height), averaging);
    }
}

TEST_F(PredictionKernelTest, CentreSampleSurvivesItsExtremeSums) {
    constexpr int kCentre = LumaPosition(2, 2);
    for (const Form& form : forms_)
        for (bool highest : {false, true}) {
            SCOPED_TRACE(form.name);
            // Samples are white just where the product of their taps has the wanted sign. Where
            // the window lines up with the pattern, as at the first output sample, the sum reaches
            // 1864 * 255 = 475320 or -840 * 255 = -214200, far outside 16 bits. The size is 16x4
            // plus the margin of 5.
            const Block src =
                MakeBlock(21, 9, [&](int x, int y) { return (kTaps[x % 6] * kTaps[y % 6] > 0) == highest ? 255 : 0; });
            ExpectLumaKernel(form.table.prediction.LumaInterp.kernels[LumaWidthIndex(16)][kCentre], 'j', kCentre, 16, 4,
                             src);
        }
}

TEST_F(PredictionKernelTest, ThinnedSetsPredictTheStandInPositionWithinTheWindow) {
    // Letter k is the sample that the set of that level must predict at position k. At level 1,
    // position 10 gives G in place of j, and level 5 keeps every position exact.
    const std::pair<unsigned, std::string_view> kLevels[] = {
        {0, "GGGGGGGGGGGGGGGG"}, {1, "GhhhbGhhbbGjbbbh"}, {4, "GdhnaGijbfjqcjkj"}, {5, kPositionNames}};
    for (const auto& [level, names] : kLevels) {
        // The window is sized for the position asked for, not for its substitute, so a substitute
        // that needs more margin than the position has would read outside the block.
        const LumaKernelSet set = SelectLumaInterpKernels(DecoderDspTable().prediction.LumaInterp, level);
        for (bool averaging : {false, true})
            for (int position = 0; position < 16; ++position)
                ExpectLumaKernel((averaging ? set.averaging : set.kernels)[LumaWidthIndex(8)][position],
                                 names[position], position, 8, 8, LumaWindow(position, 8, 8), averaging);
    }
}

TEST_F(PredictionKernelTest, ChromaIsBilinear) {
    for (const Form& form : forms_)
        for (bool averaging : {false, true})
            for (int width : {2, 4, 8})
                for (int position = 0; position < 64; ++position) {
                    // The 64 positions are all pairs of eighths, and the height is drawn from 2, 4
                    // and 8.
                    const int dx = position % 8, dy = position / 8, height = 2 << Between(0, 2);
                    // The extra column or row exists only if its weight is not zero. Otherwise the
                    // formula below reads the same sample again, with weight 0.
                    const int right = dx != 0, below = dy != 0;
                    const std::array src = {RandomBlock(width + right, height + below),
                                            RandomBlock(width + right, height + below)};
                    const std::array before = {RandomBlock(width, height), RandomBlock(width, height)};
                    std::array dst = before;
                    const PredictionKernels& kernels = form.table.prediction;
                    (averaging ? kernels.AveragingChromaMC : kernels.ChromaMC)[WidthIndex(width)][ChromaCase(dx, dy)](
                        &dst[0](0, 0), &dst[1](0, 0), width, src[0].samples.data(), src[1].samples.data(),
                        width + right, height, dx, dy);
                    for (int plane : {0, 1}) {
                        const Block& s = src[plane];
                        const Block expected = MakeBlock(width, height, [&](int x, int y) {
                            // The four weights add up to 64. With dx = 2 and dy = 0 they are 48,
                            // 16, 0 and 0.
                            const int sample =
                                ((8 - dx) * (8 - dy) * s(x, y) + dx * (8 - dy) * s(x + right, y) +
                                 (8 - dx) * dy * s(x, y + below) + dx * dy * s(x + right, y + below) + 32) >>
                                6;
                            return Stored(averaging, before[plane](x, y), sample);
                        });
                        ASSERT_EQ(dst[plane].samples, expected.samples)
                            << form.name << ' ' << width << ' ' << dx << ',' << dy << (averaging ? " mean" : "");
                    }
                }
}

TEST_F(PredictionKernelTest, WeightingFollowsItsFormulasOverTheWholeRange) {
    // A quarter of the draws are exactly -128 or 128, since the ends of the range are the
    // likeliest to overflow.
    const auto weight = [&] { return Between(0, 3) == 0 ? 256 * Between(0, 1) - 128 : Between(-128, 128); };
    for (const Form& form : forms_)
        for (int trial = 0; trial < 800; ++trial) {
            const int width = 2 << trial % 4, height = 2 << Between(0, 3), logWD = Between(0, 7);
            // The weight range includes 128, but an offset ends at 127.
            const int w0 = weight(), w1 = weight(), offset = std::min(weight(), 127);
            const Block a = RandomBlock(width, height), b = RandomBlock(width, height);
            const PredictionKernels& kernels = form.table.prediction;
            const auto expect = [&](const char* what, const Block& actual, auto formula) {
                const Block expected =
                    MakeBlock(width, height, [&](int x, int y) { return Clip1(formula(a(x, y), b(x, y))); });
                ASSERT_EQ(actual.samples, expected.samples) << form.name << ' ' << what << ", trial " << trial;
            };

            // The kernels overwrite their first operand, so each starts from a copy, and `a` stays
            // intact for the formulas.
            Block uni = a, bi = a;
            kernels.WeightedUniPred[WidthIndex(width)](&uni(0, 0), width, height, logWD, w0, offset);
            kernels.WeightedBiPred[WidthIndex(width)](&bi(0, 0), width, b.samples.data(), width, height,
                                                      {logWD, w0, w1, offset});
            // Rounding needs a shift of at least 1, as 1 << -1 is undefined. With logWD = 2, w0 =
            // 3 and p = 10 it is (30 + 2) >> 2 = 8, and then the offset is added unscaled.
            expect("one list", uni,
                   [&](int p, int) { return (logWD >= 1 ? (p * w0 + (1 << (logWD - 1))) >> logWD : p * w0) + offset; });
            // The shift is one more than for one list because two products are summed: with logWD
            // = 0 and both weights 1 this is the rounded mean.
            expect("two lists", bi,
                   [&](int p, int q) { return ((p * w0 + q * w1 + (1 << logWD)) >> (logWD + 1)) + offset; });
        }
}

}  // namespace
}  // namespace decoder
