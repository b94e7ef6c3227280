// Where the lines of a coded picture lie in a standard-definition raster, in both directions.
#include <gmock/gmock.h>

#include "conversion/raster/ResizingTransmogrifier.h"
#include "tests/conversion/raster/RasterRig.h"

namespace conversion::raster_test {
namespace {

using CodecOperation_t::Decode, CodecOperation_t::Encode;
using enum Geometry;
using enum Standard;

// One field is the default, and then secondFirstLine has no use and stays 0. The raster's own
// width and height are not set here, so the standard and the first lines are what place the
// picture.
constexpr CompInfo_t SdFormat(Standard standard, uint32_t width, uint32_t height, uint32_t firstLine,
                              uint32_t fields = 1, uint32_t secondFirstLine = 0) {
    return {.compressionName = {},
            .familyName = "CF_AVCHD",
            .signalStandard = standard,
            .frameLayout = fields == 1 ? DF_FrameLayout_t::SingleField : DF_FrameLayout_t::TwoFields,
            .fieldCount = fields,
            .codedWidth = width,
            .codedHeight = height,
            .firstActiveLine = firstLine,
            .secondFieldFirstLine = secondFirstLine};
}

constexpr CompInfo_t k525 = SdFormat(Sd525, 352, 240, 23);
constexpr CompInfo_t k525Film = SdFormat(Sd525, 352, 240, 46);
constexpr CompInfo_t k625 = SdFormat(Sd625, 352, 288, 23);
constexpr CompInfo_t k625Film = SdFormat(Sd625, 352, 288, 45);

// Consecutive lines: black ones, or lines `first`, `first + step` and so on of a numbered picture, each `repeat` times.
struct Band {
    int count;
    int first = -1;
    int step = 1;
    int repeat = 1;
};
using Bands = std::vector<Band>;

std::vector<int> LevelsOf(const Bands& bands) {
    std::vector<int> levels;
    for (const Band& band : bands)
        for (int i = 0; i < band.count; ++i)
            levels.insert(levels.end(), band.repeat, band.first < 0 ? kBlack : LevelOfLine(band.first + i * band.step));
    return levels;
}

struct Shape {
    int regions;
    int lines;  // of each
};

// The picture as the codec sees it through the internal buffer.
struct CodecView {
    PixelFormat pixels;
    int width;
    Shape shape;
};

// The bands describe the host's lines here, numbered by the codec line that each one shows. Their
// total also gives the height of the raster, so it must divide evenly by hostRegions.
template <class Transmogrifier>
void CheckDecode(const CompInfo_t& format, const HostFormat& host, const CodecView& codec, int hostRegions,
                 const Bands& bands) {
    SCOPED_TRACE(testing::Message() << host << ", coded width " << format.codedWidth << ", first line "
                                    << format.firstActiveLine);
    const std::vector<int> expected = LevelsOf(bands);
    // The number behind the resolution serves as the divisor of the width.
    HostRaster raster(host.pixels, 720 / CodeOf(host.resolution), hostRegions, expected.size() / hostRegions);
    Rig<Transmogrifier> rig;
    ASSERT_EQ(rig.SetFormats(format, host, Decode), kCmOk);
    // This must come before the codec's lines are written, because it fills in the internal
    // buffer's description that ForEachCodecLine follows.
    ASSERT_NO_FATAL_FAILURE(rig.ToCodec(raster));
    int number = 0;
    rig.ForEachCodecLine(codec.shape.regions, codec.shape.lines, host.pixels.HasLowBitPlane(), [&](uint8_t* line) {
        GreyLine(codec.pixels, codec.width).Write(line, LevelOfLine(number++));
    });
    ASSERT_EQ(rig.FromCodec(), kCmOk);
    // The raster started out as kUntouched, so black lines have to be written as well; leaving
    // them alone fails.
    EXPECT_EQ(raster.Levels(), expected);
    EXPECT_TRUE(raster.HasOnlyLinesWritten());
}

// The bands describe the codec's lines here, numbered by the host line that each one came from.
// They say nothing about the host's height, so its shape is passed separately.
template <class Transmogrifier>
void CheckEncode(const CompInfo_t& format, const HostFormat& host, const CodecView& codec, Shape hostShape,
                 const Bands& bands) {
    SCOPED_TRACE(testing::Message() << host << ", coded width " << format.codedWidth << ", first line "
                                    << format.firstActiveLine);
    HostRaster raster(host.pixels, 720, hostShape.regions, hostShape.lines);
    raster.NumberLines();
    const std::vector<uint8_t> before = raster.Bytes();
    Rig<Transmogrifier> rig;
    ASSERT_EQ(rig.SetFormats(format, host, Encode), kCmOk);
    ASSERT_NO_FATAL_FAILURE(rig.ToCodec(raster));
    std::vector<int> levels;
    rig.ForEachCodecLine(codec.shape.regions, codec.shape.lines, codec.pixels.HasLowBitPlane(),
                         [&](uint8_t* line) { levels.push_back(GreyLine(codec.pixels, codec.width).Read(line)); });
    EXPECT_EQ(levels, LevelsOf(bands));
    // The host's picture must stay as it was even when the codec is shown black: for kOverBottom
    // the last 4 of 480 coded lines are black, and they can't be painted into the host's memory.
    EXPECT_TRUE(raster.Bytes() == before);
}

constexpr PixelFormat kResizedLayouts[] = {kYuv8, kSplit, kV210, kYuv2_14, kYuv10_6, kRgb8, kRgb2_14};

// The resizer shows the codec a single region of the coded size, however many regions the host
// has.
CodecView OneFieldOfBytes(const CompInfo_t& format, const PixelFormat& pixels) {
    return {pixels.WithBytes(), static_cast<int>(format.codedWidth), {1, static_cast<int>(format.codedHeight)}};
}

TEST(ResizingTransmogrifier, EncodesOneFieldOfEveryFieldOrderAndLayout) {
    const std::tuple<CompInfo_t, Order, Geometry, Shape, Bands> cases[] = {
        {k525, Field1ThenField2, Active, {2, 243}, {{240, 2}}},
        {k525, Field2ThenField1, WithBlanking, {2, 248}, {{240, 248 + 5 + 2}}},
        {k525Film, Field1ThenField2, Active, {2, 243}, {{218, 25}, {22}}},
        {k525, InterleavedField2Top, WithBlanking, {1, 496}, {{240, 10 + 4, 2}}},
        {k625, InterleavedField1Top, Active, {1, 576}, {{288, 0, 2}}},
        {k525, Progressive, Active, {1, 486}, {{18}, {222, 0, 2}}},
        {k525Film, Progressive, Active, {1, 486}, {{240, 4, 2}}},
        {k525Film, EvenThenOddLines, WithBlanking, {2, 248}, {{240, 5 + 2}}},
        {k525Film, OddThenEvenLines, Active, {2, 243}, {{240, 243 + 3}}},
        {k525, Field1Only, Active, {2, 243}, {{240, 243 + 2}}},
        {k625Film, OddLinesOnly, Active, {1, 288}, {{288, 0}}},
        {SdFormat(Sd525, 288, 240, 20), InterleavedField2Top, Active, {1, 486}, {{1}, {239, 1, 2}}},
        {SdFormat(Sd525, 720, 240, 23), Field2ThenField1, Active, {2, 243}, {{240, 243 + 2}}},
    };
    for (const auto& [format, order, geometry, shape, bands] : cases)
        for (const PixelFormat& pixels : kResizedLayouts)
            CheckEncode<CResizingTransmogrifier>(format, {format.signalStandard, order, pixels, geometry},
                                                 OneFieldOfBytes(format, pixels), shape, bands);
}

TEST(ResizingTransmogrifier, DecodesIntoBothFieldsOfEveryFieldOrderLayoutAndResolution) {
    using enum Resolution;
    const std::tuple<CompInfo_t, Order, Geometry, Resolution, int, Bands> cases[] = {
        {k525, Field1ThenField2, Active, Full, 2, {{2}, {240, 0}, {1}, {2}, {240, 0}, {1}}},
        {k525Film, Field2ThenField1, WithBlanking, Full, 2, {{5 + 25}, {218, 0}, {5 + 25}, {218, 0}}},
        {k525, InterleavedField2Top, WithBlanking, Full, 1, {{10 + 4}, {240, 0, 1, 2}, {2}}},
        {k625, InterleavedField1Top, Active, Full, 1, {{288, 0, 1, 2}}},
        {k525, Progressive, Active, Full, 1, {{222, 18, 1, 2}, {42}}},
        {k525Film, OddThenEvenLines, Active, Full, 2, {{3}, {240, 0}, {3}, {240, 0}}},
        {k525, Field2Only, Active, Full, 1, {{2}, {240, 0}, {1}}},
        {k625Film, EvenLinesOnly, WithBlanking, Full, 1, {{8}, {288, 0}}},
        {k625, Field1Only, Active, Half, 1, {{288, 0}}},
        {k525Film, EvenLinesOnly, WithBlanking, Half, 1, {{5 + 3}, {240, 0}}},
        {k525Film, OddLinesOnly, Active, Half, 1, {{2}, {240, 0}, {1}}},
        {k525, Field2Only, Active, Quarter, 1, {{120, 0, 2}}},
        {k625Film, OddLinesOnly, WithBlanking, Quarter, 1, {{8}, {144, 0, 2}}},
        {SdFormat(Sd525, 288, 248, 16), Field1Only, Active, Half, 1, {{243, 5}}},
        {SdFormat(Sd525, 720, 240, 23), Field1Only, Active, Half, 1, {{3}, {240, 0}}},
        {SdFormat(Sd525, 720, 240, 23), Field1Only, Active, Quarter, 1, {{118, 5, 2}, {2}}},
    };
    for (const auto& [format, order, geometry, resolution, regions, bands] : cases)
        for (const PixelFormat& pixels : kResizedLayouts)
            CheckDecode<CResizingTransmogrifier>(format, {format.signalStandard, order, pixels, geometry, resolution},
                                                 OneFieldOfBytes(format, pixels), regions, bands);
}

TEST(ResizingTransmogrifier, TurnsTheYCbCrOfTheJfifFamilyIntoRgb) {
    // The codec's view is YCbCr although the host asks for RGB. A grey of luma 20 must come out as
    // 20 in all three colours; stretching 16 to 235 over the full range would make it 5.
    CompInfo_t format = k625;
    format.familyName = "JFIF";
    for (const PixelFormat& pixels : {kRgb8, kRgb2_14})
        CheckDecode<CResizingTransmogrifier>(format, {Sd625, Field1Only, pixels, WithBlanking},
                                             OneFieldOfBytes(format, kYuv8), 1, {{8}, {288, 0}});
}

TEST(ResizingTransmogrifier, ShowsBlackUntilAPictureHasBeenDecoded) {
    HostRaster raster(kV210, 720, 1, 576);
    Rig<CResizingTransmogrifier> rig;
    ASSERT_EQ(rig.SetFormats(k625, {Sd625, InterleavedField1Top, kV210}, Decode), kCmOk);
    rig.ToCodec(raster);
    // No coded line was written since ToCodec, so the black must come from the transmogrifier and
    // not from a picture.
    ASSERT_EQ(rig.FromCodec(), kCmOk);
    EXPECT_THAT(raster.Levels(), testing::Each(kBlack));
}

TEST(ResizingTransmogrifier, HandsARasterOfTheCodedSizeOn) {
    // With the coded geometry the codec sees the host's own V210 lines one for one, neither
    // reduced to bytes nor thinned out, even for a progressive order.
    CheckEncode<CResizingTransmogrifier>(SdFormat(Sd525, 720, 240, 23), {Sd525, Progressive, kV210, Coded},
                                         {kV210, 720, {1, 240}}, {1, 240}, {{240, 0}});
    // A quarter of 352 by 240 is 88 by 60, at two bytes per pixel.
    HostRaster quarter(kYuv8, 88, 1, 60);
    Rig<CResizingTransmogrifier> rig;
    ASSERT_EQ(rig.SetFormats(k525, {Sd525, Field1Only, kYuv8, Coded, Resolution::Quarter}, Decode), kCmOk);
    rig.ToCodec(quarter);
    // A pitch of 0 asks for lines without padding, so the internal buffer must report 88 * 2 = 176
    // and not the raster's padded pitch.
    Set(*rig.buffer, BDA_LinePitch, 0);
    ASSERT_EQ(rig.ToCodec(), kCmOk);
    EXPECT_EQ(GetOr(*rig.internal, BDA_LinePitch), 176u);
}

TEST(ResizingTransmogrifier, RefusesWhatItCannotAdapt) {
    // Each host format has one feature that can't be served, and the expected code names it. Half
    // resolution depends on the rest: Field1Only is refused here for encoding but accepted above
    // for decoding, and Progressive and EvenLinesOnly fail with different codes.
    const std::tuple<HostFormat, CodecOperation_t, CMResult> cases[] = {
        {{Sd625, Progressive}, Decode, kCmSignalStandardMismatch},
        {{Sd525, Progressive, kYuv8, Geometry{3}}, Decode, kCmUnsupportedGeometry},
        {{Sd525, Progressive, kYuv8, Active, Resolution::Half}, Decode, kCmUnknownRaster},
        {{Sd525, EvenLinesOnly, kYuv8, Active, Resolution::Half}, Decode, kCmUnsupportedFieldOrder},
        {{Sd525, Field1Only, kYuv8, Active, Resolution::Half}, Encode, kCmUnsupportedResolution},
        {{Sd525, Progressive, kYuvFloat}, Decode, kCmUnsupportedComponentType},
        {{Sd525, Progressive, {Rgb, Type::Byte, Bgr}}, Encode, kCmUnsupportedComponentOrder},
        {{Sd525, Progressive, {Luma, Type::Byte, CbYCrY}}, Encode, kCmUnsupportedColorSpace},
    };
    for (const auto& [host, operation, expected] : cases) {
        Rig<CResizingTransmogrifier> rig;
        EXPECT_EQ(rig.SetFormats(k525, host, operation), expected) << host;
        // A refused format must leave nothing set up, so both transforms fail before they look at
        // the buffers, which have not been described either.
        EXPECT_EQ(rig.ToCodec(), kCmNoTransmogrifier);
        EXPECT_EQ(rig.FromCodec(), kCmNoTransmogrifier);
    }
}

TEST(ResizingTransmogrifier, TouchesNoBufferThatItHasRefused) {
    Rig<CResizingTransmogrifier> rig;
    ASSERT_EQ(rig.SetFormats(k525, {Sd525, Progressive}, Decode), kCmOk);
    // A buffer without any description is a bad argument; once it has an address but just one
    // byte, the size is what fails.
    EXPECT_EQ(rig.ToCodec(), kCmBadArguments);
    uint8_t byte = 0;
    host::Describe(*rig.buffer, &byte, 1);
    EXPECT_EQ(rig.ToCodec(), kCmBufferTooSmall);
    // Neither call to ToCodec succeeded, so there is no prepared picture to bring back.
    EXPECT_EQ(rig.FromCodec(), kCmBadArguments);
}

// Two fields of full-width lines: inside the raster, over its top, and over its bottom.
constexpr CompInfo_t kInside = SdFormat(Sd525, 720, 240, 23, 2, 286);
// The active lines begin at 21 and 283, as kInside shows with offsets 2 and 3. These fields
// therefore start 5 and 3 lines above them.
constexpr CompInfo_t kOverTop = SdFormat(Sd525, 720, 248, 16, 2, 280);
// Both fields start 5 lines into an active region of 243, so 5 + 240 runs 2 lines past its end.
// Interleaved, that makes the 4 lines that are missing at the bottom.
constexpr CompInfo_t kOverBottom = SdFormat(Sd525, 720, 240, 26, 2, 288);

TEST(LineMatchedTransmogrifier, MovesThePictureByItsFirstLinesInBothDirections) {
    struct Case {
        CompInfo_t format;
        Order order;
        Geometry geometry;
        Shape host, codec;
        Bands encoded, decoded;
    };
    // `encoded` lists the codec's lines by host number, and `decoded` the host's lines by codec
    // number. In the first case 7 + 240 leaves one black line in the first region, and the second
    // starts with 8, hence {1 + 8}. The two formats of 480 lines are coded as one frame but reach
    // the codec as two regions of 240.
    const Case cases[] = {
        {kInside,
         Field1ThenField2,
         WithBlanking,
         {2, 248},
         {2, 240},
         {{240, 7}, {240, 248 + 8}},
         {{7}, {240, 0}, {1 + 8}, {240, 240}}},
        {kInside,
         Field2ThenField1,
         Active,
         {2, 243},
         {2, 240},
         {{240, 3}, {240, 243 + 2}},
         {{3}, {240, 0}, {2}, {240, 240}, {1}}},
        {kInside, InterleavedField1Top, Active, {1, 486}, {1, 480}, {{480, 5}}, {{5}, {480, 0}, {1}}},
        {kOverBottom, InterleavedField1Top, Active, {1, 486}, {1, 480}, {{476, 10}, {4}}, {{10}, {476, 0}}},
        // Only the first field reaches above all of its extra lines, and so takes them.
        {kOverTop,
         Field1ThenField2,
         WithBlanking,
         {2, 248},
         {2, 248},
         {{248, 0}, {3}, {243, 248 + 5}, {2}},
         {{248, 0}, {5}, {243, 248 + 3}}},
        {SdFormat(Sd525, 720, 480, 45),
         EvenThenOddLines,
         Active,
         {2, 243},
         {2, 240},
         {{240, 2}, {240, 243 + 2}},
         {{2}, {240, 0}, {3}, {240, 240}, {1}}},
        {SdFormat(Sd525, 720, 480, 38),
         OddThenEvenLines,
         Active,
         {2, 243},
         {2, 240},
         {{2}, {238, 0}, {1}, {239, 243}},
         {{238, 2}, {5}, {239, 241}, {4}}},
    };
    for (const Case& test : cases) {
        for (const PixelFormat& pixels : {kYuv8, kSplit, kV210, kRgb2_14}) {
            const HostFormat host{Sd525, test.order, pixels, test.geometry};
            // The codec gets the host's own pixel format in both directions: this class moves
            // lines without converting samples.
            CheckEncode<CLMTransmogrifier>(test.format, host, {pixels, 720, test.codec}, test.host, test.encoded);
            CheckDecode<CLMTransmogrifier>(test.format, host, {pixels, 720, test.codec}, test.host.regions,
                                           test.decoded);
        }
    }
}

TEST(LineMatchedTransmogrifier, DecodesSingleFieldsAtEveryResolutionButEncodesNone) {
    using enum Resolution;
    const CompInfo_t frameInside = SdFormat(Sd525, 720, 480, 44), frameOverTop = SdFormat(Sd525, 720, 480, 36);
    const std::tuple<CompInfo_t, Order, Resolution, int, Bands> cases[] = {
        {kInside, Field2Only, Full, 240, {{3}, {240, 0}}},
        {frameInside, EvenLinesOnly, Full, 240, {{2}, {240, 0}, {1}}},
        {frameOverTop, OddLinesOnly, Full, 240, {{238, 2}, {5}}},
        {kInside, Field1Only, Half, 240, {{2}, {240, 0}, {1}}},
        {kOverTop, Field2Only, Half, 248, {{243, 3}}},
        {frameInside, EvenLinesOnly, Half, 240, {{1}, {240, 0}, {2}}},
        {frameOverTop, EvenLinesOnly, Half, 240, {{237, 3}, {6}}},
        {kInside, Field1Only, Quarter, 120, {{120, 0}}},
        {kOverTop, Field1Only, Quarter, 124, {{120, 3}}},
        {frameOverTop, OddLinesOnly, Quarter, 120, {{119, 1}, {1}}},
    };
    for (const auto& [format, order, resolution, codecLines, bands] : cases) {
        const HostFormat host{Sd525, order, kYuv8, Active, resolution};
        CheckDecode<CLMTransmogrifier>(format, host, {kYuv8, 720 / static_cast<int>(resolution), {1, codecLines}}, 1,
                                       bands);
        // Encoding is refused in each case, and the resolution is judged before the field order: a
        // single field at half size reports the resolution.
        EXPECT_EQ(Rig<CLMTransmogrifier>().SetFormats(format, host, Encode),
                  resolution == Full ? kCmUnsupportedFieldOrder : kCmUnsupportedResolution);
    }
}

TEST(LineMatchedTransmogrifier, LetsTheCodecWorkInTheHostsMemoryWhereThePictureFits) {
    HostRaster raster(kYuv8, 720, 1, 486);
    Rig<CLMTransmogrifier> rig;
    ASSERT_EQ(rig.SetFormats(kInside, {Sd525, InterleavedField1Top}, Encode), kCmOk);
    rig.ToCodec(raster);
    EXPECT_EQ(GetOr(*rig.internal, BDA_Data), raster.Data() + 5 * raster.Pitch());
}

}  // namespace
}  // namespace conversion::raster_test
