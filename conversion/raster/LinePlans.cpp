/*
 * Works out how many lines each codec region has and at which host line it starts. FindLinePlans
 * looks up the resolution and field order in kRules and returns two functions; the caller picks
 * one by whether the picture starts inside the raster and calls it with the same format. The two
 * orders of a row share their functions, which look at the order again where rounding or the
 * sequence of regions depends on it. The resulting tops may be negative, which means that codec
 * lines lie above the raster.
 */
#include "conversion/raster/LinePlans.h"

namespace conversion {
namespace {

using enum DF_BufferFieldOrder_t;
using Format = RasterFormatDescription;

int CodedLines(const Format& format) { return static_cast<int>(format.coded.height); }
// Two fields of 240 lines make 480, while a raster of one field keeps the coded height.
int FrameLines(const Format& format) { return static_cast<int>(format.raster.fieldCount * format.coded.height); }
int FrameOffset(const Format& format) { return format.Field1Offset() + format.Field2Offset(); }

// Any order but Field1Only gets the offset of field 2, so callers must first know that the raster
// holds one of two fields.
int OffsetOfTheField(const Format& format) {
    return format.fieldOrder == Field1Only ? format.Field1Offset() : format.Field2Offset();
}

// Of `lines` lines at the top of a frame, those that a raster of every `step`th line has.
int LinesInTheRaster(const Format& format, int lines, int step) {
    // Of 5 lines, 0 to 4, a step of 2 leaves three even ones and two odd ones; a step of 4 leaves
    // 2 and 1.
    return format.fieldOrder == EvenLinesOnly ? DivideUp(lines, step) : lines / step;
}

// `lines` lines at the top of a frame, shared between its two halves.
std::array<int, 2> Halves(const Format& format, int lines) {
    // The halves always add up to `lines`: 5 become {2, 3} here and {3, 2} below.
    if (format.fieldOrder == EvenThenOddLines) return {lines / 2, DivideUp(lines, 2)};
    return {DivideUp(lines, 2), lines / 2};
}

LinePlan AsWindow(LinePlan plan) {
    plan.window = true;
    return plan;
}

LinePlan FieldSequencePadded(const Format& format) {
    // Regions follow the stored order, so when field 2 is stored first its offset belongs to
    // region 0.
    if (format.fieldOrder == Field1ThenField2)
        return {CodedLines(format), {format.Field1Offset(), format.Field2Offset()}};
    return {CodedLines(format), {format.Field2Offset(), format.Field1Offset()}};
}

LinePlan FieldSequenceWindow(const Format& format) { return AsWindow(FieldSequencePadded(format)); }

// The whole frame is one region, so only top[0] matters.
LinePlan InterleavedFramePadded(const Format& format) { return {FrameLines(format), {FrameOffset(format)}}; }
LinePlan InterleavedFrameWindow(const Format& format) { return AsWindow(InterleavedFramePadded(format)); }

constexpr auto ProgressiveFramePadded = InterleavedFramePadded;
constexpr auto ProgressiveFrameWindow = InterleavedFrameWindow;

LinePlan SplitFramePadded(const Format& format) {
    // The offset is negated before it is shared out and the shares are negated back. An offset of
    // -5 gives 5, then {3, 2}, then tops of -3 and -2; halving -5 directly would round both to -2
    // and lose a line.
    const auto [first, second] = Halves(format, -FrameOffset(format));
    return {FrameLines(format) / 2, {-first, -second}};
}

LinePlan SplitFrameWindow(const Format& format) {
    return AsWindow({CodedLines(format) / 2, Halves(format, format.Field1Offset())});
}

bool IsOneOfTwoFields(const Format& format) {
    return format.fieldOrder == Field1Only || format.fieldOrder == Field2Only;
}

LinePlan SingleRegionPadded(const Format& format) {
    if (IsOneOfTwoFields(format)) return {CodedLines(format), {OffsetOfTheField(format)}};
    // The division rounds towards zero, so an offset of -5 becomes -2.
    return {CodedLines(format) / 2, {format.Field1Offset() / 2}};
}

LinePlan SingleRegionWindow(const Format& format) {
    const int top =
        IsOneOfTwoFields(format) ? OffsetOfTheField(format) : LinesInTheRaster(format, format.Field1Offset(), 2);
    // Two coded fields of 240 lines and one coded frame of 480 both give 240.
    const int lines = static_cast<int>(format.coded.fieldCount * format.coded.height / 2);
    // The one plan that sets `returnsLowBits`. It matters when the window is turned down and
    // CLMTransmogrifier decodes through its work buffer instead.
    return {.codecLines = lines, .top = {top}, .window = true, .returnsLowBits = true};
}

LinePlan HalfResFieldPadded(const Format& format) { return {CodedLines(format), {OffsetOfTheField(format)}}; }
LinePlan HalfResFieldWindow(const Format& format) { return AsWindow(HalfResFieldPadded(format)); }

LinePlan HalfResFramePadded(const Format& format) {
    // Negated as in SplitFramePadded so that parity decides the rounding: -5 gives -3 for
    // EvenLinesOnly and -2 for OddLinesOnly.
    return {CodedLines(format) / 2, {-LinesInTheRaster(format, -format.Field1Offset(), 2)}};
}

LinePlan HalfResFrameWindow(const Format& format) {
    return AsWindow({CodedLines(format) / 2, {format.Field1Offset() / 2}});
}

LinePlan QuarterResFieldPadded(const Format& format) {
    // Rounds away from zero: an offset of -5 counts as 5 lines above, which make 3 at half the
    // density, so the top is -3.
    return {CodedLines(format) / 2, {-DivideUp(-OffsetOfTheField(format), 2)}};
}

LinePlan QuarterResFramePadded(const Format& format) {
    // One line in four remains: an offset of -5 gives -2 for EvenLinesOnly and -1 for
    // OddLinesOnly.
    return {CodedLines(format) / 4, {-LinesInTheRaster(format, -format.Field1Offset(), 4)}};
}

// At quarter size a picture that starts inside the raster is copied to its top.
LinePlan QuarterResFieldWindow(const Format& format) { return {CodedLines(format) / 2, {}}; }
// With `window` left false, quarter size goes through the work buffer even when the picture starts
// inside.
LinePlan QuarterResFrameWindow(const Format& format) { return {CodedLines(format) / 4, {}}; }

struct Rule {
    DF_Resolution_t resolution;
    // Either order selects the row; a family of one, such as Progressive, is listed twice to fill
    // the array. No order appears in two rows of one resolution, so the sequence of rows is free.
    std::array<DF_BufferFieldOrder_t, 2> orders;
    LinePlanPair plans;
};

using enum DF_Resolution_t;

constexpr Rule kRules[] = {
    {Full, {Field1ThenField2, Field2ThenField1}, {FieldSequenceWindow, FieldSequencePadded}},
    {Full, {InterleavedField1Top, InterleavedField2Top}, {InterleavedFrameWindow, InterleavedFramePadded}},
    {Full, {Progressive, Progressive}, {ProgressiveFrameWindow, ProgressiveFramePadded}},
    {Full, {EvenThenOddLines, OddThenEvenLines}, {SplitFrameWindow, SplitFramePadded}},
    {Full, {Field1Only, Field2Only}, {SingleRegionWindow, SingleRegionPadded}},
    {Full, {EvenLinesOnly, OddLinesOnly}, {SingleRegionWindow, SingleRegionPadded}},
    {Half, {Field1Only, Field2Only}, {HalfResFieldWindow, HalfResFieldPadded}},
    {Half, {EvenLinesOnly, OddLinesOnly}, {HalfResFrameWindow, HalfResFramePadded}},
    {Quarter, {Field1Only, Field2Only}, {QuarterResFieldWindow, QuarterResFieldPadded}},
    {Quarter, {EvenLinesOnly, OddLinesOnly}, {QuarterResFrameWindow, QuarterResFramePadded}},
};

}  // namespace

const LinePlanPair* FindLinePlans(const RasterFormatDescription& format) {
    // Bound by reference, so that &plans points into the constant table. A copy would leave the
    // caller with a dangling pointer.
    for (const auto& [resolution, orders, plans] : kRules)
        if (resolution == format.resolution && (orders[0] == format.fieldOrder || orders[1] == format.fieldOrder))
            return &plans;
    return nullptr;
}

}  // namespace conversion
