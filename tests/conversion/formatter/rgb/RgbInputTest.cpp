/*
 * Checks the conversion of RGB pixels to YCbCr samples against exact equations, worked values and
 * relations between formatter classes. Most tests fill in an Input and call Convert, which writes
 * the row into a raster, runs the chosen formatter and returns one Y, Cb, Cr triple per pixel, the
 * two pixels of a pair sharing their chroma. The last two tests drive a formatter directly,
 * because they need limits or a level shift setting that Convert does not offer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/conversion/formatter/rgb/RgbRows.h"

namespace conversion::rgb_test {
namespace {

using enum InputPath;

// The raster value of full intensity. For k10_6 it is 1023 x 64 = 0xFFC0, ten bits on top and the
// low six clear; k2_14 can also hold values above its 16384.
int FullScale(DF_ComponentType_t type) {
    return type == k8 ? 255 : type == k2_14 ? 16384 : type == k10_6 ? 0xFFC0 : 0xFFFF;
}

// Red, green and blue in 0..1.
Triple Colour(DF_ComponentType_t type, int red, int green, int blue) {
    return {red * FullScale(type), green * FullScale(type), blue * FullScale(type)};
}

// The worst error over a random row must stay within the bound set for each path. perCode follows
// the class's own scale: 257 maps 65535 to 255, while 64 maps a k2_14 of 16384 to 256.
TEST(RgbInput, ColourAgreesWithTheStandardsEquations) {
    // `perCode` raster units make an 8-bit code. Bounds are in 8-bit codes.
    const struct {
        Input input;
        double perCode, bound;
    } kCases[] = {
        {{k8, kVector, Bytes422}, 1, 0.51},
        {{k8, kVector, Bytes420}, 1, 1.01},
        {{k8, kVector, Words, 10}, 1, 0.14},
        {{k8, kPlain, Bytes422}, 1, 0.51},
        {{k16, kVector, Bytes422}, 257, 1.5},
        {{k16, kVector, Bytes420}, 257, 1.5},
        {{k16, kVector, Blocks, 10}, 257, 0.27},
        {{k16, kPlain, Words, 10}, 256, 0.27},
        {{k2_14, kVector, Bytes422}, 16384.0 / 255, 0.9},
        {{k2_14, kVector, Bytes420}, 16384.0 / 255, 0.9},
        {{k2_14, kVector, Blocks}, 64, 0.52},
        {{k2_14, kPlain, Blocks, 10}, 64, 0.27},
        {{k10_6, kVector, Bytes422}, 256, 0.8},
        {{k10_6, kVector, Bytes420}, 256, 0.8},
        {{k10_6, kPlain, Words}, 256, 1.02},
    };
    for (auto [input, perCode, bound] : kCases) {
        for (Matrix matrix : {k601, k709}) {
            input.matrix = matrix;
            const Row row = RandomRow(8192, FullScale(input.type), 1);
            // Two different lines matter to Bytes420 alone; for the other paths the same row twice
            // makes the mean below equal to the row itself.
            const Row below = input.path == Bytes420 ? RandomRow(8192, FullScale(input.type), 2) : row;
            const Row result = input.Convert(row, below);

            const double scale = perCode, unit = 1 << (input.depth - 8);
            const auto exact = [&](const Triple& rgb) {
                return ExactYCbCr(matrix, {rgb[0] / scale, rgb[1] / scale, rgb[2] / scale});
            };
            double worst = 0;
            for (size_t x = 0; x < row.size(); ++x) {
                for (int c = 0; c < 3; ++c) {
                    // Luma belongs to the pixel, chroma to the pair: x & ~1 picks its left pixel,
                    // so pixels 6 and 7 are both held to the chroma of 6.
                    const double value =
                        c == 0 ? exact(row[x])[0] : (exact(row[x & ~1])[c] + exact(below[x & ~1])[c]) / 2;
                    // The clamp ends at the largest sample in 8-bit codes: 255 at depth 8, and
                    // 1023 / 4 = 255.75 at depth 10.
                    worst = std::max(worst, std::abs(result[x][c] / unit - std::clamp(value, 0.0, 256 - 1 / unit)));
                }
            }
            EXPECT_LE(worst, bound) << input;
        }
    }
}

// A flat row makes each pixel show the class's arithmetic alone. For {1, 215, 0} the exact luma is
// 0.299 + 0.587 x 215 = 126.504; the plain class gives 126 and the vector class 127. Full blue has
// an exact Cb near 258.4, which has to come out as 255.
TEST(RgbInput, WorkedValuesPinEachRounding) {
    constexpr Triple kMidGrey{32768, 32768, 32768};
    const struct {
        Input input;
        Triple rgb, yCbCr;
    } kCases[] = {
        {{k8, kPlain, Blocks}, {1, 215, 0}, {126, 55, 36}},
        {{k8, kVector, Blocks}, {1, 215, 0}, {127, 55, 36}},
        {{k8, kVector, Bytes420}, {1, 215, 0}, {127, 55, 36}},
        {{k8, kPlain, Bytes420}, Colour(k8, 0, 0, 1), {29, 255, 107}},
        {{k8, kVector, Blocks}, Colour(k8, 1, 1, 0), {226, 0, 149}},
        {{k8, kVector, Words, 10}, Colour(k8, 1, 1, 1), {1020, 512, 512}},

        {{k16, kVector, Bytes422}, Colour(k16, 1, 1, 1), {254, 128, 128}},
        {{k16, kVector, Words}, Colour(k16, 1, 1, 1), {255, 128, 128}},
        {{k16, kVector, Words, 10}, Colour(k16, 1, 1, 1), {1020, 512, 512}},
        {{k16, kPlain, Words, 10}, Colour(k16, 1, 1, 1), {1023, 512, 512}},
        {{k16, kVector, Bytes420}, kMidGrey, {127, 128, 128}},
        {{k16, kVector, Blocks, 10}, kMidGrey, {510, 512, 512}},
        {{k16, kPlain, Blocks, 10}, kMidGrey, {512, 512, 512}},
        {{k16, kVector, Bytes422}, Colour(k16, 0, 0, 1), {29, 255, 106}},
        {{k16, kVector, Words}, Colour(k16, 0, 0, 1), {29, 255, 107}},
        {{k16, kVector, Bytes422, 8, k709}, Colour(k16, 1, 1, 0), {236, 0, 140}},

        {{k2_14, kVector, Bytes422}, {24576, 24576, 24576}, {255, 128, 128}},
        {{k2_14, kVector, Bytes422}, {-32768, -1, -32768}, {0, 128, 128}},
        {{k2_14, kPlain, Words}, {-32768, -1, -32768}, {0, 128, 128}},
        {{k2_14, kVector, Bytes422}, Colour(k2_14, 1, 1, 0), {226, 0, 149}},
        {{k2_14, kVector, Blocks}, Colour(k2_14, 1, 1, 0), {227, 0, 149}},
        {{k2_14, kVector, Words, 10}, Colour(k2_14, 1, 1, 1), {1020, 510, 510}},
        {{k2_14, kVector, Blocks, 10}, Colour(k2_14, 1, 1, 1), {1023, 512, 512}},

        {{k10_6, kVector, Bytes422}, Colour(k10_6, 1, 0, 0), {77, 84, 255}},
        {{k10_6, kVector, Words}, Colour(k10_6, 1, 0, 0), {76, 84, 255}},
        {{k10_6, kVector, Words, 10}, {0x5F, 0x5F, 0x5F}, {1, 512, 512}},
        {{k10_6, kVector, Words, 10}, {0x60, 0x60, 0x60}, {2, 512, 512}},
    };
    for (auto [input, rgb, yCbCr] : kCases) {
        // Whole vectors, and for lines a remainder too.
        const int width = input.path == Blocks ? 32 : 54;
        for (auto order : {DF_ColorComponentOrder_t::Bgra, DF_ColorComponentOrder_t::Argb}) {
            input.order = order;
            EXPECT_EQ(input.Convert(Row(width, rgb)), Row(width, yCbCr)) << input << ", red " << rgb[0];
        }
    }
}

// Hosts name four-sample orders that no class knows, such as 2048; the raster layer passes them on.
TEST(RgbInput, AFourSampleOrderOtherThanAlphaFirstIsBlueFirst) {
    using Order = DF_ColorComponentOrder_t;
    for (DF_ComponentType_t type : kRgbTypes) {
        const Row row = RandomRow(64, FullScale(type), 4);
        for (Form form : {kPlain, kVector}) {
            for (InputPath path : {Bytes422, Bytes420, Words, Blocks}) {
                const Input blueFirst{type, form, path};
                // ChannelsOf falls back on BGRA for orders it does not list, so the rasters hold
                // the same bytes and just the order told to the formatter differs.
                for (Order order : {Order{0}, Order::YCbYCr, Order::FourSampleRgbA, Order{0x8000}}) {
                    Input other = blueFirst;
                    other.order = order;
                    EXPECT_EQ(other.Convert(row), blueFirst.Convert(row)) << other << ", order " << CodeOf(order);
                }
            }
        }
    }
}

// Cb of full yellow is about -2.4, and the grey line below has 128. Their mean is 62.8, hence 63;
// clamping yellow to 0 first gives (0 + 128) / 2 = 64, as the plain class of bytes does.
TEST(RgbInput, ChromaBelowZeroIsAveragedBeforeItIsClamped) {
    const auto cb = [](const Input& input, int grey) {
        return input.Convert(Row(16, Colour(input.type, 1, 1, 0)), Row(16, {grey, grey, grey}))[0][1];
    };
    EXPECT_EQ(cb({k8, kVector, Bytes420}, 128), 63);
    EXPECT_EQ(cb({k10_6, kVector, Bytes420}, 0x8000), 63);
    EXPECT_EQ(cb({k8, kPlain, Bytes420}, 128), 64);
}

// Red sits on odd pixels, so it reaches the chroma of its even neighbours through the filter
// alone. Weights of 1, 2, 1 over blue (Cb 258.4) and red (84) give (3 x 258.4 + 84) / 4 = 214.8;
// with blue clamped to 255 first it is 212.25. The table has both kinds.
TEST(RgbInput, TheTentFilterRestartsWithEachGroupOnlyInVectorLines) {
    // Wider than the strips that a line is read in.
    constexpr int kWidth = 2048;
    const struct {
        Input input;
        int nearRed, afterGroup;
    } kCases[] = {
        {{k16, kVector, Bytes422}, 214, 255}, {{k2_14, kVector, Bytes422}, 214, 255}, {{k8, kVector, Blocks}, 215, 255},
        {{k8, kPlain, Words}, 212, 212},      {{k8, kPlain, Blocks}, 212, 255},
    };
    for (auto [input, nearRed, afterGroup] : kCases) {
        Row row(kWidth, Colour(input.type, 0, 0, 1));
        for (int x = 7; x < kWidth; x += 8) row[x] = Colour(input.type, 1, 0, 0);
        for (const Triple& pixel : input.Convert(row)) ASSERT_EQ(pixel[1], 255) << input;

        input.tentFilter = true;
        const Row result = input.Convert(row);
        for (int x = 0; x < kWidth; x += 2) {
            // Red is on the right of x % 8 == 6 and on the left of x % 8 == 0. At x % 16 == 0 it
            // lies in the previous group of sixteen, so 255 there means the filter did not look
            // back; pixel 0 has nothing before it.
            const int expected = x > 0 && x % 16 == 0 ? afterGroup : x % 8 == 6 || x % 16 == 8 ? nearRed : 255;
            ASSERT_EQ(result[x][1], expected) << input << ", pixel " << x;
        }
    }
}

// Convert undoes the block order and the level shift, so the two paths can be compared sample by
// sample.
TEST(RgbInput, BlocksHoldTheSamplesOfWordPlanes) {
    for (DF_ComponentType_t type : kRgbTypes) {
        for (Form form : {kPlain, kVector}) {
            if (type == k2_14 && form == kVector) continue;  // its lines are scaled by 255/256
            const Row row = RandomRow(256, FullScale(type), 3);
            const Input blocks{type, form, Blocks, 10}, words{type, form, Words, 10};
            EXPECT_EQ(blocks.Convert(row), words.Convert(row)) << blocks;
        }
    }
}

TEST(RgbInput, OnlyTheVectorClassOfBytesLeavesByteChromaUnlimited) {
    for (DF_ComponentType_t type : kRgbTypes) {
        for (Form form : {kPlain, kVector}) {
            FormatterInfo_t info = RgbInfo(2, 2, 8, DF_ColorComponentOrder_t::Bgra);
            info.sampleSize = SampleSize::Byte;
            info.chromaFormat = DF_ChromaSubSampling_t::Chroma420;
            // Blue has luma 29 and an exact Cb of 258.4, so this limit must lift the first to 40,
            // and chromaMax must cut the second to 240 unless the class ignores it.
            info.lumaMin = 40;
            info.chromaMax = 240;
            const auto formatter = FactoryOf(form).CreateInputFormatter(type, info.colorSpace);
            formatter->SetInputFormatterInfo(info);
            RgbRaster blue(type, info.componentOrder, Row(4, Colour(type, 0, 0, 1)));
            InputPictureInfo_t picture;
            picture.unsignedSamples = true;
            // Four luma bytes, then one Cb and one Cr, so planes[4] is Cb.
            uint8_t planes[6];
            ASSERT_EQ(formatter->FormatLines(blue.Data(), planes, 0, 2, picture), kFormatOk);
            EXPECT_EQ(planes[0], 40);
            EXPECT_EQ(planes[4], type == k8 && form == kVector ? 255 : 240) << CodeOf(type) << ' ' << form;
        }
    }
}

TEST(RgbInput, OnlyThe10_6BlocksAreAlwaysLevelShifted) {
    for (DF_ComponentType_t type : kRgbTypes) {
        for (Form form : {kPlain, kVector}) {
            const FormatterInfo_t info = RgbInfo(16, 16, 8, DF_ColorComponentOrder_t::Bgra);
            const auto formatter = FactoryOf(form).CreateInputFormatter(type, info.colorSpace);
            formatter->SetInputFormatterInfo(info);
            RgbRaster black(type, info.componentOrder, Row(16 * 16));
            InputPictureInfo_t picture;
            // Asks for samples without the level shift, which leaves black luma at 0; the k10_6
            // classes give 0 - 128 all the same.
            picture.unsignedSamples = true;
            int16_t blocks[512];
            ASSERT_EQ(formatter->FormatMacroblock(black.Data(), blocks, 1, picture), kFormatOk);
            EXPECT_EQ(blocks[0], type == k10_6 ? -128 : 0) << CodeOf(type) << ' ' << form;
        }
    }
}

}  // namespace
}  // namespace conversion::rgb_test
