// What the YCbCr classes make of a sample: agreement between the layouts, and the roundings and limits of each.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "tests/conversion/formatter/FormatterRig.h"

namespace conversion::rig {
namespace {

// These fill the `plain` flag of Family, so the tables below name the kind of class under test
// instead of showing a bare true or false.
constexpr bool kPlain = true;
constexpr bool kVector = false;

// Wide enough for every vector loop and for the plain loop after it.
constexpr int kWidth = 50;

// Codes from `min` to `max` in steps of 1 / `steps`.
Picture Noise(int width, int lines, int chromaRows, int min, int max, int steps) {
    // The default seed repeats the same codes on each run, so a failing sample can be reproduced.
    // The lambda refers to this local generator, so a Plane has to draw its samples while it is
    // being built.
    std::minstd_rand random;
    const auto sample = [&](int, int) {
        // The + 1 makes `max` itself reachable. From 1 to 254 in quarters there are 253 * 4 + 1 =
        // 1013 outcomes, and the largest gives 1 + 1012 / 4 = 254.
        return min + static_cast<double>(random() % ((max - min) * steps + 1)) / steps;
    };
    // Chroma has half the width, but its rows are the caller's choice: as many as `lines` for
    // 4:2:2, half as many for 4:2:0.
    return {{width, lines, sample}, {width / 2, chromaRows, sample}, {width / 2, chromaRows, sample}};
}

TEST(YuvLayouts, OnePictureGivesTheSamePlanesInEveryLayout) {
    // With 16 chroma rows for 16 lines, the raster gets separate chroma on each line and the
    // reading formatter has to do the reduction to 8 rows.
    const Picture picture = Noise(214, 16, 16, 0, 255, 1);
    const auto reduced = [](const Plane& plane) {
        return Plane(plane.width, 8, [&](int x, int row) {
            return std::ceil((plane.At(x, row / 2 * 4 + row % 2) + plane.At(x, row / 2 * 4 + row % 2 + 2)) / 2);
        });
    };
    for (const Family& family : YuvFamilies()) {
        const FormatterInfo_t info = family.Info(214, 16);
        Raster raster(family, info);
        raster.Put(picture);
        EXPECT_TRUE(Near(ReadPicture(family, info, raster), {picture.y, reduced(picture.cb), reduced(picture.cr)}, 0))
            << family;
    }
}

TEST(YuvLayouts, OnePictureDecodesToTheSameValuesFromEveryKindOfPlane) {
    // Codes 0 and 255 are left out because some classes limit their output to 1 and 254, which
    // would show up here as a difference between layouts.
    const Picture picture = Noise(214, 16, 8, 1, 254, 1);
    const Family bytes{Type::Byte};
    Raster reference(bytes, bytes.Info(214, 16));
    WritePicture(bytes, bytes.Info(214, 16), picture, Planes::Bytes, reference);
    for (const Family& family : YuvFamilies()) {
        for (const Planes kind : {Planes::Bytes, Planes::InterleavedChroma, Planes::Words}) {
            Raster raster(family, family.Info(214, 16));
            WritePicture(family, family.Info(214, 16), picture, kind, raster);
            // These may keep the half of a chroma mean.
            const double tolerance = kind == Planes::Words || family.plain ? 0.52 : 0.02;
            EXPECT_TRUE(Near(raster.Get(), reference.Get(), tolerance)) << family << " from " << kind;
        }
    }
}

TEST(YuvLayouts, ARoundTripIsExact) {
    for (const Family& family : YuvFamilies()) {
        for (const Planes kind : {Planes::Bytes, Planes::Words}) {
            // The vector classes truncate to 10 bits, which an inexact 2.14 or float value does not survive.
            const bool inexact = !family.plain && (family.type == Type::Fixed2_14 || family.type == Type::Float);
            // A byte raster has no room for the quarter codes that the word planes carry, so that
            // pairing could not be exact either.
            if (kind == Planes::Words && (family.type == Type::Byte || inexact)) continue;
            // Quarters of an 8-bit code are whole 10-bit codes: 100.25 becomes 401. There are as
            // many chroma rows as lines, to suit the 4:2:2 set below.
            const Picture picture = Noise(214, 32, 32, 1, 254, kind == Planes::Words ? 4 : 1);
            FormatterInfo_t info = family.Info(214, 32);
            // With 4:2:2 no chroma row is averaged or interpolated in either direction. In 4:2:0
            // the means would already break the exact match.
            info.chromaFormat = Chroma::Chroma422;
            if (kind == Planes::Words) {
                info.sampleSize = SampleSize::Word;
                info.bitDepth = 10;
                // The limits count in codes of the chosen depth, so a maximum meant for 8 bits
                // would cut off most of the 10-bit range.
                info.lumaMax = info.chromaMax = 1023;
            }
            Raster raster(family, info);
            WritePicture(family, info, picture, kind, raster);
            EXPECT_TRUE(Near(ReadPicture(family, info, raster), picture, 0)) << family << " through " << kind;
        }
    }
}

// A sample as the raster stores it: a word, or a float.
void StoreRaw(Type type, uint8_t* line, int index, double value) {
    // The step through int lets a negative 2.14 value keep its two's complement bits: -100 is
    // stored as 0xFF9C. Floats are kept away from that cast, since converting a NaN or an infinity
    // to int is undefined.
    const auto word = static_cast<uint16_t>(type == Type::Float ? 0 : static_cast<int>(value));
    const auto real = static_cast<float>(value);
    if (type == Type::Float)
        std::memcpy(line + index * sizeof real, &real, sizeof real);
    else
        std::memcpy(line + index * sizeof word, &word, sizeof word);
}

TEST(YuvInput, RoundsAsEachClassDoes) {
    struct Case {
        Type type;
        bool plain;
        int depth;
        double luma, chroma;  // as stored
        // The expected codes are in units of `depth`, so a 10-bit row counts up to 1023.
        int y, c;
    };
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    using enum DF_ComponentType_t;
    // The pairs of rows that differ in the class alone show its rounding. For Word10_6 at 10 bits,
    // 32800 / 64 = 512.5 is truncated to 512 by the vector class and rounded to 513 by the plain
    // one. For Float at 10 bits, a luma of 0.1 is 64 + 0.1 * 876 = 151.6, giving 151 and 152.
    const Case cases[] = {
        {Word10_6, kVector, 8, 127, 128, 0, 1},
        {Word10_6, kVector, 8, 65535, 65407, 255, 255},
        {Word10_6, kVector, 10, 32800, 65535, 512, 1023},
        {Word10_6, kPlain, 10, 32800, 65535, 513, 1023},
        {Fixed2_14, kVector, 8, 16384, -8192, 235, 16},
        {Fixed2_14, kVector, 8, -100, 9326, 15, 255},
        {Fixed2_14, kVector, 8, -1160, -9326, 0, 0},
        {Fixed2_14, kVector, 8, 32767, -32768, 255, 0},
        {Fixed2_14, kVector, 10, -1, 0, 63, 512},
        {Fixed2_14, kPlain, 10, -1, 0, 64, 512},
        {Float, kVector, 10, 0.1, 0.1, 151, 601},
        {Float, kPlain, 10, 0.1, 0.1, 152, 602},
        {Float, kVector, 8, -0.1, 1.2, 0, 255},
        // A quarter of a level below the middle between two codes.
        {Float, kVector, 8, 127.25 / 56064, 127.25 / 57344, 17, 129},
        {Float, kPlain, 8, 127.25 / 56064, 127.25 / 57344, 16, 128},
        // NaN is black, and a level beyond the integers clips like any other.
        {Float, kVector, 8, std::nan(""), kInfinity, 0, 255},
        {Float, kPlain, 8, std::nan(""), kInfinity, 0, 255},
        {Float, kVector, 8, 1e6, -kInfinity, 255, 0},
        {Float, kPlain, 8, 1e6, 3e4, 255, 255},
        {Float, kVector, 10, kInfinity, 1e6, 1023, 1023},
        {Float, kPlain, 10, kInfinity, 1e6, 1023, 1023},
    };
    for (const Case& test : cases) {
        const Family family{test.type, false, test.plain};
        FormatterInfo_t info = family.Info(kWidth, 2);
        // In 4:2:2 each of the two lines keeps its own chroma row, so no averaging mixes with the
        // rounding under test.
        info.chromaFormat = Chroma::Chroma422;
        info.bitDepth = static_cast<uint8_t>(test.depth);
        info.sampleSize = test.depth == 10 ? SampleSize::Word : SampleSize::Byte;
        info.lumaMax = info.chromaMax = static_cast<uint16_t>((1 << test.depth) - 1);
        Raster raster(family, info);
        for (int i = 0; i < 4 * kWidth; ++i)
            StoreRaw(test.type, raster.Line(0), i, i % 2 == 0 ? test.luma : test.chroma);
        // The comparison is in 8-bit units, so an expected 10-bit code of 513 becomes 128.25.
        const double scale = test.depth == 10 ? 4 : 1;
        EXPECT_TRUE(Near(ReadPicture(family, info, raster),
                         Flat(kWidth, 2, 2, test.y / scale, test.c / scale, test.c / scale), 0))
            << "case " << &test - cases;
    }
}

TEST(YuvInput, AveragesBeforeItLimitsAndShiftsLast) {
    for (const Family& family : YuvFamilies()) {
        FormatterInfo_t info = family.Info(kWidth, 4);
        info.lumaMin = info.chromaMin = 16;
        info.lumaMax = 235;
        info.chromaMax = 240;
        Raster raster(family, info);
        const auto byLine = [](int width, std::array<double, 4> codes) {
            return Plane(width, 4, [=](int, int line) { return codes[line]; });
        };
        // The Cb rows are the field means (250 + 10) / 2 = 130 and (255 + 255) / 2 = 255, the
        // latter then limited to 240. Limiting before averaging would turn 250 and 10 into 240 and
        // 16, and the first row into 128.
        raster.Put({byLine(kWidth, {0, 100, 200, 255}), byLine(kWidth / 2, {250, 255, 10, 255}),
                    byLine(kWidth / 2, {0, 0, 0, 0})});

        // Generic so that it serves both byte and word planes. It refers to `info`, so the changes
        // made to it between the calls reach the new formatter that each call creates.
        const auto read = [&](auto& planes, bool unsignedSamples) {
            InputPictureInfo_t call;
            call.unsignedSamples = unsignedSamples;
            EXPECT_EQ(family.Input(info)->FormatLines(raster.Start(), planes.data(), 0, 4, call), kFormatOk);
            // Cb follows directly after the 4 * kWidth luma samples, and Cr after Cb, so
            // planes.back() is the last Cr sample.
            const auto* cb = &planes[4 * kWidth];
            return std::vector<int>{planes[0], planes[kWidth], planes[2 * kWidth], planes[4 * kWidth - 1],
                                    cb[0],     cb[kWidth / 2], planes.back()};
        };
        // Luma takes 4 * kWidth samples and each 4:2:0 chroma plane 2 rows of kWidth / 2, together
        // 6 * kWidth. The 4:2:2 words further down need 8 * kWidth.
        std::vector<uint8_t> bytes(6 * kWidth);
        EXPECT_EQ(read(bytes, true), (std::vector{16, 100, 200, 235, 130, 240, 16})) << family;
        // Signed samples are the limited codes less 128, and a byte holds what falls below zero at
        // 0: 100 gives 0 and 200 gives 72.
        EXPECT_EQ(read(bytes, false), (std::vector{0, 0, 72, 107, 2, 112, 0})) << family;
        info.chromaFormat = Chroma::Chroma422;
        info.sampleSize = SampleSize::Word;
        std::vector<int16_t> words(8 * kWidth);
        // Words keep the negative results, so 16 becomes -112 and 100 becomes -28. Without the
        // averaging, both Cb lines read here, 250 and 255, are limited to 240 and give 112.
        EXPECT_EQ(read(words, false), (std::vector{-112, -28, 72, 107, 112, 112, -112})) << family;
    }
}

// The two orders in which a pair of limits may apply.
int MaximumFirst(int sample, int min, int max) {
    // With a minimum of 200 and a maximum of 100, a sample of 50 passes this check and is then
    // raised to 200, while 150 returns 100. The result can therefore lie above the maximum.
    if (sample > max) return max;
    return sample < min ? min : sample;
}
// Here the maximum has the last word: 50 is first raised to 200 and then cut to 100. With limits
// in their normal order both functions agree.
int MaximumWins(int sample, int min, int max) { return std::min(std::max(sample, min), max); }

// Limits whose minimum lies above their maximum, in lines of both sizes and in blocks. Cb lies below its maximum and
// Cr above it; an RGB raster holds grey, whose chroma is neutral. A class for an RGB codec has blocks alone, and holds
// all three channels to the luma limits.
TEST(YuvInput, InvertedLimitsApplyInTheOrderOfEachClass) {
    constexpr int kY = 50, kCb = 150, kCr = 170;
    // In YCbCr, MaximumFirst makes Y, Cb and Cr 200, 220 and 160, and MaximumWins makes them 100,
    // 160 and 160. Y and Cb tell the two rules apart; Cr shows that a sample above the maximum
    // ends there in both.
    constexpr int kLumaMin = 200, kLumaMax = 100, kChromaMin = 220, kChromaMax = 160;
    constexpr bool kRgbCodec = true;
    const struct {
        Family family;
        // This rule holds for lines, and for macroblocks too unless `blockRule` is set.
        int (*rule)(int sample, int min, int max);
        bool rgbCodec = false;
        int (*blockRule)(int sample, int min, int max) = nullptr;  // where macroblocks follow another rule
    } kCases[] = {
        {{Type::Word10_6, false, kPlain}, MaximumFirst},
        {{Type::Word10_6, false, kVector}, MaximumWins},
        {{Type::Fixed2_14, false, kPlain}, MaximumFirst},
        {{Type::Fixed2_14, false, kVector}, MaximumWins},
        {{Type::Split2_8, false, kPlain}, MaximumFirst},
        {{Type::Split2_8, false, kVector}, MaximumWins},
        {{Type::Float, false, kPlain}, MaximumFirst},
        {{Type::Float, false, kVector}, MaximumWins},
        {{Type::V210, false, kPlain}, MaximumFirst},
        {{Type::V210, false, kVector}, MaximumWins, false, MaximumFirst},
        {{Type::Byte, true, kPlain}, MaximumFirst},
        {{Type::Word16, true, kPlain}, MaximumFirst},
        {{Type::Word10_6, true, kPlain}, MaximumFirst},
        {{Type::Fixed2_14, true, kPlain}, MaximumFirst},
        {{Type::Byte, true, kPlain}, MaximumFirst, kRgbCodec},
        {{Type::Word16, true, kPlain}, MaximumFirst, kRgbCodec},
        {{Type::Word10_6, true, kPlain}, MaximumFirst, kRgbCodec},
        {{Type::Fixed2_14, true, kPlain}, MaximumFirst, kRgbCodec},
    };
    for (const auto& [family, lineRule, rgbCodec, blockRule] : kCases) {
        SCOPED_TRACE(testing::Message() << family << (rgbCodec ? " for an RGB codec" : ""));
        FormatterInfo_t info = family.Info(16, 16);
        info.chromaFormat = rgbCodec ? Chroma::Chroma4444 : Chroma::Chroma422;
        info.lumaMin = kLumaMin;
        info.lumaMax = kLumaMax;
        info.chromaMin = kChromaMin;
        info.chromaMax = kChromaMax;
        Raster raster(family, info);
        raster.Put(Flat(16, 16, 16, kY, kCb, kCr));
        // Gives the codes expected after limiting by `rule`. Grey has a chroma of 128, which lies
        // below the maximum of 160, so MaximumFirst raises it to 220.
        const auto held = [&](auto rule) {
            return std::array{rule(kY, kLumaMin, kLumaMax), rule(family.rgb ? 128 : kCb, kChromaMin, kChromaMax),
                              rule(family.rgb ? 128 : kCr, kChromaMin, kChromaMax)};
        };

        for (const SampleSize size : {SampleSize::Byte, SampleSize::Word}) {
            if (rgbCodec) continue;
            info.sampleSize = size;
            const auto [y, cb, cr] = held(lineRule);
            EXPECT_TRUE(Near(ReadPicture(family, info, raster), Flat(16, 16, 16, y, cb, cr), 0));
        }

        const auto [y, cb, cr] = held(blockRule ? blockRule : lineRule);

        // FormatMacroblock takes no pitch argument, so the distance between raster lines has to be
        // in `info` before the formatter is created.
        info.linePitch = raster.Pitch();
        if (rgbCodec) info.blockLayout = BlockLayout::Rgb;
        InputPictureInfo_t call;
        call.unsignedSamples = false;
        call.planes = {raster.LowBits(0), raster.Line(0)};
        // Starts with the luma result everywhere, less 128 for signed samples. A 4:2:2 macroblock
        // has 8 blocks: four of Y, then two of Cb and two of Cr, which are overwritten below. The
        // 12 blocks of an RGB codec stay as they are, since their channels share the luma limits.
        std::vector<int16_t> expected((rgbCodec ? 12 : 8) * 64, static_cast<int16_t>(y - 128));
        if (!rgbCodec) {
            std::fill_n(expected.begin() + 4 * 64, 2 * 64, static_cast<int16_t>(cb - 128));
            std::fill_n(expected.begin() + 6 * 64, 2 * 64, static_cast<int16_t>(cr - 128));
        }
        std::vector<int16_t> blocks(expected.size());
        const auto formatter = family.Input(info, rgbCodec);
        ASSERT_EQ(formatter->FormatMacroblock(raster.Line(0), blocks.data(), 1, call), kFormatOk);
        EXPECT_EQ(blocks, expected);
    }
}

TEST(YuvOutput, LimitsAndConvertsAsEachClassDoes) {
    struct Case {
        Type type;
        bool plain;
        Planes kind;
        Chroma chroma;
        // This is a request that not each class honours: the plain Byte row returns 0, 255, 100
        // unchanged, while the plain V210 row converts its words.
        bool converts;
        std::array<double, 3> in, out;
    };
    using enum DF_ComponentType_t;
    using enum Planes;
    constexpr Chroma k422 = Chroma::Chroma422;
    constexpr Chroma k420 = Chroma::Chroma420;
    // Cb and Cr both act on the luma when a row converts: in the first Float row a Cb of 228, 100
    // above neutral, lowers Y from 100 to 88. In word rows, excess bits are either limited or
    // dropped: 281 ends as 254 in the first row and as 25 in several others.
    const Case cases[] = {
        {Byte, kVector, Bytes, k420, false, {0, 255, 128}, {1, 254, 128}},
        {Byte, kPlain, Bytes, k422, true, {0, 255, 100}, {0, 255, 100}},
        {Byte, kVector, Bytes, k420, true, {128, 200, 100}, {126, 198, 105}},
        {Byte, kVector, InterleavedChroma, k422, true, {0, 255, 128}, {1, 254, 138}},
        {Word10_6, kVector, Bytes, k422, true, {0, 255, 128}, {1, 254, 138}},
        {Word10_6, kVector, Bytes, k420, true, {0, 255, 128}, {0, 255, 137}},
        {Word10_6, kVector, InterleavedChroma, k422, true, {1, 240, 240}, {0, 255, 251}},
        {Fixed2_14, kVector, Bytes, k420, true, {0, 255, 255}, {0, 255, 255}},
        {Split2_8, kVector, InterleavedChroma, k420, true, {1, 240, 240}, {1, 254, 251}},
        {Float, kVector, Bytes, k420, true, {100, 228, 128}, {88, 230, 136}},
        {Float, kVector, Bytes, k420, false, {0, 255, 0}, {0, 255, 0}},
        {V210, kVector, Bytes, k420, true, {0, 255, 0}, {12, 243, 6}},
        {V210, kPlain, InterleavedChroma, k420, true, {100, 228, 128}, {100, 228, 128}},
        // Words, in quarters of a code. 281 is 100 / 4 with an eleventh bit set.
        {Byte, kVector, Words, k422, false, {1.25, 1.5, 281}, {1, 2, 254}},
        {Byte, kPlain, Words, k420, false, {0.25, 254.25, 254.5}, {0, 254, 255}},
        {Word10_6, kVector, Words, k422, false, {0, 255.75, 281}, {1, 254.75, 25}},
        {Word10_6, kPlain, Words, k422, false, {0, 255.75, 281}, {0, 255.75, 25}},
        {Fixed2_14, kVector, Words, k420, false, {0, 255.75, 281}, {1, 254.75, 254.75}},
        {Split2_8, kVector, Words, k420, false, {128.5, 255, 256}, {128.5, 254.75, 1}},
        {Float, kVector, Words, k422, false, {0, 255.75, 281}, {0, 255.75, 25}},
        {V210, kPlain, Words, k422, true, {125, 175, 75}, {130.5, 169.75, 77.25}},
        {V210, kVector, Words, k420, true, {255, 255.75, 0}, {255.75, 243.5, 6.25}},
    };
    for (const Case& test : cases) {
        const Family family{test.type, false, test.plain};
        FormatterInfo_t info = family.Info(kWidth, 4);
        info.chromaFormat = test.chroma;
        info.convert601709 = test.converts;
        Raster raster(family, info);
        // The planes have 4 chroma rows for 4:2:2 and 2 for 4:2:0, but the raster stores chroma on
        // each line, hence the 4 rows in the expected picture.
        WritePicture(family, info, Flat(kWidth, 4, test.chroma == k422 ? 4 : 2, test.in[0], test.in[1], test.in[2]),
                     test.kind, raster);
        EXPECT_TRUE(Near(raster.Get(), Flat(kWidth, 4, 4, test.out[0], test.out[1], test.out[2]), 0.02))
            << "case " << &test - cases;
    }
}

// Reads the stored bits without the conversion that raster.Get() applies. `index` counts samples,
// not pixels: the luma of pixel x is at 2 * x, and the chroma of its pair lies between the lumas.
template <typename Stored>
Stored RawSample(Raster& raster, int line, int index) {
    Stored value;
    std::memcpy(&value, raster.Line(line) + index * sizeof value, sizeof value);
    return value;
}

TEST(YuvOutput, Every2_14WordFollowsItsFormula) {
    // A plain macroblock hands its levels to the layout as they are.
    const Family family{Type::Fixed2_14, false, kPlain};
    const FormatterInfo_t info = family.Info(16, 16);
    const auto formatter = family.Output(info);
    Raster raster(family, info);
    // The counter has 64 bits because 4 * 16383 * 37449 is about 2.45 billion, more than a signed
    // 32-bit product can hold.
    for (int64_t level = 0; level < 16384; ++level) {
        std::vector<uint16_t> blocks(512, static_cast<uint16_t>(level));
        MacroblockFormatRecord record;
        ASSERT_EQ(formatter->FormatMacroblock(blocks.data(), raster.Start(), 1, record), kFormatOk);
        // A level has 64 steps to a code. White, 235 * 64 = 15040, gives 67110777 >> 12 = 16384,
        // which is 1.0 in 2.14. The shift rounds downwards, so level 0 gives -1197 and not -1196.
        ASSERT_EQ(RawSample<int16_t>(raster, 0, 0), (4 * level * 1197 - 4900743) >> 12) << level;
        // Neutral chroma, 128 * 64 = 8192, leaves 61440 before the shift and so gives 0.
        ASSERT_EQ(RawSample<int16_t>(raster, 0, 1), (4 * level * 37449 - 1227067392) >> 17) << level;
    }
}

TEST(YuvOutput, TheEndOfA2_14LineFrom422PlanesHasNoUpperLimit) {
    const Family family{Type::Fixed2_14};
    FormatterInfo_t info = family.Info(34, 2);
    info.chromaFormat = Chroma::Chroma422;
    Raster raster(family, info);
    WritePicture(family, info, Flat(34, 2, 2, 255, 255, 0), Planes::Bytes, raster);
    std::vector<int> words;
    // Words 60 to 67 are pixels 30 to 33. The line is 34 pixels wide, so the last two lie beyond a
    // multiple of 32.
    for (int i = 60; i < 68; ++i) words.push_back(RawSample<int16_t>(raster, 0, i));
    // By the formulas of the previous test, 17805 and 9216 are code 254, 17880 and 9289 are code
    // 255, and -9289 is code 1. Pixels 32 and 33 thus miss the upper limit, while their Cr of 0 is
    // still raised to 1.
    EXPECT_EQ(words, (std::vector{17805, 9216, 17805, -9289, 17880, 9289, 17880, -9289}));
}

TEST(YuvOutput, OnlyThePlainClassesOfDeepLayoutsKeepTheHalfOfAChromaMean) {
    for (const Family& family : YuvFamilies()) {
        Picture picture = Flat(kWidth, 8, 4, 100, 0, 128);
        picture.cb = {kWidth / 2, 4, [](int, int row) { return row < 2 ? 10 : 21; }};
        Raster raster(family, family.Info(kWidth, 8));
        WritePicture(family, family.Info(kWidth, 8), picture, Planes::InterleavedChroma, raster);
        const bool deep = family.type == Type::Word10_6 || family.type == Type::Fixed2_14 || family.type == Type::Float;
        EXPECT_NEAR(raster.Get().cb.At(3, 2), family.plain && deep ? 15.5 : 16, 0.02) << family;
    }
}

TEST(YuvOutput, ALineBetweenTwo10BitChromaRowsHasBothOfThemConverted) {
    Picture picture = Flat(kWidth, 8, 4, 125, 0, 0);
    picture.cb = {kWidth / 2, 4, [](int, int row) { return row < 2 ? 175 : 128; }};
    picture.cr = {kWidth / 2, 4, [](int, int row) { return row < 2 ? 75 : 128; }};
    for (const Family& family : YuvFamilies()) {
        FormatterInfo_t info = family.Info(kWidth, 8);
        info.convert601709 = true;
        Raster raster(family, info);
        WritePicture(family, info, picture, Planes::Words, raster);
        // The upper row becomes (169.75, 77.25) and would add 5.5 to the luma, which only V210 corrects by the mean.
        const Picture written = raster.Get();
        // The mean of the converted 169.75 and the neutral 128 is 148.875; the tolerance lets it
        // be stored as 148.75 or 149. An unconverted upper row would give 151.5 and fail.
        EXPECT_NEAR(written.cb.At(0, 2), 149, 0.27) << family;
        // Half of the 5.5 gives 127.75. The neutral lower row adds nothing to the luma by itself.
        EXPECT_NEAR(written.y.At(0, 2), family.type == Type::V210 ? 127.75 : 125, 0.02) << family;
    }
}

TEST(YuvOutput, AReducedPixelIsCorrectedByTheChromaAtItsOwnPlace) {
    // Only the chroma of source pixel 4 is coloured. It adds 6 to the luma.
    Picture picture = Flat(32, 4, 2, 125, 0, 0);
    picture.cb = {16, 2, [](int x, int) { return x == 2 ? 175 : 128; }};
    picture.cr = {16, 2, [](int x, int) { return x == 2 ? 75 : 128; }};
    const Family family{Type::Byte};
    FormatterInfo_t info = family.Info(32, 4);
    info.resolution = DF_Resolution_t::Quarter;
    info.convert601709 = true;
    for (const bool secondField : {false, true}) {
        // A quarter of 32 by 4 is 8 by 1, so the raster is sized for the result while `info` keeps
        // the source size.
        Raster raster(family, family.Info(8, 1));
        // The four lines are the whole picture, so this strip is both the first and the last.
        const LineFormatRecord record{.secondField = secondField, .firstStrip = true, .lastStrip = true};
        ASSERT_EQ(PlaneSet(picture, Planes::Bytes).Write(*family.Output(info), 0, 0, raster.Line(0), 2, record),
                  kFormatOk);
        // The second field takes the chroma of the pair instead.
        EXPECT_EQ(raster.Get().y.At(1, 0), secondField ? 125 : 131);
    }
}

// The first pixel pair that a macroblock of constant components gives.
std::array<double, 3> FirstPair(const Family& family, const FormatterInfo_t& info, std::vector<uint16_t> blocks) {
    Raster raster(family, info);
    MacroblockFormatRecord record;
    record.planes = {raster.LowBits(0), raster.Line(0)};
    // The block layout in `info` also selects the class, so a caller with RGB blocks must set it
    // before calling and pass 768 levels instead of 512.
    const auto formatter = family.Output(info, false, info.blockLayout == BlockLayout::Rgb);
    EXPECT_EQ(formatter->FormatMacroblock(blocks.data(), raster.Start(), 1, record), kFormatOk);
    const Picture written = raster.Get();
    return {written.y.At(0, 0), written.cb.At(0, 0), written.cr.At(0, 0)};
}

struct BlockCase {
    Type type;
    bool plain;
    // Y, Cb and Cr, or R, G and B, with 64 levels to a code: 8000 is 125. Negative levels are
    // stored as the 16-bit pattern of the signed value.
    std::array<int, 3> levels;
    std::array<double, 3> codes;
    bool converts = false;
};

TEST(YuvOutput, MacroblocksAreLimitedAndConvertedAsEachClassDoes) {
    using enum DF_ComponentType_t;
    // The first two rows sit on either side of a half: 8159 / 64 = 127.48 gives 127 and 8160 / 64
    // = 127.5 gives 128. The plain Word10_6 row shows the range of its words: 16383 * 4 = 65532
    // fits, but 16384 * 4 = 65536 leaves 0 in 16 bits.
    const BlockCase cases[] = {
        {Byte, kPlain, {-100, 8159, 16383}, {0, 127, 255}},
        {Byte, kVector, {-100, 8160, 32767}, {1, 128, 254}},
        {Word10_6, kPlain, {0, 16383, 16384}, {0, 65532 / 256.0, 0}},
        {Word10_6, kVector, {0, 16383, 8193}, {1, 65279 / 256.0, 32772 / 256.0}},
        {Split2_8, kVector, {0, 16383, 8239}, {1, 254.75, 128.5}},
        {V210, kVector, {0x3FF0, 0x4010, 0xFFFF}, {255.75, 0.25, 255.75}},
        {Float, kPlain, {8000, 11200, 4800}, {125, 175, 75}, true},
        {Float, kVector, {8000, 11200, 4800}, {130.5, 169.75, 77.25}, true},
        {V210, kPlain, {8000, 11200, 4800}, {130.5, 169.75, 77.25}, true},
        {V210, kVector, {8000, 11200, 4800}, {125, 175, 75}, true},
    };
    for (const BlockCase& test : cases) {
        const Family family{test.type, false, test.plain};
        FormatterInfo_t info = family.Info(16, 16);
        info.convert601709 = test.converts;
        std::vector<uint16_t> blocks(512);
        // The first 256 places, four blocks, take the Y level; the next 128 take Cb and the last
        // 128 Cr. For i below 128 the index would be -1, which std::max lifts to 0.
        for (int i = 0; i < 512; ++i) blocks[i] = static_cast<uint16_t>(test.levels[std::max(i / 128 - 1, 0)]);
        const std::array<double, 3> pair = FirstPair(family, info, blocks);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(pair[i], test.codes[i], 0.001) << "case " << &test - cases;
    }
}

// The even pixels have the levels given and the odd ones are black.
TEST(YuvOutput, RgbMacroblocksGiveTheirPairsAMeanOrTheFirstChroma) {
    using enum DF_ComponentType_t;
    // Full red is Y 76.2, Cb 84.0 and Cr 258.4 by Rec. 601.
    const BlockCase cases[] = {
        {Byte, kPlain, {16320, 0, 0}, {76, 106, 191}},
        {Byte, kVector, {16320, 0, 0}, {76, 105, 191}},
        {Word10_6, kPlain, {16320, 0, 0}, {76.25, 105.99, 192}},
        {Word10_6, kVector, {16320, 0, 0}, {76.25, 83.99, 255}},
        {Fixed2_14, kPlain, {16320, 0, 0}, {76.25, 105.99, 192}},
        {Fixed2_14, kVector, {0, 0, 0}, {1, 128, 128}},
        {Split2_8, kPlain, {16320, 0, 0}, {76, 105.75, 191.75}},
        {Float, kPlain, {16320, 0, 0}, {76.25, 105.99, 192}},
        {Float, kVector, {16320, 0, 0}, {76.25, 83.99, 256}},
        {V210, kVector, {16320, 0, 0}, {76, 83.75, 255.75}},
        {V210, kVector, {16383, 16383, 0}, {226.75, 0, 149.25}},
    };
    for (const BlockCase& test : cases) {
        const Family family{test.type, false, test.plain};
        FormatterInfo_t info = family.Info(16, 16);
        info.chromaFormat = Chroma::Chroma422;
        info.blockLayout = BlockLayout::Rgb;
        info.rec601 = true;
        std::vector<uint16_t> blocks(768);
        // The step of 2 leaves the odd columns of each block at 0, which is black. Each channel
        // has two blocks, 128 places, in turn, and the order repeats for the lower half: places 0
        // and 384 are both red.
        for (int i = 0; i < 768; i += 2) blocks[i] = static_cast<uint16_t>(test.levels[i / 128 % 3]);
        const std::array<double, 3> pair = FirstPair(family, info, blocks);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(pair[i], test.codes[i], 0.02) << "case " << &test - cases;
    }
}

}  // namespace
}  // namespace conversion::rig
