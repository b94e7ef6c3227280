// Which sample goes where on the line paths, for every class.
#include <algorithm>
#include <array>
#include <cstring>

#include "tests/conversion/formatter/FormatterRig.h"

namespace conversion::rig {
namespace {

// Checks that samples keep their places when a raster is read into planes and when planes are
// written to a raster. ExpectInput and ExpectOutput send a pattern through a formatter and compare
// the outcome with the same pattern rearranged by row rules worked out here, in ExpectedPlanes and
// FrameChroma. Other tests call FormatLines or FormatBothFields themselves, for single fields,
// strips, reduced sizes, unusual pitches and guarded planes. The tests share constants and helpers
// but no state: rasters, planes and formatters are made afresh within them.
constexpr int kOddPadding = 13;
// Goes into fieldOffset, while kOddPadding is handed to Raster. Neither is a multiple of 2, 4 or
// 16, so an offset rounded to a word or a vector would put samples in the wrong place and show.
constexpr int kFieldGap = 37;

// The YCbCr layouts hold every code; the RGB classes each round their own way.
double Tolerance(const Family& family) { return family.rgb ? 1.5 : 0.01; }

// `rows(row)` names the two rows of `source` whose mean is wanted.
using RowPair = std::array<int, 2>;
// Row r of the result is the mean of the two rows that rows(r) names, and naming one row twice
// copies it. With a columnStep of 4, a width of 136 becomes 34 columns, taken at 0, 4, 8 and so
// on. Nothing here clamps a row, so the caller has to name rows that exist.
Plane Rearranged(const Plane& source, int count, const std::function<RowPair(int)>& rows, int columnStep = 1) {
    return {source.width / columnStep, count, [&](int x, int row) {
                return (source.At(x * columnStep, rows(row)[0]) + source.At(x * columnStep, rows(row)[1])) / 2;
            }};
}

// Cb and Cr share one row rule, and columnStep applies to the chroma columns as well as to the
// luma ones, so a reduced picture keeps its proportions.
Picture Rearranged(const Picture& source, int lines, const std::function<int(int)>& lumaRow, int chromaCount,
                   const std::function<RowPair(int)>& chromaRows, int columnStep = 1) {
    return {Rearranged(
                source.y, lines,
                [&](int row) {
                    // Luma is not averaged: a row paired with itself has itself as its mean.
                    return RowPair{lumaRow(row), lumaRow(row)};
                },
                columnStep),
            Rearranged(source.cb, chromaCount, chromaRows, columnStep),
            Rearranged(source.cr, chromaCount, chromaRows, columnStep)};
}

// Keeps each luma row where it is, for expectations in which only the chroma rows move.
int Same(int row) { return row; }

// The index counts values of T, not bytes: index 2 of int16_t starts at byte 4. Copying the bytes
// works at any alignment, where a cast of the pointer would not.
template <typename T>
T Fetch(const uint8_t* bytes, int index) {
    T value;
    std::memcpy(&value, bytes + index * sizeof value, sizeof value);
    return value;
}

// Decides in ExpectedPlanes whether a chroma row averages two neighbouring lines or two lines of
// the same field.
bool IsProgressiveCode(Structure structure) { return CodeOf(structure) >= 64; }

struct Size {
    int width, lines;
};

// Gives the planes that reading a raster filled with this picture should yield. Two chroma rows
// become one, so 12 lines give 12 luma and 6 chroma rows. Half-height planes take every second
// luma line and half the chroma rows again, which leaves 6 and 3.
Picture ExpectedPlanes(const Picture& picture, const FormatterInfo_t& info) {
    // In 4:2:2 every line keeps its own chroma. halfHeightPlanes is not looked at here, so callers
    // must have it off.
    if (info.chromaFormat == Chroma::Chroma422) return picture;
    const int step = info.halfHeightPlanes ? 2 : 1;
    return Rearranged(
        picture, info.lines / step, [&](int row) { return row * step; }, info.lines / step / 2,
        [&](int planeRow) {
            // The row that this would be in planes of full height. Half-height planes keep rows 0,
            // 2, 4 of those.
            const int row = planeRow * step;
            const int first = row / 2 * 4 + row % 2;
            const bool hasFieldPartner = first / 4 * 4 + 4 <= info.lines;
            return IsProgressiveCode(info.pictureStructure) || !hasFieldPartner ? RowPair{2 * row, 2 * row + 1}
                                                                                : RowPair{first, first + 2};
        });
}

// Puts a pattern on a raster, reads it back through the family's input formatter and compares the
// planes with ExpectedPlanes. A combination that is left out returns early and so passes
// unchecked.
void ExpectInput(const Family& family, const FormatterInfo_t& info) {
    // The plain 10Bit_2_8 class knows three structures only.
    if (family.plain && family.type == Type::Split2_8 && (CodeOf(info.pictureStructure) & (1 | 4 | 8)) == 0) return;
    // The pattern has a chroma row for every line, because bringing chroma down to 4:2:0 is part
    // of what the formatter is tested for.
    const Picture picture = Pattern(family, info.width, info.lines, info.lines);
    Raster raster(family, info, kOddPadding);
    raster.Put(picture);
    EXPECT_TRUE(Near(ReadPicture(family, info, raster), ExpectedPlanes(picture, info), Tolerance(family)))
        << family << ", structure " << CodeOf(info.pictureStructure) << ", " << info.width << " x " << info.lines
        << ", chroma " << CodeOf(info.chromaFormat) << ", half height " << info.halfHeightPlanes;
}

TEST(FormatterLines, InputTakesEveryLineFromItsPlaceAndPairsTheChroma) {
    for (const Family& family : AllFamilies()) {
        for (const Structure structure : kBothFieldStructures) {
            // Twelve lines make whole groups of four, while ten leave two lines over and reach the
            // fallback to neighbouring lines. A width of 2 is a single pair of pixels with one
            // chroma sample.
            for (const Size size : {Size{82, 12}, Size{2, 10}}) {
                FormatterInfo_t info = family.Info(size.width, size.lines);
                info.pictureStructure = structure;
                info.fieldOffset = kFieldGap;
                // The narrow size keeps the component order that family.Info gave, so both that
                // order and this one are run.
                if (size.width > 2) info.componentOrder = family.rgb ? Order::Argb : Order::CbYCrY;
                // Ends on false, which the 4:2:2 rounds below rely on: ExpectedPlanes returns the
                // full picture for them.
                for (const bool halfHeight : {true, false}) {
                    info.halfHeightPlanes = halfHeight;
                    ExpectInput(family, info);
                }
                info.chromaFormat = Chroma::Chroma422;
                for (const SampleSize sampleSize : {SampleSize::Byte, SampleSize::Word}) {
                    info.sampleSize = sampleSize;
                    ExpectInput(family, info);
                }
            }
        }
        // Default settings at larger sizes. The height of 270 is not a multiple of four, and the
        // width of 3878 runs 38 pixels past 3840.
        for (const Size size : {Size{480, 270}, Size{2 * 1920 + 38, 4}})
            ExpectInput(family, family.Info(size.width, size.lines));
    }
}

// The raster holds 16 lines but is read as a picture of 8. With frameLayout off, each line read is
// expected two raster lines below the one before: 0, 2, 4 and so on to 14.
TEST(FormatterLines, InputWithoutFrameLayoutReadsOneFieldOfAFrame) {
    for (const Family& family : AllFamilies()) {
        const Picture frame = Pattern(family, 18, 16, 16);
        Raster raster(family, family.Info(18, 16));
        raster.Put(frame);
        FormatterInfo_t info = family.Info(18, 8);
        // With 4:2:2 each line read brings its own chroma row, so the expected chroma rows are
        // plain copies of 0, 2, 4 and not means.
        info.chromaFormat = Chroma::Chroma422;
        info.frameLayout = false;
        const Picture field = Rearranged(
            frame, 8, [](int row) { return 2 * row; }, 8,
            [](int row) {
                return RowPair{2 * row, 2 * row};
            });
        EXPECT_TRUE(Near(ReadPicture(family, info, raster), field, Tolerance(family))) << family;
    }
}

// The plain 10Bit_2_8 class fills planes of words of the picture's own size, and reads its raster from the raster
// pointer alone whenever the picture is laid out as a frame.
TEST(FormatterLines, ThePlain2_8InputKeepsToItsRasterAndToPlanesOfThePicturesSize) {
    const Family family{Type::Split2_8, false, true};
    FormatterInfo_t info = family.Info(18, 6);
    info.chromaFormat = Chroma::Chroma422;
    info.sampleSize = SampleSize::Word;
    info.padLines = 4;
    const Picture picture = Pattern(family, 18, 6, 6);
    Raster raster(family, info);
    raster.Put(picture);
    Raster elsewhere(family, info);
    // Flat content that differs from the pattern: if the formatter read the raster named in
    // call.planes, the comparisons below would meet the flat values.
    elsewhere.Put(Flat(18, 6, 6, 100, 100, 100));
    info.linePitch = raster.Pitch();
    const auto input = family.Input(info);

    // Two bytes for each word, and as many chroma samples as luma ones: 432 bytes for 18 x 6. The
    // four padLines get no room, since the planes are to have the picture's own size.
    std::vector<uint8_t> planes(2 * 2 * 18 * 6);
    InputPictureInfo_t call;
    call.unsignedSamples = true;
    // Names the other raster on purpose, while raster.Start() below names the one whose samples
    // are expected.
    call.planes = {elsewhere.LowBits(0), elsewhere.Line(0)};
    ASSERT_EQ(input->FormatLines(raster.Start(), planes.data(), 0, 6, call), kFormatOk);
    const auto word = [&](int index) { return Fetch<int16_t>(planes.data(), index); };
    // The last sample of each plane is looked at, since it depends on the plane's start and on its
    // row length. Luma fills words 0 to 107, so this is word 107.
    EXPECT_EQ(word(5 * 18 + 17), picture.y.At(17, 5));
    // Cb starts at word 108 with rows of 9, which puts its last sample at word 161.
    EXPECT_EQ(word(6 * 18 + 5 * 9 + 8), picture.cb.At(8, 5));
    // Cr starts 54 words after Cb, at 162, and its last sample is word 215, the final one of the
    // buffer.
    EXPECT_EQ(word(6 * 18 + 6 * 9 + 5 * 9 + 8), picture.cr.At(8, 5));

    // The same formatter is set up again without the frame layout. A null raster pointer must then
    // be refused, although call.planes still names a valid raster.
    info.frameLayout = false;
    input->SetInputFormatterInfo(info);
    EXPECT_EQ(input->FormatLines(nullptr, planes.data(), 0, 6, call), kFormatNullPointer);
}

// The rows of a frame's 4:2:0 chroma that serve one of its lines.
RowPair FrameChroma(int line, int rows, bool progressive) {
    if (progressive) return {line / 2, std::min((line + 1) / 2, rows - 1)};
    const int field = line % 2;
    // Holds a row between the first and the last row of its own field, so that clamping does not
    // slip into the other field. Of 7 rows, the even field ends at row 6 and the odd one at row 5.
    const auto inField = [&](int row) { return std::clamp(row, field, rows - 1 - (rows - 1 - field) % 2); };
    const int sited = line / 4 * 2 + field;  // on lines 4m and 4m + 3
    const int neighbour = line % 4 == 2 ? sited + 2 : line % 4 == 1 ? sited - 2 : sited;
    return {inField(sited), inField(neighbour)};
}

// Writes a pattern through the family's output formatter, then checks both the picture that
// arrives and the bytes around it.
void ExpectOutput(const Family& family, const FormatterInfo_t& info, Planes kind, bool progressive = false) {
    // From interleaved chroma, most RGB classes end with the last whole group of 16 pixels.
    if (kind == Planes::InterleavedChroma && family.rgb && info.width % 16 != 0) return;
    const bool is420 = info.chromaFormat == Chroma::Chroma420;
    // In 4:2:0 there is one chroma row for two lines, and the formatter has to spread them over
    // all the lines.
    const Picture picture = Pattern(family, info.width, info.lines, is420 ? info.lines / 2 : info.lines);
    Raster raster(family, info, kOddPadding);
    // Takes the same picture as the raster but is set up with 0x5A, so that the last check can
    // compare the two for bytes written outside the picture.
    Raster twin(family, info, kOddPadding, 0x5A);
    SCOPED_TRACE(testing::Message() << family << " from " << kind << ", structure " << CodeOf(info.pictureStructure)
                                    << ", " << info.width << " x " << info.lines << ", chroma "
                                    << CodeOf(info.chromaFormat));
    for (Raster* target : {&raster, &twin}) WritePicture(family, info, picture, kind, *target, progressive);

    const auto chroma = [&](int line) {
        // Planes of words are expected to be paired by field even when progressive chroma is asked
        // for.
        return FrameChroma(line, picture.cb.rows, progressive && kind != Planes::Words);
    };
    // The raster is read back with chroma for every line, so a 4:2:0 picture is first spread by
    // FrameChroma, while a 4:2:2 one is compared as it stands.
    EXPECT_TRUE(Near(raster.Get(), is420 ? Rearranged(picture, info.lines, Same, info.lines, chroma) : picture,
                     Tolerance(family)));
    EXPECT_TRUE(raster.HoldsOnlyThePictureOf(twin));
}

constexpr Planes kAllPlanes[] = {Planes::Bytes, Planes::Words, Planes::InterleavedChroma};

TEST(FormatterLines, OutputPutsEveryLineInItsPlaceAndWritesNothingElse) {
    for (const Family& family : AllFamilies()) {
        for (const Planes kind : kAllPlanes) {
            // 80 is a multiple of 16, so the RGB classes run from interleaved chroma too; with 50
            // they skip it. Fourteen lines have seven chroma rows in 4:2:0, so the two fields end
            // on different rows, 6 and 5.
            for (const Size size : {Size{80, 12}, Size{50, 14}}) {
                FormatterInfo_t info = family.Info(size.width, size.lines);
                info.fieldOffset = kFieldGap;
                if (size.width == 80) info.componentOrder = family.rgb ? Order::Argb : Order::CbYCrY;
                ExpectOutput(family, info, kind, true);
                ExpectOutput(family, info, kind);
                // The stored order with the even lines first is left to separate tests further
                // down, where single fields are written.
                info.pictureStructure = Structure::Field2ThenField1;
                ExpectOutput(family, info, kind);

                info.chromaFormat = Chroma::Chroma422;
                for (const Structure structure : kBothFieldStructures) {
                    info.pictureStructure = structure;
                    // Only 10-bit planes are placed by the structure.
                    if (kind == Planes::Words || structure == Structure::Progressive) ExpectOutput(family, info, kind);
                }
            }
        }
        // A larger size once for each family. Its 270 lines end in the middle of a group of four.
        ExpectOutput(family, family.Info(480, 270), Planes::Bytes);
    }
}

TEST(FormatterLines, PitchZeroIsTheLayoutsOwn) {
    for (const Family& family : AllFamilies()) {
        FormatterInfo_t info = family.Info(64, 4);
        info.chromaFormat = Chroma::Chroma422;
        const Picture picture = Pattern(family, 64, 4, 4);
        // Built without padding and not used to fill in a pitch, so the pitch that the formatter
        // works out for itself has to agree with the raster's.
        Raster raster(family, info);
        LineFormatRecord record{.lowBits = raster.LowBits(0)};
        ASSERT_EQ(PlaneSet(picture, Planes::Words).Write(*family.Output(info, true), 0, 0, raster.Line(0), 4, record),
                  kFormatOk);
        EXPECT_TRUE(Near(raster.Get(), picture, Tolerance(family))) << family;

        raster.Put(picture);
        // Bytes for 256 luma samples, followed by 128 each of Cb and Cr.
        std::vector<uint8_t> planes(2 * 64 * 4);
        InputPictureInfo_t call;
        call.unsignedSamples = true;
        ASSERT_EQ(family.Input(info)->FormatLines(raster.Start(), planes.data(), 0, 4, call), kFormatOk);
        EXPECT_NEAR(planes[3 * 64 + 63], picture.y.At(63, 3), Tolerance(family)) << family;
    }
}

// Its 10-bit lines never overlap, whatever pitch a caller names.
TEST(FormatterLines, A2_8PitchBelowItsLineIsRaisedTo10BitLines) {
    for (const bool plain : {false, true}) {
        const Family family{Type::Split2_8, false, plain};
        FormatterInfo_t info = family.Info(16, 3);
        info.chromaFormat = Chroma::Chroma422;
        info.pictureStructure = Structure::Progressive;
        const Picture picture = Pattern(family, 16, 3, 3);
        Raster raster(family, info);
        // A line of 16 pixels has 32 samples with one high byte each, so even 31 is a byte too
        // short.
        for (const uint32_t pitch : {0U, 8U, 31U}) {
            info.linePitch2 = pitch;
            const LineFormatRecord record{.lowBits = raster.LowBits(0)};
            ASSERT_EQ(
                PlaneSet(picture, Planes::Words).Write(*family.Output(info, true), 0, 0, raster.Line(0), 3, record),
                kFormatOk);
            EXPECT_TRUE(Near(raster.Get(), picture, 0)) << family << ", pitch " << pitch;
        }
    }
}

// The vector 8-bit class reads a lone 4:2:2 line where the pointers are: planes of one line have no other.
TEST(FormatterLines, ALone422LineIsReadAtThePlanePointers) {
    const Family family{Type::Byte};
    FormatterInfo_t info = family.Info(32, 1);
    info.chromaFormat = Chroma::Chroma422;
    const Picture picture = Pattern(family, 32, 8, 8);
    const PlaneSet planes(picture, Planes::Bytes);
    Raster raster(family, info);
    // The buffers hold exactly one line, so there is nothing in them below row 0.
    std::vector<uint8_t> y(32), cb(16), cr(16);
    for (int x = 0; x < 32; ++x) y[x] = static_cast<uint8_t>(picture.y.At(x, 0));
    for (int x = 0; x < 16; ++x) {
        cb[x] = static_cast<uint8_t>(picture.cb.At(x, 0));
        cr[x] = static_cast<uint8_t>(picture.cr.At(x, 0));
    }
    // The first line is given as 0 and as 3, and row 0 must be read both times. Moving the
    // pointers down by 3 lines would leave the 32 luma bytes altogether.
    for (const uint32_t first : {0U, 3U}) {
        ASSERT_EQ(family.Output(info)->FormatLines(y.data(), cb.data(), cr.data(), raster.Line(0), first, 1, {}),
                  kFormatOk);
        const Picture line = raster.Get();
        EXPECT_EQ(line.y.At(31, 0), picture.y.At(31, 0)) << "first line " << first;
        EXPECT_EQ(line.cr.At(15, 0), picture.cr.At(15, 0)) << "first line " << first;
    }
}

// With the even lines stored first, the stage hands the field at row 0 over as a second field and the field at row 1
// as a first one. Each reads the chroma rows of its own field down to the last, and none below the planes.
TEST(FormatterLines, FieldsStoredEvenLinesFirstTakeTheirLastChromaRows) {
    const Family family{Type::Split2_8};
    FormatterInfo_t info = family.Info(16, 14);
    info.pictureStructure = Structure::Field1ThenField2;
    // Seven chroma rows: 0, 2, 4 and 6 serve the even lines, and 1, 3 and 5 the odd ones.
    const Picture picture = Pattern(family, 16, 14, 7);
    Raster raster(family, info);
    info.linePitch2 = raster.Pitch();
    const auto formatter = family.Output(info, true);
    const PlaneSet planes(picture, Planes::Words);
    for (const int field : {0, 1}) {
        // Each call covers all seven lines of its field, so it is the first and the last strip at
        // once.
        const LineFormatRecord record{
            .secondField = field == 1, .firstStrip = true, .lastStrip = true, .lowBits = raster.LowBits(field)};
        ASSERT_EQ(planes.Write(*formatter, field, field, raster.Line(field), 7, record), kFormatOk);
    }
    const Picture written = raster.Get();
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(written.cb.At(x, 12), picture.cb.At(x, 6)) << x;
        EXPECT_EQ(written.cb.At(x, 13), picture.cb.At(x, 5)) << x;
    }
}

TEST(FormatterLines, AV210LineIsClearedUpToItsPitch) {
    const Family family{Type::V210};
    Raster raster(family, family.Info(50, 4), kOddPadding);
    WritePicture(family, family.Info(50, 4), Flat(50, 4, 2, 255, 255, 255), Planes::Bytes, raster);
    // Fifty pixels end with the first field of word 33.
    std::vector<uint8_t> expected(raster.Pitch() - 33 * 4);
    // 255 as a 10-bit level is 255 * 4 = 1020, or 0x3FC, stored with its low byte first.
    // Everything after it is expected to be zero, the other fields of word 33 and the padding
    // included.
    expected[0] = 0xFC;
    expected[1] = 0x03;
    EXPECT_EQ(std::vector<uint8_t>(raster.Line(2) + 33 * 4, raster.Line(3)), expected);
}

// The stage hands over the second field's planes as a first field when the even lines are stored first.
TEST(FormatterLines, AnOddFieldWithSwappedSitingStaysInsideThePlanes) {
    const Family family{Type::Byte};
    FormatterInfo_t info = family.Info(16, 10);
    info.pictureStructure = Structure::Field1ThenField2;
    const Picture picture = Pattern(family, 16, 10, 5);
    Raster raster(family, info);
    const LineFormatRecord record{.secondField = true, .firstStrip = true, .lastStrip = true};
    ASSERT_EQ(PlaneSet(picture, Planes::Bytes).Write(*family.Output(info), 1, 1, raster.Line(1), 5, record), kFormatOk);
    EXPECT_EQ(raster.Get().cb.At(0, 9), picture.cb.At(0, 3));
}

// A closed field of one line takes the chroma row at the pointers, of either parity, and reads nothing around the
// rows that it is handed: each plane here lies against a page that faults when touched.
TEST(FormatterLines, ALoneFieldLineReadsOnlyThePlanesItIsHanded) {
    // A multiple of 16, so that the RGB classes can be run from interleaved chroma too.
    constexpr int kWidth = 32;
    for (const Family& family : AllFamilies()) {
        for (const Planes kind : kAllPlanes) {
            const Picture picture = Pattern(family, kWidth, 1, 1);
            const PlaneSet planes(picture, kind);
            for (const bool secondField : {false, true}) {
                // The guard page lies on one side at a time: before the plane it catches a read of
                // the row above, after it a read past the end.
                for (const auto guarded : {GuardedCopy::Side::Before, GuardedCopy::Side::After}) {
                    SCOPED_TRACE(testing::Message()
                                 << family << " from " << kind << ", second field " << secondField << ", guarded "
                                 << (guarded == GuardedCopy::Side::Before ? "before" : "after"));
                    FormatterInfo_t info = family.Info(kWidth, 1);
                    Raster raster(family, info);
                    // The raster has to exist first, since the formatter takes its pitch from it.
                    info.linePitch2 = raster.Pitch();
                    const LineFormatRecord record{.secondField = secondField,
                                                  .firstStrip = true,
                                                  .lastStrip = true,
                                                  .lowBits = raster.LowBits(0)};
                    ASSERT_EQ(planes.WriteGuarded(*family.Output(info, kind == Planes::Words), guarded, raster.Line(0),
                                                  1, record),
                              kFormatOk);
                    EXPECT_TRUE(Near(raster.Get(), picture, Tolerance(family)));
                }
            }
        }
    }
}

TEST(FormatterLines, PlanesMayHaveGapsBetweenTheirRows) {
    const Family family{Type::Byte};
    const Picture wide = Pattern(family, 48, 8, 4);
    Raster whole(family, family.Info(48, 8));
    WritePicture(family, family.Info(48, 8), wide, Planes::Bytes, whole);

    Raster left(family, family.Info(32, 8));
    const auto formatter = family.Output(family.Info(32, 8));
    // The formatter works on 32 pixels, but the rows lie 48 luma and 24 chroma bytes apart, so the
    // last 16 pixels of each row must be stepped over.
    LineFormatRecord record{
        .rasterLineStep = 2, .firstStrip = true, .lastStrip = true, .lumaStride = 48, .chromaStride = 24};
    ASSERT_EQ(PlaneSet(wide, Planes::Bytes).Write(*formatter, 0, 0, left.Line(0), 4, record), kFormatOk);
    for (int line = 0; line < 8; line += 2)
        EXPECT_TRUE(std::equal(left.Line(line), left.Line(line) + 64, whole.Line(line))) << line;
}

// The stage hands over both fields of an interleaved frame at once. Refusals included, that must come to the same as
// handing over one field after the other.
TEST(FormatterLines, BothFieldsAtOnceComeToOneFieldAfterTheOther) {
    constexpr int kWidth = 50, kLines = 14;
    for (const Family& family : AllFamilies()) {
        for (const Planes kind : {Planes::Bytes, Planes::Words}) {
            for (const Chroma chroma : {Chroma::Chroma420, Chroma::Chroma422}) {
                for (const bool progressiveChroma : {false, true}) {
                    FormatterInfo_t info = family.Info(kWidth, kLines);
                    info.chromaFormat = chroma;
                    const PlaneSet planes(
                        Pattern(family, kWidth, kLines, chroma == Chroma::Chroma420 ? kLines / 2 : kLines), kind);
                    Raster byField(family, info, kOddPadding), together(family, info, kOddPadding);
                    // Both rasters are built with the same padding, so one pitch and one formatter
                    // serve them both.
                    info.linePitch2 = byField.Pitch();
                    const auto formatter = family.Output(info, kind == Planes::Words);
                    // Describes one field: the index picks its first plane rows, its first raster
                    // line and its low bits, and the step of 2 passes over the lines of the other
                    // field.
                    const auto field = [&](Raster& raster, int index) {
                        const LineFormatRecord record{.secondField = index == 1,
                                                      .progressiveChroma = progressiveChroma,
                                                      .rasterLineStep = 2,
                                                      .firstStrip = true,
                                                      .lastStrip = true,
                                                      .lowBits = raster.LowBits(index)};
                        return planes.Field(index, raster.Line(index), record);
                    };

                    FormatResult expected = kFormatOk;
                    for (const int index : {0, 1}) {
                        const FieldLines lines = field(byField, index);
                        // After a refusal the second field is not attempted, and the first error
                        // stands. FormatBothFields has to return that same result.
                        if (expected == kFormatOk)
                            expected = formatter->FormatLines(lines.luma, lines.cb, lines.cr, lines.destination, 0,
                                                              kLines / 2, lines.record);
                    }
                    const FormatResult result =
                        formatter->FormatBothFields({field(together, 0), field(together, 1)}, kLines / 2);
                    const auto trace = [&] {
                        return testing::Message() << family << ", " << kind << ", chroma " << CodeOf(chroma)
                                                  << (progressiveChroma ? ", progressive" : "");
                    };
                    EXPECT_EQ(result, expected) << trace();
                    // The bytes are compared after refusals as well, so a call that fails may not
                    // write more or less than the separate calls did.
                    EXPECT_TRUE(together.Bytes() == byField.Bytes()) << trace();
                }
            }
        }
    }
}

// Eight lines from the middle of taller planes, so that the rows around them exist.
struct StripCase {
    Planes kind;
    // Divides both directions and is cast to the resolution setting: with 4, 136 columns become
    // 34.
    int divisor;
    // A closed case sets firstStrip and lastStrip together, an open one sets neither.
    bool progressive, secondField, closed;
    std::vector<RowPair> chroma;  // of each line written
};

TEST(FormatterLines, StripsAndReducedSizesTakeTheirChromaRows) {
    using enum Planes;
    // For lines that take one chroma row instead of a mean.
    const auto single = [](std::initializer_list<int> rows) {
        std::vector<RowPair> pairs;
        for (const int row : rows) pairs.push_back({row, row});
        return pairs;
    };
    const StripCase cases[] = {
        {Bytes, 1, false, false, false, {{0, 0}, {0, 2}, {2, 2}, {2, 4}, {4, 4}, {4, 6}, {6, 6}, {6, 8}}},
        {Words, 1, false, true, false, {{-2, 0}, {0, 0}, {0, 2}, {2, 2}, {2, 4}, {4, 4}, {4, 6}, {6, 6}}},
        {Bytes, 1, true, true, false, {{-1, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}}},
        {Bytes, 2, false, false, true, single({0, 2, 2, 4, 4, 6, 6, 6})},
        {Bytes, 2, false, true, true, single({0, 0, 2, 2, 4, 4, 6, 6})},
        {Bytes, 2, true, false, true, single({0, 1, 2, 3, 4, 5, 6, 7})},
        {Bytes, 2, true, true, true, single({-1, 0, 1, 2, 3, 4, 5, 6})},
        {Bytes, 4, true, false, true, single({0, 2, 4, 6})},
        {Bytes, 4, false, true, false, {{0, 0}, {0, 2}, {2, 4}, {4, 6}}},
        {Bytes, 4, true, true, true, {{-1, 0}, {1, 2}, {3, 4}, {5, 6}}},
        {InterleavedChroma, 2, false, false, true, single({0, 2, 2, 4, 4, 6, 6, 6})},
        {InterleavedChroma, 2, true, true, true, single({0, 1, 2, 3, 4, 5, 6, 6})},
        {InterleavedChroma, 4, false, true, false, {{-2, 0}, {0, 2}, {2, 4}, {4, 6}}},
        {Words, 2, false, false, true, single({0, 0, 2, 2, 4, 4, 6, 6})},
        {Words, 2, true, true, false, single({0, 0, 0, 2, 2, 4, 4, 6})},
        {Words, 4, false, true, true, single({0, 2, 4, 6})},
    };
    const Family family{Type::Byte};
    constexpr int kWidth = 136;
    // The lowest row named by a case is -2 and the highest is 8. Starting at row 2 puts them at
    // rows 0 and 10, inside the 12 chroma rows of the picture.
    constexpr int kChromaRow = 2;
    const Picture picture = Pattern(family, kWidth, 16, 12);
    for (const StripCase& test : cases) {
        FormatterInfo_t info = family.Info(kWidth, 16);
        info.resolution = static_cast<DF_Resolution_t>(test.divisor);
        // The list of chroma rows also sets how many lines must come out: eight for divisors 1 and
        // 2, four for divisor 4.
        const int lines = static_cast<int>(test.chroma.size());
        Raster raster(family, family.Info(kWidth / test.divisor, lines));
        // A raster step of 1 packs the lines together, so the raster holds the written lines and
        // no gaps.
        const LineFormatRecord record{test.secondField, test.progressive, 1, test.closed, test.closed};
        const auto formatter = family.Output(info, test.kind == Words);
        ASSERT_EQ(PlaneSet(picture, test.kind).Write(*formatter, 0, kChromaRow, raster.Line(0), 8, record), kFormatOk);

        const auto chroma = [&](int line) {
            return RowPair{kChromaRow + test.chroma[line][0], kChromaRow + test.chroma[line][1]};
        };
        // Eight lines take luma rows 0, 2, 4 up to 14, four lines take 0, 4, 8 and 12.
        const auto luma = [&](int line) { return line * 16 / lines; };
        EXPECT_TRUE(Near(raster.Get(), Rearranged(picture, lines, luma, lines, chroma, test.divisor), 0))
            << "case " << &test - cases;
    }
}

TEST(FormatterLines, Reduced422TakesEverySoManyRows) {
    struct Case {
        Planes kind;
        int divisor;
        bool halfSourceRowStep;
        int lines, rowStep;
    };
    using enum Planes;
    const Family family{Type::Byte};
    const Picture picture = Pattern(family, 40, 16, 16);
    // Each call hands over eight lines, but the count that comes out differs: words at divisor 2
    // give four lines from rows 0, 2, 4 and 6, interleaved chroma gives eight from rows 0 to 14.
    // halfSourceRowStep halves the step, so those eight come from rows 0 to 7.
    for (const Case test : {Case{Words, 2, false, 4, 2},
                            {Words, 4, false, 2, 4},
                            {InterleavedChroma, 2, false, 8, 2},
                            {InterleavedChroma, 2, true, 8, 1},
                            {InterleavedChroma, 4, false, 4, 4},
                            {InterleavedChroma, 4, true, 4, 2}}) {
        FormatterInfo_t info = family.Info(40, 16);
        info.chromaFormat = Chroma::Chroma422;
        info.resolution = static_cast<DF_Resolution_t>(test.divisor);
        info.halfSourceRowStep = test.halfSourceRowStep;
        Raster raster(family, family.Info(40 / test.divisor, test.lines));
        ASSERT_EQ(
            PlaneSet(picture, test.kind).Write(*family.Output(info, test.kind == Words), 0, 0, raster.Line(0), 8, {}),
            kFormatOk);
        const auto row = [&](int line) { return line * test.rowStep; };
        // In 4:2:2 the chroma follows the luma row for row, without a mean.
        const auto rows = [&](int line) { return RowPair{row(line), row(line)}; };
        EXPECT_TRUE(Near(raster.Get(), Rearranged(picture, test.lines, row, test.lines, rows, test.divisor), 0))
            << test.kind << " by " << test.divisor;
    }
}

}  // namespace
}  // namespace conversion::rig
