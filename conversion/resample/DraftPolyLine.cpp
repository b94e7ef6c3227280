/*
 * Stretches 8-bit lines horizontally and passes them to the output formatter one raster line at a
 * time. The picture loop is shared, and two virtual methods decide whether the settings can be
 * stretched and how a line is done. The base class streams samples through a sliding window, with
 * a phase counter that decides when to take input and when to write output. The derived class pads
 * the line and filters it with a fixed table instead.
 */
#include "conversion/resample/DraftPolyLine.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>

namespace conversion {
namespace {

// The samples by which the window's newest runs ahead of its centre.
constexpr int kWindowLead = DraftFilterBank::kTaps / 2 - 1;

// The newest sample is at index 0. At the end of the line `source` stays on the last sample, which
// is then repeated while `remaining` runs below zero.
void TakeSample(WindowStream& stream) {
    std::shift_right(std::begin(stream.window), std::end(stream.window), 1);
    stream.window[0] = *stream.source;
    if (--stream.remaining > 0) stream.source += stream.stride;
}

}  // namespace

int CBaseDraftPolyLine::ResamplePicture(void* src, int16_t*, CDCTOutputFormatter* formatter,
                                        const ResampleRegion* region) {
    if (!src || !formatter || !region || !region->raster) return kResampleMissingArgument;
    if (!initialised_ || !CanStretch()) return kResampleBadSettings;
    for (int line = region->firstLine; line < region->firstLine + region->lineCount; ++line) {
        for (LinePlane plane : kPlanesInOrder) {
            StretchLine(static_cast<const uint8_t*>(src) + LineStart(settings_.inWidth, plane, line),
                        reinterpret_cast<uint8_t*>(StagedLine(plane)), plane);
        }
        // The formatter gets a line once all its planes are staged, and its first error ends the
        // picture.
        if (int error = FormatStagedLines(*formatter, *region, line * RasterRowBytes())) return error;
    }
    return kResampleOk;
}

// Other values would never end a step, or would read outside the bank.
bool CBaseDraftPolyLine::HasStreamingFilter() const {
    const auto isPhaseCount = [&](uint32_t value) {
        return value >= 1 && value <= uint32_t(draftFilterBank_->phaseCount);
    };
    // The bank is tested first because `isPhaseCount` reads through it.
    return draftFilterBank_ && isPhaseCount(settings_.phaseModulus) && isPhaseCount(settings_.phaseStep) &&
           settings_.phaseDivisor > 0 && settings_.tapCount == DraftFilterBank::kTaps;
}

// Each whole modulus in the phase takes a sample, and each phase below it writes one. With modulus
// 3 and step 2, phases 0 and 2 write, 4 takes a sample and becomes 1, which writes, and 3 takes
// another: three outputs for two inputs.
int CBaseDraftPolyLine::ResampleWindowStep(WindowStream& stream) {
    if (!HasStreamingFilter()) return kResampleBadSettings;
    const int modulus = settings_.phaseModulus;
    const int64_t divisor = settings_.phaseDivisor;
    for (; stream.phase >= modulus; stream.phase -= modulus) TakeSample(stream);
    for (; stream.phase < modulus; stream.phase += settings_.phaseStep) {
        // Until enough samples are in, the phase advances but nothing is written.
        const bool centreIsInLine = stream.count - stream.remaining > kWindowLead;
        if (!centreIsInLine) continue;
        // Half the divisor is added to round: with 256, a sum of 383 gives 1 and 384 gives 2.
        // Negative sums end as 0.
        const int sum =
            std::inner_product(stream.window, std::end(stream.window), draftFilterBank_->phases[stream.phase], 0);
        *stream.dest = std::clamp<int64_t>((sum + divisor / 2) / divisor, 0, 255);
        stream.dest += stream.stride;
        ++stream.outCount;
    }
    return kResampleOk;
}

// Relies on `CanStretch` having accepted the settings, as a step that refuses them takes no sample
// and the loop would not end.
void CBaseDraftPolyLine::StretchLine(const uint8_t* src, uint8_t* dst, LinePlane plane) {
    const int count = LineLength(settings_.inWidth, plane);
    if (count == 0) return;
    const int modulus = settings_.phaseModulus;
    WindowStream stream{
        .window = {}, .phase = modulus + modulus / 2, .count = count, .remaining = count, .source = src, .dest = dst};
    // Together with the repeated last sample, this extends both edges of the line. The loop runs
    // `kWindowLead` samples past the end so that the last input also becomes a centre.
    std::fill(std::begin(stream.window), std::end(stream.window), src[0]);
    while (stream.remaining + kWindowLead > 0) ResampleWindowStep(stream);
}

const PolyLineCoefficientTable& COptiDraftPolyLine::StretchTable() const {
    return upTable_ == &kTable4For3 ? kDraftTable4For3 : kDraftTable3For2;
}

uint32_t COptiDraftPolyLine::StretchedInputs() const {
    const uint32_t outputs = settings_.resolution == DF_Resolution_t::Half ? 960 : 480;
    // Works back from the output width: a table with 4 phases for 3 inputs needs 960 / 4 * 3 = 720
    // samples.
    return outputs / StretchTable().phaseCount * StretchTable().inputStep;
}

void COptiDraftPolyLine::FilterLine(const uint8_t* src, int count, int stride, const Table& table, uint8_t* dst) {
    FilterLineVector(PadLine(src, count, stride, table, std::identity()), table.Periods(count), table, kUnsignedRule,
                     dst);
}

void COptiDraftPolyLine::StretchLine(const uint8_t* src, uint8_t* dst, LinePlane plane) {
    // The length comes from the fixed output width and not from `inWidth`, so further samples of a
    // wider line are left out.
    FilterLine(src, LineLength(StretchedInputs(), plane), 1, StretchTable(), dst);
}

int COptiDraftPolyLine::DecimateLineTwoThirds(const uint8_t* src, uint8_t* dst, LinePlane plane) {
    constexpr int kLineBytes = 1440;
    if (!initialised_) return kResampleBadSettings;
    const int count = LineLength(kLineBytes, plane);
    // The stride follows from the plane's length: 1440 luma samples give 1, and 720 chroma samples
    // give 2.
    FilterLine(src, count, kLineBytes / count, kDraftTable2For3, dst);
    return kResampleOk;
}

}  // namespace conversion
