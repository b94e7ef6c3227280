/*
 * Fits a coded picture to a host raster of the same line width by moving it vertically.
 * ChooseRoutines checks the format, takes a plan from FindLinePlans and stores one routine for
 * each direction. If the picture lies wholly within the host's active lines, codec_ can point into
 * the host's memory and no line is copied; otherwise the lines travel through work_. The FromCodec
 * routines read the codec_ that the ToCodec routines set up, so the latter must run first when
 * decoding too.
 */
#include "conversion/raster/LMTransmogrifier.h"

#include <algorithm>

#include "conversion/raster/LineOperations.h"

namespace conversion {
namespace {

// The lambda holds a reference to `layout` and must not outlive it; the callers pass members and
// use it up within one statement.
auto BlackOf(const RasterLayout& layout) {
    return [&layout](const LineRun& lines) { return FillBlackLines(lines, layout.width, layout.pixels); };
}

}  // namespace

CMResult CLMTransmogrifier::ChooseRoutines() {
    using enum DF_RasterGeometryType_t;
    using enum DF_Resolution_t;
    if (format_.signalStandard != format_.codedSignalStandard) return kCmSignalStandardMismatch;
    const DF_RasterGeometryType_t geometry = format_.rasterGeometry;
    // Coded geometry leaves before the checks of resolution and field order, which therefore do
    // not bind it.
    if (geometry == Coded) return ChoosePassThrough(format_.CodedLayout());
    if (geometry != Active && !(geometry == WithBlanking && format_.raster.standardDefinition))
        return kCmUnsupportedGeometry;

    const DF_Resolution_t resolution = format_.resolution;
    if (resolution != Full && resolution != Half && resolution != Quarter) return kCmUnsupportedResolution;
    const LinePlanPair* plans = FindLinePlans(format_);
    if (!plans) return kCmUnsupportedFieldOrder;
    // Must precede ChoosePlacement, because FitsAsWindow measures the plan against hostLayout_.
    hostLayout_ = format_.HostLayout();
    return ChoosePlacement(*plans);
}

CMResult CLMTransmogrifier::ChoosePlacement(const LinePlanPair& plans) {
    // The sum is the start in frame lines: offsets of 0 and -1 make -1 and take the padded plan,
    // although one field starts inside.
    const bool startsInside = format_.Field1Offset() + format_.Field2Offset() >= 0;
    return ChooseLinePlan(startsInside ? plans.window(format_) : plans.padded(format_));
}

CMResult CLMTransmogrifier::ChooseLinePlan(const LinePlan& plan) {
    if (CMResult error = CheckEncodable(format_.HoldsOneField())) return error;
    // Turns away a format without a black pattern during setup, before FillBlackLines could fail
    // on it in the middle of a picture.
    if (CMResult error = CheckBlackLevel(format_.pixels)) return error;
    plan_ = plan;
    codecLayout_ = format_.CodedLayout();
    if (FitsAsWindow()) {
        toCodecRoutine_ = [this] { return WindowToCodec(); };
        fromCodecRoutine_ = [this] { return WindowFromCodec(); };
        return kCmOk;
    }
    // Has to wait until after FitsAsWindow, which compares this very count with the plan's.
    // MakeWorkBuffer then gets a layout with the plan's lines.
    codecLayout_.activeLines = plan.codecLines;
    if (CMResult error = MakeWorkBuffer(codecLayout_)) return error;
    toCodecRoutine_ = [this] { return PaddedToCodec(); };
    fromCodecRoutine_ = [this] { return PaddedFromCodec(); };
    return kCmOk;
}

// The codec finds a plane of low bits by the picture's height, so that plane cannot be shared with a taller raster.
bool CLMTransmogrifier::FitsAsWindow() const {
    if (!plan_.window || format_.pixels.HasLowBitPlane()) return false;
    if (codecLayout_.width != hostLayout_.width || codecLayout_.activeLines != plan_.codecLines) return false;
    // With 486 active and 480 codec lines, tops of 0 to 6 fit. A plan with more lines than the
    // raster makes the upper bound negative, so no top passes.
    return std::all_of(plan_.top.begin(), plan_.top.begin() + hostLayout_.regions,
                       [&](int top) { return top >= 0 && top <= hostLayout_.activeLines - plan_.codecLines; });
}

CMResult CLMTransmogrifier::WindowToCodec() {
    const auto start = [&](int region) {
        return hostLayout_.Active(hostLayout_.Lines(host_, region)).Line(plan_.top[region]);
    };
    codec_ = {.data = start(0), .pitch = host_.pitch};
    // The gap runs from the end of the picture in region 0 to its start in region 1: at a pitch of
    // 1000 and 240 codec lines, starts 243000 bytes apart leave 3000.
    if (hostLayout_.regions == 2) codec_.fieldGap = start(1) - start(0) - ptrdiff_t{host_.pitch} * plan_.codecLines;
    codec_.size = codecLayout_.RequiredBytes(codec_);
    return kCmOk;
}

CMResult CLMTransmogrifier::WindowFromCodec() const {
    const auto alreadyThere = [](const LineRun&, const LineRun&) { return kCmOk; };
    for (int region = 0; region < hostLayout_.regions; ++region) {
        const int top = hostLayout_.extraLines + plan_.top[region];
        if (CMResult error = PlaceLines(codecLayout_.Lines(codec_, region), hostLayout_.Lines(host_, region), -top,
                                        alreadyThere, BlackOf(hostLayout_)))
            return error;
    }
    return kCmOk;
}

// The extra lines belong to the picture only when they carry data, and when it reaches above all of them.
CLMTransmogrifier::Placement CLMTransmogrifier::Place(const LineRun& hostLines, int region) const {
    // Given 6 extra lines with data, a top of -8 becomes -2 from the first of them. A top of -4
    // would cover them only in part, so they all go to `unused` and the active lines alone take
    // part.
    const int top = plan_.top[region];
    if (host_.extraLinesValid == _tqsBool::True && top <= -hostLayout_.extraLines)
        return {hostLines, top + hostLayout_.extraLines, hostLines.Part(0, 0)};
    return {hostLayout_.Active(hostLines), top, hostLayout_.Extra(hostLines)};
}

CMResult CLMTransmogrifier::PaddedToCodec() {
    // Needed for decoding as well, where the codec writes to the work buffer and there is nothing
    // to copy in yet.
    codec_ = work_;
    if (!IsEncoding()) return kCmOk;
    for (int region = 0; region < hostLayout_.regions; ++region) {
        const auto padIn = [&](const LineRun& hostLines, const LineRun& codecLines, auto paint) {
            const Placement host = Place(hostLines, region);
            return PlaceLines(host.lines, codecLines, host.top, kCopyLines, paint);
        };
        if (CMResult error =
                padIn(hostLayout_.LowBitLines(host_, region), codecLayout_.LowBitLines(codec_, region), ZeroLines))
            return error;
        if (CMResult error =
                padIn(hostLayout_.Lines(host_, region), codecLayout_.Lines(codec_, region), BlackOf(codecLayout_)))
            return error;
    }
    return kCmOk;
}

CMResult CLMTransmogrifier::PaddedFromCodec() const {
    for (int region = 0; region < hostLayout_.regions; ++region) {
        const auto padOut = [&](const LineRun& codecLines, const LineRun& hostLines, auto paint) {
            const Placement host = Place(hostLines, region);
            if (CMResult error = paint(host.unused)) return error;
            // PlaceLines wants the distance from a destination line to its source line, so
            // encoding passes `top` and decoding its negative.
            return PlaceLines(codecLines, host.lines, -int64_t{host.top}, kCopyLines, paint);
        };
        // A run cut to no lines leaves PlaceLines without a source, and the host's low bits are
        // then all painted zero.
        const LineRun lowBits =
            codecLayout_.LowBitLines(codec_, region).Part(0, plan_.returnsLowBits ? plan_.codecLines : 0);
        if (CMResult error = padOut(lowBits, hostLayout_.LowBitLines(host_, region), ZeroLines)) return error;
        if (CMResult error =
                padOut(codecLayout_.Lines(codec_, region), hostLayout_.Lines(host_, region), BlackOf(hostLayout_)))
            return error;
    }
    return kCmOk;
}

}  // namespace conversion
