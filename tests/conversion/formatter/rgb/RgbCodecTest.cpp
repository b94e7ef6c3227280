// The classes between RGB rasters and the blocks of a codec that codes R, G and B.
#include <gtest/gtest.h>

#include "tests/conversion/formatter/rgb/RgbRows.h"

namespace conversion::rgb_test {
namespace {

using Order = DF_ColorComponentOrder_t;

// Two macroblocks in a row make a wrong step from one to the next visible, in the raster as well
// as in the blocks.
constexpr int kWidth = 32;
constexpr int kPixels = kWidth * 16;

// Two macroblocks side by side.
struct RgbCodec {
    DF_ComponentType_t type;
    Form form;
    // It matters in both directions. On input the plain classes scale their blocks by it; on
    // output it changes what the vector k16 class makes of level 32768, as the worked values show.
    int depth = 8;
    Order order = Order::Bgra;

    // Finds a sample in the blocks, for Read and Write alike. Pixel 297 is x 9, y 9; in channel 1
    // that is block 0 + 6 + 2 + 1 = 9, and place 9 * 64 + 8 + 1 = 585.
    static size_t Index(int channel, int pixel) {
        const int x = pixel % kWidth, y = pixel / kWidth;
        // A macroblock has 12 blocks, six for its upper eight lines and six for the lower. Each
        // six hold two neighbouring blocks per channel.
        const int block = x / 16 * 12 + y / 8 * 6 + channel * 2 + x % 16 / 8;
        return block * 64 + y % 8 * 8 + x % 8;
    }

    FormatterInfo_t Info() const {
        FormatterInfo_t info = RgbInfo(kWidth, 16, depth, order);
        // Orders that carry an alpha sample need the 4:4:4:4 format, the others 4:4:4.
        const bool alpha = order == Order::Argb || order == Order::Bgra;
        info.chromaFormat = alpha ? DF_ChromaSubSampling_t::Chroma4444 : DF_ChromaSubSampling_t::Chroma444;
        info.blockLayout = BlockLayout::Rgb;
        return info;
    }

    Row Read(const Row& pixels) const {
        const auto formatter = FactoryOf(form, true).CreateInputFormatter(type, DF_ColorSpace_t::Rgb);
        formatter->SetInputFormatterInfo(Info());
        std::vector<int16_t> blocks(3 * kPixels);
        // The temporary raster lives until the end of the full expression, so its data stays valid
        // during the call.
        EXPECT_EQ(formatter->FormatMacroblock(RgbRaster(type, order, pixels).Data(), blocks.data(), 2, {}), kFormatOk);
        Row samples(kPixels);
        for (int i = 0; i < kPixels; ++i) samples[i] = {blocks[Index(0, i)], blocks[Index(1, i)], blocks[Index(2, i)]};
        return samples;
    }

