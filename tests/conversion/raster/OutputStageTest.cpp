// High-definition decoding: the pass-through transmogrifier and the output stage must agree on every raster.
#include "common/ErrorCodes.h"
#include "conversion/raster/OutputFormatterStage.h"
#include "tests/conversion/raster/RasterRig.h"

namespace conversion::raster_test {
namespace {

// Heights are per field: with two fields 1080 becomes 540. `fields` is a divisor and must not be
// zero.
constexpr CompInfo_t HdFormat(Standard standard, uint32_t fields, uint32_t codedWidth, uint32_t codedHeight) {
    const bool is720 = standard == Standard::Hd720Progressive;
    return {.compressionName = {},
            .familyName = "AVCHD",
            .signalStandard = standard,
            .fieldCount = fields,
            .rasterWidth = is720 ? 1280u : 1920u,
            .rasterHeight = (is720 ? 720 : 1080) / fields,
            .codedWidth = codedWidth,
            .codedHeight = codedHeight};
}

constexpr CompInfo_t k1080i = HdFormat(Standard::Hd1080Interlaced, 2, 1440, 540);
// The proxies hold one field, even under the interlaced standard, so their raster height is that
// of the whole frame.
constexpr CompInfo_t k1080iProxy = HdFormat(Standard::Hd1080Interlaced, 1, 480, 270);
constexpr CompInfo_t k1080pProxy = HdFormat(Standard::Hd1080Progressive, 1, 480, 270);
constexpr CompInfo_t k720pProxy = HdFormat(Standard::Hd720Progressive, 1, 320, 180);

// Stored line i of region r shows picture line `first[r] + i * step`.
struct Case {
    CompInfo_t format;
    Order order;
    Geometry geometry;
    std::vector<int> first;
    int step;
    Resolution resolution = Resolution::Full;
};

// Every luma line gets a level of its own, goes through the stage into the raster that the
// transmogrifier describes, and is read back as a level. A line that is lost, doubled or misplaced
// therefore shows up in the comparison.
void CheckDecode(const Case& test, const PixelFormat& pixels) {
    const HostFormat host{test.format.signalStandard, test.order, pixels, test.geometry, test.resolution};
    SCOPED_TRACE(host);
    const bool coded = test.geometry == Geometry::Coded;
    const int width = coded ? test.format.codedWidth : test.format.rasterWidth;
    const int lines = coded ? test.format.CodedFrameLines() : test.format.RasterFrameLines();
    // The 32 spare bytes make the stride differ from the width, so a stage that mixed them up
    // would read shifted levels.
    const int stride = width + 32;
    std::vector<uint8_t> luma;
    // The last line has no padding, so the stage may not count on a full stride after it.
    for (int line = 0; line < lines; ++line)
        luma.insert(luma.end(), line + 1 < lines ? stride : width, LevelOfLine(line));
    // Neutral chroma keeps a level recognisable after conversion to RGB, and being constant it
    // makes the place of each read irrelevant.
    const std::vector<uint8_t> chroma(width / 2 * lines / 2, 128);

    // The code of a resolution serves as divisor of the width, while the step thins out the lines
    // of each region.
    HostRaster raster(pixels, width / CodeOf(test.resolution), test.first.size(), lines / test.step);
    Rig<CTransmogrifier> rig;
    ASSERT_EQ(rig.SetFormats(test.format, host, CodecOperation_t::Decode), kCmOk);
    // A fatal failure inside the helper ends the helper alone; the macro makes this function stop
    // as well, before it uses a target that was never set.
    ASSERT_NO_FATAL_FAILURE(rig.ToCodec(raster));
    // The address, pitch and field gap are read after ToCodec, which is the call that publishes
    // them on the internal buffer.
    const OutputRaster target{static_cast<uint8_t*>(GetOr(*rig.internal, BDA_Data)),
                              GetOr(*rig.internal, BDA_LinePitch), GetOr(*rig.internal, BDA_FieldGap)};

    // Declared before the stage, so that it outlives the stage that holds a pointer to it.
    const FormatterFactory factory;
    COutputFormatterStage stage(&factory);
    ASSERT_EQ(stage.SetupOutputFormatter(host.Params(), test.format), kSuccessful);
    ASSERT_EQ(stage.FormatOutputFrame({luma.data(), chroma.data(), chroma.data(), static_cast<uint32_t>(lines), stride},
                                      target, false),
              kSuccessful);
    // The stage has to be finished by now, because this hands the raster back to the host side.
    ASSERT_EQ(rig.FromCodec(), kCmOk);

    // With {0, 1} and step 2 on 1080 lines, this lists 0, 2 .. 1078 and then 1, 3 .. 1079.
    std::vector<int> expected;
    for (int first : test.first)
        for (int i = 0; i < lines / test.step; ++i) expected.push_back(LevelOfLine(first + i * test.step));
    EXPECT_EQ(raster.Levels(), expected);
    EXPECT_TRUE(raster.HasOnlyLinesWritten());
}

TEST(OutputStage, WritesEveryLineOfEveryFieldOrderAndLayoutAndNothingElse) {
    using enum Geometry;
    const Case cases[] = {
        {k1080i, InterleavedField1Top, Active, {0}, 1},
        {k1080i, Field1ThenField2, Coded, {0, 1}, 2},
        {k1080i, Field2Only, Coded, {1}, 2},
        {k1080iProxy, Field2ThenField1, Coded, {1, 0}, 2},
        {k1080pProxy, Progressive, Coded, {0}, 1},
        {k1080pProxy, EvenThenOddLines, Coded, {0, 1}, 2},
        {k720pProxy, OddThenEvenLines, Active, {1, 0}, 2},
        // A proxy is one field of its raster, so at the coded size a single field is all of it.
        {k1080iProxy, Field1Only, Coded, {0}, 1},
        {k720pProxy, OddLinesOnly, Coded, {0}, 1},
        {k1080iProxy, Field1Only, Active, {0}, 2},
        {k720pProxy, EvenLinesOnly, Active, {0}, 2},
        {k720pProxy, OddLinesOnly, Active, {1}, 2},
    };
    // Twelve cases with eight pixel formats make 96 decodes, each with a fresh rig and stage.
    for (const Case& test : cases)
        for (const PixelFormat& pixels : {kYuv8, kSplit, kV210, kYuv2_14, kYuv10_6, kYuvFloat, kRgb8, kRgb16})
            CheckDecode(test, pixels);
}

TEST(OutputStage, MakesReducedPicturesFromOneField) {
    // The step is in picture lines, and one field already skips every other line: half size keeps
    // the whole field, and quarter size every second line of it, such as 0, 4, 8.
    for (auto [resolution, step] : {std::pair{Resolution::Half, 2}, {Resolution::Quarter, 4}}) {
        for (Geometry geometry : {Geometry::Active, Geometry::Coded}) {
            CheckDecode({k1080i, Field1Only, geometry, {0}, step, resolution}, kYuv8);
            CheckDecode({k1080iProxy, Field2Only, geometry, {1}, step, resolution}, kYuv8);
            CheckDecode({k720pProxy, EvenLinesOnly, geometry, {1}, step, resolution}, kYuv8);
            CheckDecode({k1080pProxy, OddLinesOnly, geometry, {0}, step, resolution}, kYuv8);
        }
    }
}

TEST(OutputStage, RefusesWhatItCannotWrite) {
    const auto result = [](HostFormat host, uint32_t lines = 180, Type codecType = Type::Byte) {
        CompInfo_t format = k720pProxy;
        format.componentType = codecType;
        const FormatterFactory factory;
        COutputFormatterStage stage(&factory);
        // Every plane and the target are this one byte, so a refusal has to come before any pixel
        // is read or written.
        uint8_t byte = 0;
        const int setup = stage.SetupOutputFormatter(host.Params(), format);
        // A setup error is returned as it stands; the frame is tried only after a setup that gave
        // 0.
        return setup ? setup : stage.FormatOutputFrame({&byte, &byte, &byte, lines}, {&byte}, false);
    };
    constexpr Standard k720 = Standard::Hd720Progressive;
    EXPECT_EQ(result({k720, Progressive, kYuv8, Geometry::WithBlanking}), -8);
    // The frame must have the 180 coded lines of the format; one fewer is refused.
    EXPECT_EQ(result({k720, Progressive}, 179), -8);
    EXPECT_EQ(result({k720, Progressive}, 180, Type{3}), -6);
    EXPECT_EQ(result({k720, Order{3}}), -3);
    EXPECT_EQ(result({k720, Progressive, {Rgb, Type::V210, Bgra}}), -2);
    EXPECT_EQ(result({k720, Progressive, kYuv8, Geometry::Active, Resolution::Half}), -2);
    // A single field does come in half size, but not in these pixel formats; the line above fails
    // for want of a single field.
    for (const PixelFormat& pixels : {kV210, kSplit, kRgb8})
        EXPECT_EQ(result({k720, EvenLinesOnly, pixels, Geometry::Active, Resolution::Half}), -2);
    // Zero lines are no error, and the one-byte buffers suffice because there is nothing to
    // convert.
    EXPECT_EQ(result({k720, Progressive}, 0), kSuccessful);
}

// A picture of two lines has one chroma row, which its second field shares with the first: nothing below it counts.
TEST(OutputStage, ATwoLinePictureReadsOnlyItsOwnChromaRow) {
    constexpr int kWidth = 1440;
    for (const bool rgb : {true, false}) {
        const HostFormat host{Standard::Hd1080Interlaced, Order::InterleavedField1Top, rgb ? kRgb8 : kYuv8,
                              Geometry::Coded};
        const FormatterFactory factory;
        COutputFormatterStage stage(&factory);
        ASSERT_EQ(stage.SetupOutputFormatter(host.Params(), k1080i), kSuccessful);
        const auto decode = [&](uint8_t below) {
            const std::vector<uint8_t> luma(2 * kWidth, 100);
            // Each plane has two rows of 720 samples. The first is the picture's own, filled
            // below, and the second holds `below`, so any use of it makes the two decodes differ.
            std::vector<uint8_t> cb(kWidth, below), cr(kWidth, below);
            std::fill_n(cb.begin(), kWidth / 2, 90);
            std::fill_n(cr.begin(), kWidth / 2, 170);
            std::vector<uint8_t> raster(2 * kWidth * 4);
            // EXPECT is needed here, since ASSERT cannot be used in a lambda that returns a value.
            EXPECT_EQ(stage.FormatOutputFrame({luma.data(), cb.data(), cr.data(), 2},
                                              {raster.data(), static_cast<uint32_t>(raster.size() / 2), 0}, false),
                      kSuccessful);
            return raster;
        };
        EXPECT_TRUE(decode(0) == decode(255)) << (rgb ? "RGB" : "YCbCr");
    }
}

TEST(PassThroughTransmogrifier, RefusesRastersThatTheCodecWouldOverrun) {
    using CodecOperation_t::Decode, CodecOperation_t::Encode;
    using enum Standard;
    // Geometry decides several of these: a 720-line host on a 1080-line codec is a mismatch at the
    // active size but accepted at the coded size, and a proxy encodes from a single field at the
    // coded size alone.
    const std::tuple<CompInfo_t, HostFormat, CodecOperation_t, CMResult> cases[] = {
        {k1080i, {Hd1080Interlaced, InterleavedField2Top}, Decode, kCmUnknownRaster},
        {k1080i, {Hd720Progressive, Progressive}, Decode, kCmSignalStandardMismatch},
        {k1080i, {Hd720Progressive, Progressive, kYuv8, Geometry::Coded}, Decode, kCmOk},
        {k1080i, {Hd1080Progressive, Progressive}, Encode, kCmOk},
        {k1080i, {Hd1080Interlaced, Field1Only, kYuv8, Geometry::Coded}, Encode, kCmUnsupportedFieldOrder},
        {k1080iProxy, {Hd1080Interlaced, Field1Only}, Encode, kCmUnsupportedFieldOrder},
        {k1080iProxy, {Hd1080Interlaced, Field1Only, kYuv8, Geometry::Coded}, Encode, kCmOk},
        {k1080iProxy,
         {Hd1080Interlaced, Field1Only, kYuv8, Geometry::Coded, Resolution::Half},
         Encode,
         kCmUnsupportedResolution},
    };
    // Each case has its own rig, so no formats carry over from the one before.
    for (const auto& [format, host, operation, expected] : cases)
        EXPECT_EQ(Rig<CTransmogrifier>().SetFormats(format, host, operation), expected) << host;
}

TEST(PassThroughTransmogrifier, FillsInThePitchAndDescribesNoPictureWithoutFormats) {
    Rig<CTransmogrifier> rig;
    uint8_t byte = 0;
    // One byte is enough, because ToCodec passes the address on without touching the pixels.
    Set(*rig.buffer, BDA_Data, &byte);
    Set(*rig.buffer, BDA_PassThroughFlag, _tqsBool::True);
    ASSERT_EQ(
        rig.SetFormats(k1080i, {Standard::Hd1080Progressive, EvenLinesOnly, kYuv8, Geometry::Coded, Resolution::Half},
                       CodecOperation_t::Decode),
        kCmOk);
    ASSERT_EQ(rig.ToCodec(), kCmOk);
    // The host gave no pitch, so it is derived: half of 1440 pixels at two bytes each is 1440
    // bytes. A given pitch of 1439 is then one byte too few.
    EXPECT_EQ(GetOr(*rig.internal, BDA_LinePitch), 1440u);
    EXPECT_EQ(GetOr(*rig.internal, BDA_Data), &byte);
    Set(*rig.buffer, BDA_LinePitch, 1439);
    EXPECT_EQ(rig.ToCodec(), kCmBufferTooSmall);

    ASSERT_NE(rig.SetFormats(k1080i, {Standard::Hd720Progressive, Progressive}, CodecOperation_t::Decode), kCmOk);
    // After refused formats the call still succeeds, even with the short pitch in place, but hands
    // on a null address. The pass-through flag is copied all the same.
    ASSERT_EQ(rig.ToCodec(), kCmOk);
    EXPECT_EQ(GetOr(*rig.internal, BDA_Data), nullptr);
    EXPECT_EQ(GetOr(*rig.internal, BDA_PassThroughFlag), _tqsBool::True);
}

}  // namespace
}  // namespace conversion::raster_test
