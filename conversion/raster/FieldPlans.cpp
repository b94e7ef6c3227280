/*
 * Chooses how a coded picture of one field is laid over a standard-definition raster, as small
 * functions that turn a format into a source field or a target placement. FindFieldPlans walks
 * kRules from the top and hands back the first pair whose resolution, coded width, field order and
 * start position fit the format. The caller then runs the functions of that pair with the same
 * format. They keep no state and lean on the conditions of their rule, so a function moved to
 * another row may meet field orders that its arithmetic does not suit.
 */
#include "conversion/raster/FieldPlans.h"

#include <algorithm>

#include "conversion/formatter/PictureStructure.h"
#include "conversion/raster/LinePlans.h"

// "Above" plans are made for a picture that starts above the raster's first active line, and "Below" plans for the
// rest.

namespace conversion {
namespace {

using enum DF_BufferFieldOrder_t;
using Format = RasterFormatDescription;

// An int, so that FieldLines(format) - CodedLines(format) can go below zero.
int CodedLines(const Format& format) { return static_cast<int>(format.coded.height); }
int FieldLines(const Format& format) { return format.HostLayout().activeLines; }

// Otherwise the second field has a first line of its own.
bool HasOneFirstLine(const Format& format) {
    return format.codedFrameLayout == DF_FrameLayout_t::FullFrame ||
           format.codedFrameLayout == DF_FrameLayout_t::SingleField;
}

// A progressive raster's line numbers count the lines of a frame.
int OffsetInFieldLines(const Format& format) {
    // An offset of 5 gives 2 in the first group of orders and 3 in the second.
    const int offset = format.Field1Offset();
    switch (format.fieldOrder) {
        case Progressive:
        case EvenThenOddLines:
        case OddLinesOnly: return offset / 2;
        case OddThenEvenLines:
        case EvenLinesOnly: return DivideUp(offset, 2);
        // Field1Only and the other orders that end here keep their offset unhalved.
        default: return offset;
    }
}

// The result is an index into the fields as stored, not a field number: 1 is the second in memory.
int StackedSourceField(const Format& format) {
    const DF_BufferFieldOrder_t order = format.fieldOrder;
    return StoresOddLinesFirst(order) || order == Field1Only || order == Field2Only ? 1 : 0;
}

FieldSource ResampleStackedToCodec352Above(const Format& format) {
    return {StackedSourceField(format), format.Field1Offset()};
}
// Reached for kTwoHalves only. The orders of kOneHalf take ResampleStackedToCodec352Above even
// when the picture starts inside the raster.
FieldSource ResampleStackedToCodec352Below(const Format& format) {
    return {StackedSourceField(format), OffsetInFieldLines(format)};
}

FieldSource ResampleInterleavedToCodec352Above(const Format& format) {
    // The offset is that of field 1, so field 1 has to be picked: with field 2 on top it is the
    // second one stored.
    return {format.fieldOrder == InterleavedField2Top ? 1 : 0, format.Field1Offset()};
}

FieldSource ResampleInterleavedToCodec352Below(const Format& format) { return {0, OffsetInFieldLines(format)}; }

// Aliases give each row of kRules a name of its own while the arithmetic is shared, so a change to
// the 352 function also moves the 288 and 720 pictures.
constexpr auto ResampleStackedToCodec288 = ResampleStackedToCodec352Above;
constexpr auto CopyStackedToCodec720 = ResampleStackedToCodec352Above;
constexpr auto ResampleInterleavedToCodec288 = ResampleInterleavedToCodec352Above;
constexpr auto CopyInterleavedToCodec720 = ResampleInterleavedToCodec352Above;

FieldTarget BothFieldsAt(const Format& format, int top) { return {{top, top}, CodedLines(format)}; }

FieldTarget ResampleCodecToStacked352Above(const Format& format) { return BothFieldsAt(format, format.Field1Offset()); }

FieldTarget ResampleCodecToStacked352Below(const Format& format) {
    if (HasOneFirstLine(format)) return BothFieldsAt(format, OffsetInFieldLines(format));
    // The offsets go by field number but `top` by stored position, so an order other than
    // Field1ThenField2 needs the two exchanged.
    std::array top = {format.Field1Offset(), format.Field2Offset()};
    if (format.fieldOrder != Field1ThenField2) std::swap(top[0], top[1]);
    // Measured from the field that starts lower, so that neither runs past the raster: with 243
    // lines and tops of 2 and 3, both get 240.
    return {top, FieldLines(format) - std::max(top[0], top[1])};
}

FieldTarget ResampleCodecToInterleaved352Below(const Format& format) {
    if (HasOneFirstLine(format)) return BothFieldsAt(format, OffsetInFieldLines(format));
    const int frameLinesAbove = format.Field1Offset() + format.Field2Offset();
    const int evenLinesAbove = DivideUp(frameLinesAbove, 2);
    return {{evenLinesAbove, frameLinesAbove - evenLinesAbove}, CodedLines(format)};
}

constexpr auto ResampleCodecToStacked288 = ResampleCodecToStacked352Above;
constexpr auto CopyCodecToStacked720 = ResampleCodecToStacked352Above;
constexpr auto ResampleCodecToInterleaved352Above = ResampleCodecToStacked352Above;
constexpr auto ResampleCodecToInterleaved288 = ResampleCodecToStacked352Above;
constexpr auto CopyCodecToInterleaved720 = ResampleCodecToStacked352Above;

FieldTarget ResampleCodecToHalfRes352Below(const Format& format) {
    if (format.fieldOrder == Field1Only) return BothFieldsAt(format, format.Field1Offset());
    if (!HasOneFirstLine(format)) return BothFieldsAt(format, format.Field2Offset());
    // For Field2Only, OffsetInFieldLines is Field1Offset unchanged, and the line offset of field 2
    // still has to come off: 5 and 1 give 4. The other orders that get this far lose nothing.
    const int secondFieldOffset = format.fieldOrder == Field2Only ? static_cast<int>(format.codedField2LineOffset) : 0;
    return BothFieldsAt(format, OffsetInFieldLines(format) - secondFieldOffset);
}

// The picture's last line is the raster's last.
FieldTarget ResampleCodecToHalfRes352Above(const Format& format) {
    // Negative when the picture is the taller: 240 raster lines and 243 coded ones give -3, so the
    // first three codec lines fall above the raster.
    return BothFieldsAt(format, FieldLines(format) - CodedLines(format));
}

constexpr auto ResampleCodecToHalfRes288 = ResampleCodecToHalfRes352Above;
constexpr auto DecimateCodecToHalfRes720 = ResampleCodecToHalfRes352Above;

FieldTarget EveryOtherLineFrom(const Format& format, int firstCodecLine) {
    return {.top = {}, .maxLines = CodedLines(format), .firstCodecLine = firstCodecLine, .codecStep = 2};
}

// Skips the lines that a full-size field has no room for.
FieldTarget ResampleCodecToQuarterRes352Below(const Format& format) {
    const RasterInfo_t* fullSize =
        LookupRasterDefinition(format.signalStandard, DF_Resolution_t::Full, InterleavedField1Top);
    return EveryOtherLineFrom(format,
                              fullSize ? std::max(CodedLines(format) - static_cast<int>(fullSize->lineCount), 0) : 0);
}

// Skips the blanking lines.
FieldTarget ResampleCodecToQuarterRes352Above(const Format& format) {
    return EveryOtherLineFrom(format, static_cast<int>(format.raster.blankingLines));
}

constexpr auto ResampleCodecToQuarterRes288 = ResampleCodecToQuarterRes352Above;
constexpr auto ResampleCodecToQuarterRes720 = ResampleCodecToQuarterRes352Above;

// Sets of field orders.
constexpr uint32_t kInterleaved = CodeOf(InterleavedField1Top) | CodeOf(InterleavedField2Top);
// FindFieldPlans tests membership with a bitwise and, so the codes of two field orders must not
// share a bit.
constexpr uint32_t kFrame = kInterleaved | CodeOf(Progressive);
constexpr uint32_t kTwoFields = CodeOf(Field1ThenField2) | CodeOf(Field2ThenField1);
constexpr uint32_t kTwoHalves = kTwoFields | CodeOf(EvenThenOddLines) | CodeOf(OddThenEvenLines);
constexpr uint32_t kOneField = CodeOf(Field1Only) | CodeOf(Field2Only);
constexpr uint32_t kOneHalf = kOneField | CodeOf(EvenLinesOnly) | CodeOf(OddLinesOnly);

enum class Start { Anywhere, Below };

struct Rule {
    DF_Resolution_t resolution;
    // Compared for equality, so a width without a row of its own finds no plans.
    uint32_t codedWidth;
    uint32_t orders;
    // A Below row must stand before the Anywhere row that shares its orders, or it would never be
    // reached. For those orders, the later row then sees only negative offsets.
    Start start;
    FieldPlanPair plans;
};

using enum DF_Resolution_t;
using enum Start;

// The first that applies is taken.
constexpr Rule kRules[] = {
    {Full, 352, kTwoHalves, Below, {ResampleStackedToCodec352Below, ResampleCodecToStacked352Below}},
    {Full, 352, kTwoHalves | kOneHalf, Anywhere, {ResampleStackedToCodec352Above, ResampleCodecToStacked352Above}},
    {Full, 352, kFrame, Below, {ResampleInterleavedToCodec352Below, ResampleCodecToInterleaved352Below}},
    {Full, 352, kFrame, Anywhere, {ResampleInterleavedToCodec352Above, ResampleCodecToInterleaved352Above}},
    {Full, 288, kTwoHalves | kOneHalf, Anywhere, {ResampleStackedToCodec288, ResampleCodecToStacked288}},
    {Full, 288, kFrame, Anywhere, {ResampleInterleavedToCodec288, ResampleCodecToInterleaved288}},
    {Full, 720, kTwoFields | kOneField, Anywhere, {CopyStackedToCodec720, CopyCodecToStacked720}},
    {Full, 720, kInterleaved, Anywhere, {CopyInterleavedToCodec720, CopyCodecToInterleaved720}},

    {Half, 352, kOneHalf, Below, {nullptr, ResampleCodecToHalfRes352Below}},
    {Half, 352, kOneField, Anywhere, {nullptr, ResampleCodecToHalfRes352Above}},
    {Half, 352, kOneHalf, Anywhere, {nullptr, nullptr}},
    {Half, 288, kOneHalf, Anywhere, {nullptr, ResampleCodecToHalfRes288}},
    {Half, 720, kOneField, Anywhere, {nullptr, DecimateCodecToHalfRes720}},

    {Quarter, 352, kOneHalf, Below, {nullptr, ResampleCodecToQuarterRes352Below}},
    {Quarter, 352, kOneField, Anywhere, {nullptr, ResampleCodecToQuarterRes352Above}},
    {Quarter, 352, kOneHalf, Anywhere, {nullptr, nullptr}},
    {Quarter, 288, kOneHalf, Anywhere, {nullptr, ResampleCodecToQuarterRes288}},
    {Quarter, 720, kOneField, Anywhere, {nullptr, ResampleCodecToQuarterRes720}},
};

}  // namespace

const FieldPlanPair* FindFieldPlans(const RasterFormatDescription& format) {
    if (format.coded.fieldCount != 1) return nullptr;
    for (const Rule& rule : kRules) {
        // At half size and a width of 352, EvenLinesOnly with an offset of 4 matches the Below
        // row, while -4 falls through to the row of two nulls: a pair is found, but its field
        // order is refused.
        if (rule.resolution == format.resolution && rule.codedWidth == format.coded.width &&
            (rule.orders & CodeOf(format.fieldOrder)) && (rule.start == Anywhere || format.Field1Offset() >= 0))
            return &rule.plans;
    }
    return nullptr;
}

}  // namespace conversion