    RgbRaster Write(const Row& samples) const {
        std::vector<uint16_t> blocks(3 * kPixels);
        for (int i = 0; i < kPixels; ++i)
            for (int c = 0; c < 3; ++c) blocks[Index(c, i)] = samples[i][c];
        const auto formatter =
            FactoryOf(form, true).CreateOutputFormatter(type, DF_Resolution_t::Full, false, DF_ColorSpace_t::Rgb);
        // Init has to come before FormatMacroblock, as it hands over the size, order and depth.
        EXPECT_EQ(formatter->Init(Info()), kFormatOk);
        RgbRaster raster(type, order, kPixels);
        MacroblockFormatRecord record;
        EXPECT_EQ(formatter->FormatMacroblock(blocks.data(), raster.Data(), 2, record), kFormatOk);
        return raster;
    }
};

struct WorkedValues {
    RgbCodec codec;
    Triple from, to;
};

TEST(RgbCodec, InputScalesEachLayoutWithoutWrapping) {
    // Halves tell the classes apart. For k10_6, 128 is half of an 8-bit step and 32 half of a
    // 10-bit one, and both go up. For k2_14, the plain class takes 8 of 16 up to the next code,
    // while the vector class drops 15 of 16.
    const WorkedValues kCases[] = {
        {{k8, kPlain}, {0, 100, 255}, {-128, -28, 127}},
        {{k8, kPlain, 10}, {0, 100, 255}, {-512, -112, 508}},
        {{k8, kVector}, {0, 100, 255}, {-512, -112, 508}},
        {{k16, kPlain}, {16448, 32896, 65535}, {-64, 0, 127}},
        {{k16, kPlain, 10}, {16448, 32896, 65535}, {-256, 0, 508}},
        {{k16, kVector}, {0, 32768, 65535}, {-512, -2, 508}},
        {{k10_6, kPlain}, {127, 128, 65535}, {-128, -127, 127}},
        {{k10_6, kVector}, {31, 32, 65535}, {-512, -511, 511}},
        {{k2_14, kPlain, 10}, {-1, 8, 16384}, {-512, -511, 511}},
        {{k2_14, kVector}, {-1, 15, 32767}, {-512, -512, 511}},
    };
    for (const auto& [codec, from, to] : kCases)
        EXPECT_EQ(codec.Read(Row(kPixels, from)), Row(kPixels, to)) << CodeOf(codec.type) << ' ' << codec.form;
}

TEST(RgbCodec, OutputScalesEachLayoutWithoutWrapping) {
    // Levels have 64 steps to a code. In k16 a code is worth 257, so 64 gives 257. In k10_6, 16
    // levels make one 10-bit code: 7 gives 0 and 8 gives 64. Level 16376 would round to 1024 and
    // is held at 1023 * 64 = 65472.
    const WorkedValues kCases[] = {
        {{k8, kPlain}, {0, 8192 + 24, 65535}, {1, 129, 255}},
        {{k8, kVector}, {0, 8192 + 23, 65535}, {0, 128, 255}},
        {{k16, kPlain}, {64, 8193, 32768}, {257, 32900, 65535}},
        {{k16, kVector}, {16320, 16384, 32768}, {65535, 65535, 65535}},
        {{k16, kVector, 10}, {8192, 16384, 32768}, {32896, 65535, 0}},
        {{k10_6, kPlain}, {7, 8, 16376}, {0, 64, 65472}},
        {{k10_6, kVector}, {16320, 16368, 16376}, {65280, 65472, 65472}},
        {{k2_14, kPlain}, {0, 16 * 64, 16376}, {-1197, 0, 17936}},
        {{k2_14, kVector}, {235 * 64, 16375, 16376}, {16384, 17936, 17936}},
    };
    for (const auto& [codec, from, to] : kCases) {
        const RgbRaster raster = codec.Write(Row(kPixels, from));
        EXPECT_EQ(raster.Pixels(), Row(kPixels, to)) << CodeOf(codec.type) << ' ' << codec.form;
        // Blocks carry no alpha, so the output writes it as opaque; in 2.14 that is 1.0, or 16384.
        EXPECT_EQ(raster.Alpha(0), codec.type == k8 ? 255 : codec.type == k2_14 ? 16384 : 65535);
    }
}

TEST(RgbCodec, EveryPixelOfEveryOrderReachesItsBlockAndComesBack) {
    // k2_14 is left out because its scaling does not bring each code back exactly.
    for (DF_ComponentType_t type : {k8, k16, k10_6}) {
        for (Form form : {kPlain, kVector}) {
            for (Order order : {Order::Argb, Order::Bgra, Order::Rgb, Order::Bgr}) {
                SCOPED_TRACE(testing::Message() << CodeOf(type) << ' ' << form << ' ' << CodeOf(order));
                Row pixels = RandomRow(kPixels, 254, 1), samples(kPixels), levels(kPixels);
                for (int i = 0; i < kPixels; ++i) {
                    for (int c = 0; c < 3; ++c) {
                        // The + 1 turns a drawn 0 into 1, because the plain k8 output writes level
                        // 0 as 1 and could not return it.
                        const int code = pixels[i][c] + 1;
                        // Code 100 is stored as 100, 25700 or 25600. It reads as 4 * 100 - 512 =
                        // -112 at 10 bits and is written from level 6400.
                        pixels[i][c] = code * (type == k8 ? 1 : type == k16 ? 257 : 256);
                        samples[i][c] = 4 * code - 512;
                        levels[i][c] = 64 * code;
                    }
                }
                const RgbCodec codec{type, form, 10, order};
                // Read and Write are each compared with values worked out here, so two matching
                // mistakes in their block order cannot cancel out.
                EXPECT_EQ(codec.Read(pixels), samples);
                EXPECT_EQ(codec.Write(levels).Pixels(), pixels);
            }
        }
    }
}

}  // namespace
}  // namespace conversion::rgb_test
