/*
 * Checks the conversion between the 601 and 709 colour matrices, in place, on lines of paired
 * samples and on macroblocks. The byte path is held against exact floating-point arithmetic, while
 * the plain word path is pinned by a table of known results. That plain path then serves as the
 * reference for the vector lines and for the macroblocks, so a change to it affects those tests
 * too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "conversion/formatter/ColorConversion.h"

namespace conversion {
namespace {

constexpr DF_ColorSpace_t k601 = DF_ColorSpace_t::YCbCr601;
constexpr DF_ColorSpace_t k709 = DF_ColorSpace_t::YCbCr709;

template <typename Sample>
struct Line {
    // y holds two samples for each one in cb and cr. Row() hands out raw pointers, so the vectors
    // must keep their size while a row is in use.
    std::vector<Sample> y, cb, cr;

    int Pixels() const { return static_cast<int>(y.size()); }
    PlanarRow<Sample> Row() { return {y.data(), cb.data(), cr.data()}; }
    bool operator==(const Line&) const = default;
};

// Through R, G and B, from nothing but the shares of red and blue in the two lumas.
std::array<double, 3> ConvertExactly(DF_ColorSpace_t target, double y, double cb, double cr) {
    // The source is the matrix that the target is not, hence the opposite tests below. With cb and
    // cr at 128, red, green and blue all equal luma, and the result is the y that came in.
    const auto shares = [](bool rec709) { return rec709 ? std::array{0.2126, 0.0722} : std::array{0.299, 0.114}; };
    const auto [fromRed, fromBlue] = shares(target != k709);
    const auto [toRed, toBlue] = shares(target == k709);
    const double luma = (y - 16) / 219;
    const double red = luma + 2 * (1 - fromRed) * (cr - 128) / 224;
    const double blue = luma + 2 * (1 - fromBlue) * (cb - 128) / 224;
    const double green = (luma - fromRed * red - fromBlue * blue) / (1 - fromRed - fromBlue);
    const double result = toRed * red + (1 - toRed - toBlue) * green + toBlue * blue;
    return {16 + 219 * result, 128 + 224 * (blue - result) / (2 * (1 - toBlue)),
            128 + 224 * (red - result) / (2 * (1 - toRed))};
}

TEST(ColorConversion, BytesFollowTheStandardsForEveryChroma) {
    for (const DF_ColorSpace_t target : {k601, k709}) {
        // One pair more than whole vectors hold.
        Line<uint8_t> line;
        // The low byte of pair runs through cb and the next byte through cr, so 65536 pairs meet
        // every combination; the extra one wraps both to 0.
        for (int pair = 0; pair <= 256 * 256; ++pair) {
            line.y.insert(line.y.end(), {static_cast<uint8_t>(pair * 7), static_cast<uint8_t>(pair * 13 + 100)});
            line.cb.push_back(static_cast<uint8_t>(pair));
            line.cr.push_back(static_cast<uint8_t>(pair / 256));
        }
        Line<uint8_t> out = line;
        OptColorConversion(target).OptConvertLine601709_8bit(out.Row(), out.Pixels(), out.Row());
        for (int x = 0; x < line.Pixels(); ++x) {
            const std::array<double, 3> exact = ConvertExactly(target, line.y[x], line.cb[x / 2], line.cr[x / 2]);
            const std::array<int, 3> actual{out.y[x], out.cb[x / 2], out.cr[x / 2]};
            for (int i = 0; i < 3; ++i)
                ASSERT_NEAR(actual[i], std::clamp(exact[i], 0.0, 255.0), 0.51) << x << ", " << i;
        }
    }
}

TEST(ColorConversion, WordsHaveTheirKnownValues) {
    struct Case {
        DF_ColorSpace_t target;
        Line<uint16_t> in, out;
    };
    // One offset serves both lumas of a pair: 500 and 501 become 522 and 523. Results saturate, as
    // 1020 does at 1023 and 3 at 0. For words beyond ten bits the fifth row expects 512 from 4608,
    // which is 4608 - 4096, but 1023 from 2048.
    const Case cases[] = {
        {k709, {{500, 501}, {700}, {300}}, {{522, 523}, {679}, {309}}},
        {k601, {{500, 501}, {700}, {300}}, {{478, 479}, {722}, {290}}},
        {k709, {{1020, 3}, {1023}, {0}}, {{1023, 50}, {974}, {25}}},
        {k601, {{1020, 3}, {1023}, {0}}, {{973, 0}, {1023}, {0}}},
        {k709, {{0x1200, 0x800}, {512}, {512}}, {{512, 1023}, {512}, {512}}},
        {DF_ColorSpace_t::Rgb, {{500, 2000}, {700}, {300}}, {{500, 1023}, {700}, {300}}},
    };
    for (const Case& test : cases) {
        Line<uint16_t> line = test.in;
        BaseColorConversion(test.target).ConvertLine601709_10bit(line.Row(), 2, line.Row());
        EXPECT_TRUE(line == test.out) << "case " << &test - cases;
    }
}

std::vector<uint16_t> Noise(size_t count, unsigned limit) {
    // The count is the seed, so equal counts give equal words. The vector test asks for 50003 and
    // 50004 words to make Cb and Cr differ.
    std::minstd_rand random(static_cast<unsigned>(count));
    std::vector<uint16_t> words(count);
    for (uint16_t& word : words) word = static_cast<uint16_t>(random() % limit);
    return words;
}

TEST(ColorConversion, VectorWordsEqualPlainOnesForAnyInput) {
    for (const DF_ColorSpace_t target : {k601, k709}) {
        for (const unsigned limit : {1024, 65536}) {
            Line<uint16_t> plain{Noise(100006, limit), Noise(50003, limit), Noise(50004, limit)};
            Line<uint16_t> vector = plain;
            BaseColorConversion(target).ConvertLine601709_10bit(plain.Row(), plain.Pixels(), plain.Row());
            OptColorConversion(target).OptConvertLine601709_10bit(vector.Row(), vector.Pixels(), vector.Row());
            EXPECT_TRUE(vector == plain);
        }
    }
}

TEST(ColorConversion, AMacroblocksLumaMeetsTheChromaOfItsOwnPair) {
    // For the first two pairs of the left and of the right luma block: which chroma level goes with them.
    struct Case {
        DF_Resolution_t resolution;
        std::array<int, 4> chroma;
    };
    for (const Case test : {Case{DF_Resolution_t::Full, {0, 1, 4, 5}},
                            {DF_Resolution_t::Half, {0, 1, 2, 3}},
                            {DF_Resolution_t::Quarter, {0, 2, 1, 3}}}) {
        const std::vector<uint16_t> before = Noise(2 * 512, 16384);
        std::vector<uint16_t> after = before;
        OptColorConversion(k601).OptConvertMacroblock601709({.resolution = test.resolution}, after.data(), 2);
        for (int pair = 0; pair < 4; ++pair) {
            // In the lower blocks of the second macroblock.
            const int y = 512 + (2 + pair / 2) * 64 + pair % 2 * 2;
            const int cb = 512 + 5 * 64 + test.chroma[pair];
            const auto codes = [&](const std::vector<uint16_t>& levels) {
                // Levels below 16384 carry four fraction bits, so dividing by 16 gives codes below
                // 1024.
                const auto code = [&](int i) { return static_cast<uint16_t>(levels[i] / 16); };
                return Line<uint16_t>{{code(y), code(y + 1)}, {code(cb)}, {code(cb + 128)}};
            };
            Line<uint16_t> expected = codes(before);
            BaseColorConversion(k601).ConvertLine601709_10bit(expected.Row(), 2, expected.Row());
            EXPECT_TRUE(codes(after) == expected) << "resolution " << CodeOf(test.resolution) << ", pair " << pair;
        }
    }
}

}  // namespace
}  // namespace conversion
