// Line sizes, black levels and component-type conversions.
#include <gmock/gmock.h>

#include <numeric>

#include "conversion/raster/ComponentTypeConverter.h"
#include "conversion/raster/LineOperations.h"
#include "tests/conversion/raster/RasterRig.h"

namespace conversion::raster_test {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::ElementsAre;

TEST(RasterInfo, KnowsTheBytesOfALine) {
    // V210 lines are padded to whole groups of 48 pixels in 128 bytes: 1280 pixels need 27 groups,
    // which is 3456 bytes.
    EXPECT_EQ(GetBytesPerLine(1280, kV210), 3456u);
    EXPECT_EQ(GetBytesPerLine(720, kYuv10_6), 2880u);
    EXPECT_EQ(GetBytesPerLine(1920, kRgb8), 7680u);
    EXPECT_EQ(GetBytesPerLine(1920, {Rgb, Type::Byte, Bgr}), 5760u);
    // A component order that does not belong to the colour space gives 0, and so does an unknown
    // component type.
    EXPECT_EQ(GetBytesPerLine(1920, {Rgb, Type::Byte, YCbYCr}), 0u);
    EXPECT_EQ(GetBytesPerLine(1920, {YCbCr601, Type{3}, YCbYCr}), 0u);
}

TEST(RasterInfo, BuildsACustomRasterFromTheCodedSize) {
    host::Host host;
    // The three reads below build on one another: attributes missing, then present but zero, then
    // with a usable resolution.
    const auto cdf = host.NewDataFormat(true), udf = host.NewDataFormat(false);
    Set(*cdf, DFA_SignalStandard, Standard::Custom);
    Set(*cdf, DFA_CodedWidth, 1440);
    Set(*cdf, DFA_CodedHeight, 540);
    Set(*udf, DFA_FieldOrder, InterleavedField1Top);
    RasterFormatDescription format;
    EXPECT_EQ(ReadRasterInfo(*cdf, *udf, format), kCmParameterNotRegistered);

    // The fold sets each listed attribute to zero, because the first read failed on attributes
    // that were not registered at all.
    const auto setToZero = [](ICMUnknown& object, const auto&... attributes) { (Set(object, attributes, {}), ...); };
    setToZero(*cdf, DFA_FieldCount, DFA_RasterWidth, DFA_RasterHeight, DFA_FrameLayout, DFA_FirstActiveLine);
    setToZero(*udf, DFA_ColorSpace, DFA_ComponentType, DFA_ColorComponentOrder, DFA_SignalStandard, DFA_Resolution,
              DFA_RasterGeometry);
    EXPECT_EQ(ReadRasterInfo(*cdf, *udf, format), kCmUnknownRaster);
    Set(*udf, DFA_Resolution, Resolution::Half);
    ASSERT_EQ(ReadRasterInfo(*cdf, *udf, format), kCmOk);
    // Half size halves the coded 1440 x 540 to 720 x 270. The field count is 2 although
    // DFA_FieldCount is zero.
    EXPECT_EQ(format.raster,
              (RasterInfo_t{Standard::Custom, 2, 270, 720, Resolution::Half, InterleavedField1Top, false, 0, 0, 270}));
}

// A pattern that does not fit whole is left out: 3 pixels of kYuv8 get the 4 bytes of one pair,
// and 7 pixels of V210 the 16 bytes of one group of six.
TEST(LineOperations, PaintsWholePatternsOfBlack) {
    const std::tuple<PixelFormat, int, Bytes> cases[] = {
        {kYuv8, 3, {0x80, 0x10, 0x80, 0x10}},
        {kYuv10_6, 2, {0, 0x80, 0, 0x10, 0, 0x80, 0, 0x10}},
        {kV210, 7, {0, 2, 1, 0x20, 0x40, 0, 8, 4, 0, 2, 1, 0x20, 0x40, 0, 8, 4}},
        {kRgb8, 1, {0x10, 0x10, 0x10, 0xFF}},
        {kRgb2_14, 1, {0, 0x40, 0, 4, 0, 4, 0, 4}},
    };
    for (auto [pixels, width, expected] : cases) {
        Bytes lines(40, 7);
        ASSERT_EQ(FillBlackLines({lines.data(), 20, 20, 2}, width, pixels), kCmOk);
        // The 7s are the initial fill, so the comparison also proves that nothing follows the last
        // whole pattern. The second line is the one compared, which checks the step between lines
        // too.
        expected.resize(20, 7);
        EXPECT_EQ(Bytes(lines.begin() + 20, lines.end()), expected);
    }
}

TEST(LineOperations, CopiesTheStartOfLinesAndCanSwapPairs) {
    Bytes src = {1, 2, 3, 4, 5, 6}, dst(4);
    // Both runs have two lines, of 3 and of 2 bytes. Swapping puts the second line's 4, 5 first,
    // and the third byte of each source line is dropped.
    const LineRun wide(src.data(), 3, 3, 2), narrow(dst.data(), 2, 2, 2);
    EXPECT_EQ(CopyActiveLines(wide, narrow, CopyMode::SwapPairs), kCmOk);
    EXPECT_THAT(dst, ElementsAre(4, 5, 1, 2));
    // The reverse copy is refused, since the destination lines are longer than the source lines.
    EXPECT_EQ(CopyActiveLines(narrow, wide), kCmBadArguments);
}

struct Converted {
    CMResult result;
    Bytes bytes;
};

Converted Convert(Type from, Type to, const PixelFormat& raster, const Bytes& src, size_t dstBytes, bool toRgb = false,
                  Order order = Progressive) {
    ComponentTypeConverter converter;
    // The last value is the width: 128 pixels, or 256 samples of 4:2:2.
    converter.Setup({from, to, raster.colorSpace, raster.componentOrder, order, 128});
    // The fill makes bytes that a conversion leaves alone recognisable, on which
    // RefusesWithoutWriting relies.
    Bytes dst(dstBytes, 0xFF);
    // Braces evaluate from left to right, so `dst` is copied after Convert has filled it.
    return {converter.Convert(src, dst, toRgb), dst};
}

Bytes Words(std::initializer_list<int> words) {
    Bytes bytes;
    // Low byte first; -8192 becomes 0x00, 0xE0.
    for (int word : words) bytes.insert(bytes.end(), {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
    return bytes;
}

TEST(ComponentTypeConverter, EveryByteComesBackFromEveryWiderType) {
    Bytes line(256);
    std::iota(line.begin(), line.end(), 0);
    for (Type type : {Type::Word10_6, Type::Word16, Type::Fixed2_14, Type::V210}) {
        // Rotating by one place moves each value from a luma to a chroma position or back, so two
        // passes try all 256 codes in both roles.
        for (int shift = 0; shift < 2; ++shift, std::rotate(line.begin(), line.begin() + 1, line.end())) {
            const Converted wide =
                Convert(Type::Byte, type, kYuv8, line, GetBytesPerLine(128, {YCbCr709, type, CbYCrY}));
            EXPECT_EQ(Convert(type, Type::Byte, kYuv8, wide.bytes, line.size()).bytes, line) << CodeOf(type);
        }
    }
}

TEST(ComponentTypeConverter, GivesKnownValues) {
    using enum Type;
    // Luma maps 16..235 to 0..16384, and chroma is centred on 128: (16 - 128) / 224 * 16384 =
    // -8192.
    EXPECT_EQ(Convert(Byte, Fixed2_14, kYuv2_14, {16, 128, 235, 16}, 8).bytes, Words({0, 0, 16384, -8192}));
    // The extremes lie far outside the byte range and must clamp to 255 and 0 instead of wrapping.
    EXPECT_THAT(Convert(Fixed2_14, Byte, kYuv2_14, Words({0, 0, 32767, -32768}), 4).bytes,
                ElementsAre(16, 128, 255, 0));
    // Colour codes are multiplied by 64, so 235 gives 15040. The leading alpha is 0 in the source,
    // yet comes out as 16384.
    EXPECT_EQ(Convert(Byte, Fixed2_14, kRgb2_14, {0, 16, 128, 235}, 8).bytes, Words({16384, 1024, 8192, 15040}));
    EXPECT_EQ(Convert(Byte, Word10_6, kRgb8, {1, 2, 3, 0}, 8).bytes, Words({256, 512, 768, 65535}));
    // Each group of five bytes starts with one that holds the low bits of the next four samples;
    // going to bytes drops it.
    EXPECT_THAT(Convert(Split2_8, Byte, kYuv8, {0, 1, 2, 3, 4, 0, 5, 6, 7, 8}, 8, false, Field1ThenField2).bytes,
                ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
    // Rec. 601 red beside a brighter pixel of the same chroma.
    EXPECT_THAT(Convert(Byte, Byte, kRgb8, {90, 81, 240, 200}, 8, true).bytes,
                ElementsAre(15, 16, 235, 255, 134, 135, 255, 255));
    // 128 pixels end with one sample in the last word, whose other fields are cleared.
    const Bytes packed = Convert(Byte, V210, kV210, Bytes(256, 0x80), 384).bytes;
    // 256 samples at three to a word fill 85 words and leave one over, in the word at byte 340.
    // 0x80 becomes 512 in ten bits.
    EXPECT_EQ(Bytes(&packed[340], &packed[344]), Words({512, 0}));
}

TEST(ComponentTypeConverter, RefusesWithoutWriting) {
    using enum Type;
    const Bytes line(256);
    // Of the buffer sizes, 383 and 1023 are one byte short of what 128 pixels need. The 514 and
    // 129 are refused although they exceed the 512 and 128 bytes of converted samples.
    const std::pair<Converted, CMResult> cases[] = {
        {Convert(Byte, Word16, kYuv8, {}, 8), kCmBadArguments},
        {Convert(Byte, Float, kYuv8, line, 1024), kCmNotImplemented},
        {Convert(Word16, Byte, kRgb8, line, 128, true), kCmNotImplemented},
        {Convert(Byte, V210, kYuv2_14, line, 384), kCmUnsupportedComponentOrder},
        {Convert(Byte, Byte, kYuv8, line, 512, true), kCmUnsupportedComponentOrder},
        {Convert(Split2_8, Byte, kYuv8, line, 64, false, Order{3}), kCmUnsupportedFieldOrder},
        {Convert(Byte, V210, kYuv8, line, 383), kCmBufferTooSmall},
        {Convert(Byte, Word16, kYuv8, line, 514), kCmBufferTooSmall},
        {Convert(Word10_6, Byte, kYuv8, line, 129), kCmBufferTooSmall},
        {Convert(Split2_8, Byte, kYuv8, line, 206), kCmBufferTooSmall},
        {Convert(Byte, Word16, kRgb8, line, 1023, true), kCmBufferTooSmall},
    };
    for (const auto& [converted, expected] : cases) {
        EXPECT_EQ(converted.result, expected);
        // A refusal must come before the first write, so the fill from Convert has to be intact.
        EXPECT_THAT(converted.bytes, testing::Each(0xFF));
    }
}

}  // namespace
}  // namespace conversion::raster_test
