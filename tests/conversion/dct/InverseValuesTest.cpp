// What the inverse classes make of a block: accuracy, rounding, and the forms in which coefficients may arrive.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <random>

#include "tests/conversion/dct/DctRig.h"

namespace conversion::dct_test {
namespace {

// Returns the largest distance of a sample from its exact value. That value is computed from the
// same rounded coefficients that the class gets, so the rounding in RoundedDct is not counted
// against the class.
double WorstError(Class id, uint8_t flag, int amplitude) {
    const Inverse inverse(id);
    const int width = id.size == Size::Full ? 8 : 4;
    // Reduced luma is measured midway between two columns with the lower four horizontal
    // frequencies, reduced chroma on the even columns with all eight.
    const bool bandLimited = id.size == Size::Reduced && flag == kLuma;
    double worst = 0;
    for (const Block& picture : TestPictures(amplitude)) {
        const Block coefficients = RoundedDct(picture);
        const Values samples = inverse.Samples(coefficients, flag);
        for (int i = 0; i < 8 * width; ++i) {
            const int y = i / width, x = i % width * (8 / width);
            const double exact =
                bandLimited ? ExactSample(coefficients, y, x + 0.5, 4) : ExactSample(coefficients, y, x);
            // The exact value gets the same level shift and clamp as the samples, to 0..255 in
            // eight bits; otherwise an overshoot beyond that range would count as an error.
            worst = std::max(worst, std::abs(samples[i] - std::clamp(exact + id.Level(), 0.0, 2.0 * id.Level() - 1)));
        }
    }
    return worst;
}

// Below 1, a sample may be either whole number next to the exact value but nothing farther off.
TEST(InverseDct, FullResolutionErrsByLessThanOne) {
    for (const Class id : kFullClasses) EXPECT_LT(WorstError(id, kLuma, id.Level()), 1) << id;
}

TEST(InverseDct, ReducedResolutionStaysCloseAtEveryContrast) {
    for (const Class id : kReducedClasses) {
        // The limits are the same at half and at full contrast. They count in steps of the class's
        // own depth, so 5 in ten bits is little more than 1 in eight.
        for (const int amplitude : {id.Level() / 2, id.Level()}) {
            EXPECT_LE(WorstError(id, kChroma, amplitude), id.bits == 8 ? 2 : 5) << id << ' ' << amplitude;
            EXPECT_LE(WorstError(id, kLuma, amplitude), id.bits == 8 ? 3 : 7) << id << ' ' << amplitude;
        }
    }
}

TEST(InverseDct, Plain8BitMeetsTheLimitsOfIeee1180) {
    constexpr int kBlocks = 10000;
    const Inverse inverse(kPlain8);
    // Residuals come without the level shift, so they can be compared directly with the signed
    // exact values.
    inverse->residualOutput = 1;
    // The lowest value without its sign, and the highest: -256 to 255, -5 to 5, and -300 to 300.
    for (const auto& [low, high] : {std::pair{256, 255}, {5, 5}, {300, 300}}) {
        for (const int sign : {1, -1}) {
            SCOPED_TRACE(sign * low);
            // Created with its default seed inside the loop, so both signs see the same numbers,
            // once as drawn and once negated.
            std::mt19937 random;
            std::array<double, 64> mean{}, meanSquare{};
            for (int n = 0; n < kBlocks; ++n) {
                Block samples;
                // For -256 to 255 the remainder is 0 to 511, less 256. The cast has to come before
                // the subtraction, which would otherwise be unsigned and wrap below zero.
                for (int16_t& sample : samples) sample = sign * (static_cast<int>(random() % (low + high + 1)) - low);
                const Block coefficients = RoundedDct(samples);
                const Values residuals = inverse.Words(coefficients);
                for (int i = 0; i < 64; ++i) {
                    const double exact = std::round(ExactSample(coefficients, i / 8, i % 8));
                    // Both sides are limited to nine bits, so two results past the same end count
                    // as equal.
                    const double error = std::clamp(residuals[i], -256, 255) - std::clamp(exact, -256.0, 255.0);
                    ASSERT_LE(std::abs(error), 1);
                    // The mean keeps the sign and so shows a lean to one side. As errors here are
                    // -1, 0 or 1, the mean square is the share of blocks in which this position is
                    // off.
                    mean[i] += error / kBlocks;
                    meanSquare[i] += error * error / kBlocks;
                }
            }
            // These limits hold for each position by itself; the two below hold for the average
            // over all 64.
            for (int i = 0; i < 64; ++i) EXPECT_TRUE(std::abs(mean[i]) <= 0.015 && meanSquare[i] <= 0.06) << i;
            EXPECT_LE(std::abs(std::accumulate(mean.begin(), mean.end(), 0.0)) / 64, 0.0015);
            EXPECT_LE(std::accumulate(meanSquare.begin(), meanSquare.end(), 0.0) / 64, 0.02);
        }
    }
}

// Every word is part of the contract, also where coefficients are out of range and wrap.
TEST(InverseDct, KeepsItsArithmeticBitForBit) {
    const struct {
        Class id;
        uint32_t checksum;
    } kCases[] = {{kPlain8, 0xA5C58DB9},      {kOpt8, 0xD113EE29},       {kPlain10, 0xF477994D},
                  {kOpt10, 0x0FD11261},       {kPlainHalf8, 0x2382F0A5}, {kOptHalf8, 0x96954B05},
                  {kPlainHalf10, 0x6B1829BA}, {kOptHalf10, 0x936E2641}};
    for (const auto& c : kCases) {
        // Coefficients over all 16 bits reach the steps that wrap or saturate; the rounded
        // transforms of pictures then add ordinary blocks.
        std::vector<Block> blocks = TestPictures(32768);
        for (const Block& picture : TestPictures(c.id.Level())) blocks.push_back(RoundedDct(picture));
        const Inverse inverse(c.id);
        inverse->pictureStructure = DF_BufferFieldOrder_t::Field2Only;
        // One checksum runs over both output modes, all blocks and both flags, so reordering these
        // loops changes it just as a different word would.
        Checksum checksum;
        for (const uint32_t residualOutput : {0, 1}) {
            inverse->residualOutput = residualOutput;
            for (const Block& block : blocks)
                for (const uint8_t flag : {kLuma, kChroma}) checksum.Add(inverse.Words(block, flag));
        }
        EXPECT_EQ(checksum.Value(), c.checksum) << c.id;
    }
}

using Change = std::function<void(CInverseDCT&)>;

TEST(InverseDct, GivesTheKnownSamples) {
    // kRow reads on from line to line, so twelve values from a class of width 4 are its first
    // three lines. kColumn keeps to the first column.
    enum Along { kRow, kColumn };
    const Block tilted = Sparse({{0, -50}, {9, 100}});
    const auto dc = [](int value) { return Sparse({{0, value}}); };
    // dc(4) is half a step, 128.5 in eight bits, and in plain 8-bit output it alternates between
    // 129 and 128 down the column. dc(32767) tells the overflow rules apart: the full-size plain
    // classes come back to the middle value, the full-size vector classes reach the top.
    const struct {
        Class id;
        Block coefficients;
        Along along;
        // Expected samples from the first one on; what lies beyond them is not compared.
        Values start;
        uint8_t flag = kLuma;
        Change setup = nullptr;
    } kCases[] = {
        {kPlain8, tilted, kRow, {146, 142, 135, 127, 117, 108, 101, 98}},
        {kPlain8, dc(4), kColumn, {129, 128, 129, 128, 129, 128, 129, 128}},
        {kPlain8, dc(32767), kRow, {128}},
        {kPlain8, Sparse({{2, 248}}), kRow, {169}},
        {kPlain8, tilted, kRow, {128, 128}, kLuma, [](auto& dct) { dct.dequantMode = DequantMode{2}; }},
        {kOpt8, Sparse({{2, 248}}), kRow, {168}},
        {kOpt8, Sparse({{1, 200}}), kRow, {163, 157, 148, 135, 121, 108, 99, 93}},
        {kOpt8, dc(32767), kRow, {255}},
        {kOpt8, dc(64), kColumn, {129, 128}, kLuma, [](auto& dct) { dct.clampCoefficients = 0; }},
        {kOpt8, dc(1023), kRow, {256}, kLuma, [](auto& dct) { dct.residualOutput = 2; }},
        {kPlain10, tilted, kColumn, {530, 526, 519, 511, 501, 492, 485, 482}},
        {kPlain10, dc(4), kColumn, {512, 513, 512, 512, 513, 512, 512, 512}},
        {kPlain10, dc(32767), kRow, {512}},
        {kPlain10, dc(64), kRow, {520}, kLuma, [](auto& dct) { dct.residualOutput = 2; }},
        {kOpt10, dc(32767), kRow, {1023}},
        {kOpt10, dc(-32768), kRow, {0}},
        {kPlainHalf8, tilted, kRow, {146, 135, 117, 101, 142, 133, 118, 104, 135, 129, 119, 110}, kChroma},
        {kPlainHalf8, tilted, kRow, {144, 131, 112, 99, 141, 130, 114, 103, 134, 127, 116, 109}},
        {kOptHalf8, Sparse({{1, 80}}), kRow, {142, 136, 125, 116}, kChroma},
        {kOptHalf8, Sparse({{1, 80}}), kRow, {141, 133, 123, 115}},
        {kOptHalf8, Sparse({{8, 80}}), kColumn, {142, 140, 136, 131, 125, 120, 116, 114}},
        {kOptHalf8, dc(4), kColumn, {129, 129}},
        {kOptHalf8, dc(4095), kRow, {128}},
        {kPlainHalf10, Sparse({{1, 200}}), kRow, {544, 526, 499, 480}},
        {kPlainHalf10, Sparse({{8, 200}}), kColumn, {547, 541, 532, 519, 505, 493, 483, 478}, kChroma},
        {kOptHalf10, Sparse({{1, 200}}), kRow, {547, 532, 505, 483}, kChroma},
    };
    for (const auto& c : kCases) {
        const Inverse inverse(c.id);
        if (c.setup) c.setup(*inverse.object);
        const Values samples = inverse.Samples(c.coefficients, c.flag);
        // There are eight lines, so size / 8 is the width of the class, 8 or 4.
        const size_t step = c.along == kRow ? 1 : samples.size() / 8;
        for (size_t i = 0; i < c.start.size(); ++i) EXPECT_EQ(samples[i * step], c.start[i]) << "case " << &c - kCases;
    }
}

TEST(InverseDct, FullResolutionResidualsHaveNoLevelShiftAndNoClamp) {
    for (const Class id : kFullClasses) {
        const Inverse inverse(id);
        inverse->residualOutput = 1;
        // -800 / 8 = -100 in all 64 words, where samples would have had the level added.
        EXPECT_EQ(inverse.Words(Sparse({{0, -800}})), Values(64, -100)) << id;
    }
}

TEST(InverseDct, MismatchControlMakesAnEvenSumOdd) {
    const Inverse controlled(kOpt8), uncontrolled(kOpt8);
    controlled->mismatchControl = 1;
    const auto block = [](int dc, int last) { return Sparse({{0, dc}, {63, last}}); };
    // If the last coefficient had no effect, the equalities below would hold without proving
    // anything.
    ASSERT_NE(uncontrolled.Words(block(0, 2)), uncontrolled.Words(block(0, 3)));
    // 0 + 2 is even, so the last coefficient becomes 3. -9 + 3 is even as well and 3 becomes 2, so
    // the lowest bit is flipped rather than counted up. -9 + 2 is odd and stays as it is.
    EXPECT_EQ(controlled.Words(block(0, 2)), uncontrolled.Words(block(0, 3)));
    EXPECT_EQ(controlled.Words(block(-9, 3)), uncontrolled.Words(block(-9, 2)));
    EXPECT_EQ(controlled.Words(block(-9, 2)), uncontrolled.Words(block(-9, 2)));
}

// The same coefficients, split into levels and a matrix and stored as each class wants them, give the same words.
TEST(InverseDct, EachClassDequantisesInItsOwnOrderAndScale) {
    using enum Order;
    const struct {
        Class id;
        Order levels, matrix;
        // How much larger the stored matrix is than the real factors. The class takes this scale
        // out again, so all cases arrive at the same products.
        int matrixScale;
        Change setup = nullptr;
    } kCases[] = {
        {kPlain8, Natural, Natural, 1},
        {kPlain10, Zigzag, Natural, 8},
        {kOpt8, Transform, Transform, 1},
        {kOpt8, Natural, Natural, 16, [](auto& dct) { dct.naturalOrderInput = 1, dct.clampCoefficients = 0; }},
        {kOpt8, Zigzag, Zigzag, 1, [](auto& dct) { dct.zigzagInput = 1; }},
        {kOpt10, Zigzag, Zigzag, 8},
        {kPlainHalf8, Natural, Natural, 1},
        {kPlainHalf10, Zigzag, Natural, 8},
        {kOptHalf8, Transform, Transform, 1},
        {kOptHalf8, Transform, Transform, 16, [](auto& dct) { dct.clampCoefficients = 2; }},
        {kOptHalf8, Zigzag, Zigzag, 16, [](auto& dct) { dct.zigzagInput = 1; }},
        {kOptHalf10, Zigzag, Zigzag, 8},
    };
    // Levels lie in -8..7 and factors in 1..11, so products stay within 88. Even 16 times that
    // fits in 16 bits, and the scale divides out without a remainder.
    const Block levels = TestPictures(8)[0];
    for (const auto& c : kCases) {
        Block matrix, coefficients;
        for (int i = 0; i < 64; ++i) {
            matrix[i] = c.matrixScale * (1 + i % 11);
            coefficients[i] = levels[i] * (1 + i % 11);
        }
        matrix = Stored(matrix, c.matrix);
        for (const uint8_t flag : {kLuma, kChroma}) {
            const Inverse inverse(c.id);
            // Inverse is set up for natural order, so this is cleared first to let the class read
            // the order named in the case.
            inverse->naturalOrderInput = 0;
            // Just the matrix for this flag is set, so the call also shows that the other is not
            // needed when no block asks for it.
            inverse->dequantMode = DequantMode::Matrix;
            (flag == kLuma ? inverse->lumaMatrix : inverse->chromaMatrix) = reinterpret_cast<uint16_t*>(matrix.data());
            // Runs after the common settings, so a case can switch natural order on again.
            if (c.setup) c.setup(*inverse.object);
            // The yardstick is a new object of the same class that gets the finished products in
            // natural order. The samples must be equal, not just close.
            EXPECT_EQ(inverse.Samples(Stored(levels, c.levels), flag), Inverse(c.id).Samples(coefficients, flag))
                << "case " << &c - kCases;
        }
    }
}

TEST(InverseDct, VectorClassesSaturateWhatTheyDequantise) {
    const std::vector<uint16_t> matrix(64, 300);
    for (const Class id : {kOpt8, kOpt10, kOptHalf8, kOptHalf10}) {
        const Inverse inverse(id);
        inverse->dequantMode = DequantMode::Matrix;
        inverse->lumaMatrix = matrix.data();
        // 1000 * 300 = 300000 does not fit in 16 bits. Keeping the low bits would leave -27680 and
        // a dark sample; saturating gives the brightest one.
        EXPECT_EQ(inverse.Samples(Sparse({{0, 1000}}))[0], 2 * id.Level() - 1) << id;
    }
    // This class takes its matrix at 8 times the real factors, so the coefficient is 16 * 300 / 8
    // = 600, and 600 / 8 = 75 is the distance from the middle value 512.
    const Inverse inverse(kOpt10);
    inverse->dequantMode = DequantMode::Matrix;
    inverse->lumaMatrix = matrix.data();
    EXPECT_EQ(inverse.Samples(Sparse({{0, 16}}), 4)[0], 512 + 75) << "a first flag of 4 takes the luma matrix";
}

TEST(InverseDct, ReadsNaturalOrderOnlyWhereTheClassCountsItAsSet) {
    const struct {
        Class id;
        // Whether a naturalOrderInput of 2 counts as set, and whether natural order still applies
        // with layout.field at 1.
        bool atTwo, inFieldUnits;
    } kCases[] = {{kPlain8, true, true},       {kOpt8, false, true},       {kPlain10, false, true},
                  {kOpt10, false, true},       {kPlainHalf8, true, false}, {kOptHalf8, true, true},
                  {kPlainHalf10, true, false}, {kOptHalf10, true, false}};
    // One block in two orders: the one that gives the expected samples is the order that the class
    // was reading.
    const Block natural = RoundedDct(TestPictures(128)[0]), permuted = Stored(natural, Order::Transform);
    for (const auto& c : kCases) {
        Inverse inverse(c.id);
        const Values expected = inverse.Samples(natural, kChroma);
        inverse.layout.field = 1;
        EXPECT_EQ(inverse.Samples(c.inFieldUnits ? natural : permuted, kChroma), expected) << c.id;
        // Put back to 0, so that the next results depend on naturalOrderInput alone.
        inverse.layout.field = 0;
        inverse->naturalOrderInput = 2;
        EXPECT_EQ(inverse.Samples(c.atTwo ? natural : permuted, kChroma), expected) << c.id;
        // At 0 all eight classes read the permuted order, so no table entry is needed.
        inverse->naturalOrderInput = 0;
        EXPECT_EQ(inverse.Samples(permuted, kChroma), expected) << c.id;
    }
}

}  // namespace
}  // namespace conversion::dct_test
