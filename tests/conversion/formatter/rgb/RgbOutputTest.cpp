/*
 * Checks the conversion of YCbCr samples to RGB pixels for the formatter classes that an Output
 * selects by type, form and path. Output::Convert lays a row of triples into planes or blocks,
 * formats it and reads the raster back, so the tests compare rows of colours. They cover accuracy
 * against exact equations, worked roundings, chroma interpolated between pairs and averaged
 * between lines, identities between paths, component order and alpha. Input values are in the
 * path's own samples, Output::Unit() of them to an 8-bit code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "tests/conversion/formatter/rgb/RgbRows.h"

namespace conversion::rgb_test {
namespace {

using enum OutputPath;
using Order = DF_ColorComponentOrder_t;

// What a class does to its samples before the matrix sees them. The equations are given the same samples.
enum Intake {
    kAsTheyAre,
    kMeanRoundedUp,    // the chroma of an odd pixel is a whole sample
    kMeanRoundedDown,  // likewise
    kCodes1To255,      // samples beyond these 8-bit codes count as the nearest of them
};

// Y, Cb and Cr of pixel `x` in 8-bit codes, `unit` samples to a code.
Exact MatrixInput(const Row& source, size_t x, int unit, Intake intake) {
    const auto sample = [&](size_t at, int c) -> double {
        // At ten bits the ends are 4 and 1020, so a sample of 1023 enters the equations as code
        // 255.
        return intake == kCodes1To255 ? std::clamp(source[at][c], unit, 255 * unit) : source[at][c];
    };
    const auto chroma = [&](int c) {
        // An even pixel is averaged with itself, an odd one with the next pair: for x = 5 the
        // pixels are 4 and 6. The last pixel of a row has no next pair, so callers must not ask
        // for it.
        const double mean = (sample(x - x % 2, c) + sample(x + x % 2, c)) / 2;
        // Rounding happens in whole samples, before the division by `unit`: 100 and 101 give 101,
        // 100 or an unrounded 100.5.
        return intake == kMeanRoundedUp ? std::ceil(mean) : intake == kMeanRoundedDown ? std::floor(mean) : mean;
    };
    return {sample(x, 0) / unit, chroma(1) / unit, chroma(2) / unit};
}

// In raster units, `perCode` of which make an 8-bit code. Each class has its own seams and saturates at its own ends;
// other tests pin those.
double WorstError(const Output& output, double perCode, Intake intake) {
    const Row source = RandomRow(16384, 256 * output.Unit() - 1, 1);
    const Row result = output.Convert(source);

    double worst = 0;
    for (size_t x = 0; x < source.size(); ++x) {
        // Classes differ on whether the last pixel of a group of sixteen interpolates, so it is
        // left out. That also keeps MatrixInput inside the row, whose width is a multiple of
        // sixteen.
        if (x % 16 == 15) continue;
        const Exact rgb = ExactRgb(output.matrix, MatrixInput(source, x, output.Unit(), intake));
        for (int c = 0; c < 3; ++c) {
            // k2_14 counts from black: code 16 is 0 and code 235 is 219 x 16384 / 219 = 16384.
            const double expected = (rgb[c] - (output.type == k2_14 ? 16 : 0)) * perCode;
            // Colours outside codes 1 to 255 are skipped, because clipping them would count as
            // error.
            if (rgb[c] >= 1 && rgb[c] <= 255) worst = std::max(worst, std::abs(result[x][c] - expected));
        }
    }
    return worst;
}

TEST(RgbOutput, ColourAgreesWithTheStandardsEquations) {
    constexpr double k2_14PerCode = 16384.0 / 219;
    // A class listed twice shows where its error comes from: plain Lines422 bytes come within 1.45
    // of the equations as they stand, and within 0.51 once the equations round the mean chroma up
    // as well. Bounds written as a multiple of 64 count ten-bit steps.
    const struct {
        Output output;
        double perCode, bound;
        Intake intake = kAsTheyAre;
    } kCases[] = {
        {{k8, kVector, Lines420}, 1, 0.51},
        {{k8, kPlain, Lines422}, 1, 1.45},
        {{k8, kPlain, Lines422}, 1, 0.51, kMeanRoundedUp},
        {{k8, kPlain, TenBit422}, 1, 0.65, kMeanRoundedUp},
        {{k8, kPlain, TenBit420}, 1, 2.0, kCodes1To255},
        {{k8, kVector, TenBit420}, 1, 0.51},
        {{k8, kPlain, Interleaved}, 1, 0.51},
        {{k8, kVector, Interleaved}, 1, 2.3},
        {{k8, kPlain, Blocks}, 1, 1.35},
        {{k8, kVector, Blocks}, 1, 0.51},
        {{k16, kVector, Lines420}, 257, 3},
        {{k16, kVector, TenBit422}, 256, 3},
        {{k16, kPlain, TenBit420}, 256, 3},
        {{k16, kVector, Interleaved}, 257, 235},
        {{k16, kPlain, Blocks}, 256, 3.2 * 64},
        {{k16, kVector, Blocks}, 257, 4},
        {{k10_6, kVector, Lines420}, 256, 1.1 * 64},
        {{k10_6, kPlain, TenBit422}, 256, 0.55 * 64, kMeanRoundedDown},
        {{k10_6, kPlain, TenBit420}, 256, 1.1 * 64},
        {{k10_6, kVector, Interleaved}, 256, 7 * 64},
        {{k2_14, kVector, Lines420}, k2_14PerCode, 2},
        {{k2_14, kPlain, Lines422}, k2_14PerCode, 0.52 * k2_14PerCode, kMeanRoundedUp},
        {{k2_14, kVector, Interleaved}, k2_14PerCode, 137},
    };
    for (const auto& [path, perCode, bound, intake] : kCases) {
        for (Matrix matrix : {k601, k709}) {
            const Output output{path.type, path.form, path.path, matrix};
            EXPECT_LE(WorstError(output, perCode, intake), bound) << output;
        }
    }
}

// The rows are flat, so interpolation has no effect and every pixel must equal the expected
// triple. {100, 0, 93} sits on an edge: its exact green is 167.503, and a small loss of precision
// decides between 167 and 168. The vector class of Lines422 gives 168 in a row of 32 pixels and
// 167 in one of 16, so the width is part of the case.
TEST(RgbOutput, WorkedValuesPinEachRounding) {
    constexpr Triple kRed{81, 90, 240}, kRedLevels{81 * 64, 90 * 64, 240 * 64};
    // Neutral chroma exposes the gain. A block sample of 1024 is code 16, and the k16 vector class
    // turns it into 16 x 257 = 4112; the plain class turns 16320, code 255, into 255 x 256 =
    // 65280.
    const struct {
        Output output;
        Triple yCbCr, rgb;
        int width = 32;  // 16 is all tail
    } kCases[] = {
        {{k8, kPlain, Lines422}, {100, 0, 93}, {52, 167, 0}},
        {{k8, kVector, Lines422}, {100, 0, 93}, {52, 168, 0}},
        {{k8, kVector, Lines422}, {100, 0, 93}, {52, 167, 0}, 16},
        {{k8, kVector, Lines420}, {100, 0, 93}, {52, 168, 0}, 16},
        {{k8, kPlain, Lines420, k709}, {255, 255, 255}, {255, 174, 255}},
        {{k8, kPlain, TenBit422}, {1, 512, 512}, {1, 1, 1}},
        {{k8, kPlain, TenBit420}, {1023, 512, 512}, {255, 255, 255}},
        {{k8, kVector, TenBit422}, {1, 512, 512}, {0, 0, 0}},
        {{k8, kPlain, TenBit422, k709}, {64, 512, 513}, {17, 16, 16}},
        {{k8, kVector, TenBit422, k709}, {64, 512, 513}, {16, 16, 16}},
        {{k8, kVector, TenBit422}, {65535, 1024 + 512, 512}, {255, 255, 255}},
        {{k8, kPlain, Interleaved, k709}, kRed, {253, 37, 12}},
        {{k8, kVector, Interleaved, k709}, kRed, {255, 36, 13}},
        {{k8, kVector, Interleaved}, {16, 128, 128}, {17, 15, 17}},
        {{k8, kPlain, Blocks}, {0, 8192, 8192}, {1, 1, 1}},
        {{k8, kVector, Blocks}, {0, 8192, 8192}, {0, 0, 0}},

        {{k16, kVector, Lines422}, {235, 128, 128}, {235 * 257, 235 * 257, 235 * 257}},
        {{k16, kPlain, Lines420}, {235, 128, 128}, {235 * 257, 235 * 257, 235 * 257}},
        {{k16, kVector, Lines422}, {235, 128, 128}, {235 * 256, 235 * 256, 235 * 256}, 16},
        {{k16, kVector, Lines420}, {128, 0, 128}, {32896, 43963, 0}},
        {{k16, kVector, Interleaved, k709}, {16, 128, 128}, {4309, 4030, 4344}},
        {{k16, kPlain, Interleaved}, {16, 128, 128}, {4287, 3980, 4334}},
        {{k16, kVector, Interleaved}, {16, 128, 128}, {4287, 3980, 4334}},
        {{k16, kPlain, Blocks}, {16320, 8192, 8192}, {65280, 65280, 65280}},
        {{k16, kVector, Blocks}, {1024, 8192, 8192}, {4112, 4112, 4112}},
        {{k16, kPlain, Blocks}, {16384, 8192, 8192}, {65472, 65472, 65472}},
        {{k16, kVector, Blocks}, {16384, 8192, 8192}, {65535, 65535, 65535}},

        {{k10_6, kVector, Lines422}, {100, 90, 200}, {794 * 64, 250 * 64, 136 * 64}},
        {{k10_6, kVector, Lines422}, {100, 90, 200}, {796 * 64, 252 * 64, 136 * 64}, 16},
        {{k10_6, kPlain, TenBit422, k709}, {1023, 1023, 1023}, {65472, 44544, 65472}},
        {{k10_6, kPlain, TenBit420, k709}, {1023, 1023, 1023}, {65472, 44480, 65472}},
        {{k10_6, kPlain, TenBit422}, {65535, 512, 512}, {0, 0, 0}},
        {{k10_6, kPlain, TenBit420}, {4096, 512, 512}, {0, 0, 0}},
        {{k10_6, kVector, TenBit422}, {300, 100, 900}, {53184, 10688, 0}},
        {{k10_6, kPlain, Interleaved}, {235, 128, 128}, {942 * 64, 937 * 64, 943 * 64}},
        {{k10_6, kPlain, Blocks, k709}, kRedLevels, {64896, 9408, 3072}},
        {{k10_6, kVector, Blocks, k709}, kRedLevels, {64832, 9344, 3072}},

        {{k2_14, kVector, Lines420}, kRed, {16348, -31, -63}},
        {{k2_14, kVector, Lines422}, kRed, {16384, 0, -75}, 16},
        {{k2_14, kVector, Lines422}, {128, 255, 128}, {8379, 5183, 17954}},
        {{k2_14, kPlain, Lines422}, {128, 255, 128}, {8379, 5162, 17880}},
        {{k2_14, kVector, TenBit420, k709}, {250, 409, 960}, {16380, -3, -16}},
        {{k2_14, kVector, TenBit422}, {0, 0, 0}, {-1197, 8710, -1197}},
        {{k2_14, kPlain, Interleaved, k709}, kRed, {17731, 1571, -299}},
        {{k2_14, kVector, Interleaved, k709}, kRed, {17871, 1511, -247}},
        {{k2_14, kPlain, Blocks}, {0x8000, 8192, 8192}, {17936, 17936, 17936}},
        {{k2_14, kVector, Blocks}, {235 * 64, 8192, 8192}, {16384, 16384, 16384}},

        // Row 3 has green weights of its own: 128 x (3094 + 6638) / 8192 against 128 x (3209 + 6659) / 8192.
        {{k16, kVector, Interleaved, k601, Order::Bgra, 3}, {1, 128, 128}, {257 + 204, 257 - 152, 257 + 258}},
        {{k16, kVector, Interleaved, k601, Order::Bgra, 2}, {1, 128, 128}, {257 + 204, 257 - 154, 257 + 258}},
    };
    for (const auto& [output, yCbCr, rgb, width] : kCases)
        EXPECT_EQ(output.Convert(Row(width, yCbCr)), Row(width, rgb)) << output << ", luma " << yCbCr[0];
}

// Pixel 1 lies between a pair of `own` and a pair of `next`. With Cr 200 and 201 the exact red is
// 227.4 for a mean of 200.5, and 228.06 for a mean rounded up to 201, so 227 and 228 tell the two
// ways apart.
TEST(RgbOutput, OddPixelsInterpolateInTheirClassesWay) {
    const struct {
        Output output;
        Triple own, next, rgb;
    } kCases[] = {
        {{k8, kVector, Lines422}, {128, 100, 200}, {128, 101, 201}, {227, 87, 80}},
        {{k8, kPlain, Lines422}, {128, 100, 200}, {128, 101, 201}, {228, 86, 81}},
        {{k8, kPlain, Interleaved}, {128, 100, 200}, {128, 101, 201}, {227, 87, 80}},
        {{k8, kVector, Interleaved, k709}, {100, 90, 240}, {100, 110, 200}, {243, 63, 50}},
        {{k10_6, kVector, TenBit422}, {500, 400, 700}, {500, 600, 300}, {30912, 32768, 30656}},
        {{k2_14, kVector, TenBit422}, {500, 400, 700}, {500, 600, 300}, {7847, 8387, 7766}},
        {{k10_6, kVector, Interleaved}, {128, 128, 128}, {128, 128, 255}, {864 * 64, 331 * 64, 515 * 64}},
        // A mean of 512.5 is neutral when it is truncated, and not when it is rounded up.
        {{k10_6, kPlain, TenBit422}, {500, 512, 512}, {500, 513, 512}, {500 * 64, 500 * 64, 500 * 64}},
        {{k10_6, kPlain, Blocks}, {8000, 8192, 8192}, {8000, 8208, 8192}, {500 * 64, 500 * 64, 502 * 64}},
    };
    for (const auto& [output, own, next, rgb] : kCases) {
        Row row(32, next);
        row[0] = row[1] = own;
        EXPECT_EQ(output.Convert(row)[1], rgb) << output;
    }
}

TEST(RgbOutput, InterpolationStopsAtEachClassesSeams) {
    // Longer than the runs that a row is converted in, with an odd number of groups and a part of another.
    constexpr int kWidth = 19 * 16 + 6;
    const auto everyGroup = [](int x) { return x % 16 == 15; };
    const auto none = [](int) { return false; };
    const struct {
        Output output;
        // True for an odd pixel that keeps its own pair's chroma. The condition x >= 18 * 16
        // covers the unpaired nineteenth group and the remainder, where that class does not
        // interpolate at all; x >= 17 * 16 leaves just pixels 287 and 303 as seams.
        std::function<bool(int)> isSeam;
    } kCases[] = {
        {{k8, kVector, Lines420}, everyGroup},
        {{k8, kVector, Lines422}, everyGroup},
        {{k8, kPlain, Lines422}, everyGroup},
        {{k8, kPlain, TenBit420}, none},
        {{k8, kPlain, Interleaved}, none},
        {{k16, kVector, Lines420}, everyGroup},
        {{k16, kVector, Lines422}, [](int x) { return x % 16 == 15 || x >= 18 * 16; }},
        {{k16, kPlain, TenBit422}, everyGroup},
        {{k16, kPlain, TenBit420}, none},
        {{k16, kVector, TenBit420}, everyGroup},
        {{k10_6, kVector, Lines420}, everyGroup},
        {{k10_6, kPlain, TenBit420}, none},
        {{k2_14, kVector, Lines422}, everyGroup},
        {{k2_14, kVector, Lines420}, [](int x) { return x % 16 == 15 && x >= 17 * 16; }},
        {{k2_14, kVector, Progressive420}, everyGroup},
    };
    for (const auto& [output, isSeam] : kCases) {
        const int unit = output.Unit();
        Row row(kWidth);
        // Cb changes with every pair, so an odd pixel that interpolates gets a mean of 125 and
        // cannot match the pixel on its left.
        for (int x = 0; x < kWidth; ++x) row[x] = {128 * unit, (x % 4 < 2 ? 100 : 150) * unit, 128 * unit};
        const Row result = output.Convert(row);
        // The last pixel has no pair after it, so it must equal its neighbour in every class.
        for (int x = 1; x < kWidth; x += 2)
            EXPECT_EQ(result[x] == result[x - 1], isSeam(x) || x == kWidth - 1) << output << ", pixel " << x;
    }
}

// The chroma rows around the converted line differ by one sample of Cb. Its blue then tells what
// became of the half: the lower row's blue means rounded down, the higher row's means rounded up,
// and anything else means the half was kept.
TEST(RgbOutput, TwoChromaRowsAreAveragedInTheirClassesWay) {
    enum Mean { kDown, kUp, kBetween };
    const struct {
        Output output;
        Mean mean;
    } kCases[] = {
        {{k8, kVector, Lines420}, kUp},        {{k2_14, kPlain, Lines420}, kUp},   {{k8, kPlain, Interleaved}, kDown},
        {{k2_14, kPlain, Interleaved}, kDown}, {{k16, kVector, Interleaved}, kUp}, {{k16, kVector, TenBit420}, kUp},
        {{k16, kPlain, TenBit420}, kBetween},  {{k10_6, kPlain, TenBit420}, kUp},
    };
    for (const auto& [output, mean] : kCases) {
        const int unit = output.Unit();
        const Row low(32, {128 * unit, 100 * unit, 128 * unit}), high(32, {128 * unit, 100 * unit + 1, 128 * unit});
        const int lowBlue = output.Convert(low)[0][2], highBlue = output.Convert(high)[0][2];
        const int blue = output.Convert(low, high)[0][2];
        // Without a difference the mean could not be classified. One ten-bit step of Cb moves blue
        // by 1.73 / 4 = 0.43 of an 8-bit code, which k8 could round away, so k8 is listed with
        // byte paths alone.
        ASSERT_LT(lowBlue, highBlue);
        EXPECT_EQ(blue == lowBlue ? kDown : blue == highBlue ? kUp : kBetween, mean) << output;
    }
}

// Takes its row by value, so the caller's samples stay as they were for the next comparison.
Row Mapped(Row row, const std::function<int(int)>& map) {
    for (Triple& pixel : row) std::transform(pixel.begin(), pixel.end(), pixel.begin(), map);
    return row;
}

TEST(RgbOutput, PathsThatShareAFormulaAgreeExactly) {
    const auto times = [](int factor) { return [factor](int value) { return value * factor; }; };
    const Row tenBits = RandomRow(1024, 1023, 2), bytes = RandomRow(1024, 255, 3);

    const Row levels = Output{k16, kVector, TenBit422}.Convert(tenBits);
    EXPECT_EQ(Output({k16, kPlain, TenBit422}).Convert(tenBits), levels);
    // Clearing the low six bits of a level leaves its upper ten bits in place, which is the k10_6
    // sample.
    EXPECT_EQ(Output({k10_6, kVector, TenBit422}).Convert(tenBits), Mapped(levels, [](int v) { return v & 0xFFC0; }));
    // Level 60160, code 235, gives (30080 x 2394 - 4900743) >> 12 = 16384, and level 4096, code
    // 16, gives 0. Level 0 gives -1197, because the shift rounds negative values down.
    EXPECT_EQ(Output({k2_14, kVector, TenBit422}).Convert(tenBits),
              Mapped(levels, [](int v) { return ((v >> 1) * 2394 - 4900743) >> 12; }));

    // k16 cannot join: its vector class makes 257 levels of a byte code but 256 of a ten-bit one.
    for (DF_ComponentType_t type : {k8, k10_6, k2_14}) {
        SCOPED_TRACE(CodeOf(type));
        const Output fromTenBits{type, kVector, TenBit422};
        // A byte times 4 is the same colour in ten bits, and a ten-bit sample times 16 is the same
        // in the blocks' 64 steps to a code.
        EXPECT_EQ(Output({type, kVector, Lines422}).Convert(bytes), fromTenBits.Convert(Mapped(bytes, times(4))));
        EXPECT_EQ(Output({type, kVector, Blocks}).Convert(Mapped(tenBits, times(16))), fromTenBits.Convert(tenBits));
    }
    EXPECT_EQ(Output({k8, kPlain, Blocks}).Convert(Mapped(tenBits, times(16))),
              Output({k8, kPlain, TenBit422}).Convert(tenBits));

    // Interleaved chroma has the colours of separate planes wherever the two do not interpolate.
    for (DF_ComponentType_t type : {k8, k2_14}) {
        const Row interleaved = Output{type, kPlain, Interleaved}.Convert(bytes);
        const Row separate = Output{type, kPlain, Lines420}.Convert(bytes);
        for (size_t x = 0; x < bytes.size(); x += 2) ASSERT_EQ(interleaved[x], separate[x]) << CodeOf(type) << ' ' << x;
    }
}

TEST(RgbOutput, BothOrdersHoldTheSameColoursAndTheClassesAlpha) {
    for (DF_ComponentType_t type : kRgbTypes) {
        for (Form form : {kPlain, kVector}) {
            for (OutputPath path : {Lines422, Lines420, TenBit422, TenBit420, Interleaved, Blocks}) {
                const Output bgra{type, form, path}, argb{type, form, path, k601, Order::Argb};
                const Row row = RandomRow(48, 256 * bgra.Unit() - 1, 4);
                const RgbRaster first = bgra.Raster(row), second = argb.Raster(row);
                EXPECT_EQ(first.Pixels(), second.Pixels()) << bgra;

                // These plain classes convert bytes exactly as their vector twins do.
                const bool opaque = form == kVector || ((type == k16 || type == k10_6) && bgra.Unit() == 1);
                // The raster starts out filled with 0xA5, so an alpha of 0 shows that the class
                // wrote it. Opaque k10_6 pixels have 65535, with the low six bits set, unlike
                // their colours.
                const int alpha = !opaque ? 0 : type == k8 ? 255 : type == k2_14 ? 16384 : 65535;
                for (int x = 0; x < 48; ++x) ASSERT_TRUE(first.Alpha(x) == alpha && second.Alpha(x) == alpha) << bgra;
            }
        }
    }
}

TEST(RgbOutput, PlainClassesFallBackOnAnOrderOfTheirOwn) {
    const Row row = RandomRow(16, 255, 5);
    for (OutputPath path : {Lines422, TenBit420, Interleaved, Blocks}) {
        // The test's raster reads an unknown order as B, G, R, A, so that alpha first shows as blue.
        const Row unknown = Output{k8, kPlain, path, k601, Order{16}}.Convert(row);
        Row expected = Output{k8, kPlain, path}.Convert(row);
        // These two paths fall back on alpha first. Bytes A, R, G, B read as B, G, R, A put green
        // into red, red into green and the alpha of 0 into blue. The other two fall back on blue
        // first and need no change.
        if (path == Lines422 || path == TenBit420)
            for (Triple& pixel : expected) pixel = {pixel[1], pixel[0], 0};
        EXPECT_EQ(unknown, expected) << CodeOf(path);
    }
}

}  // namespace
}  // namespace conversion::rgb_test
