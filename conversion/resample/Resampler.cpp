/*
 * Prepares what the resampler classes share. InitResampler picks the tables for both directions
 * and sizes the line buffers; the other methods place lines in planar pictures, hold one resampled
 * line per plane and pass the three to the formatter. They rely on the settings and buffers that
 * InitResampler leaves, so it comes first.
 */
#include "conversion/resample/Resampler.h"

#include <iterator>
#include <new>

#include "conversion/raster/RasterInfo.h"

namespace conversion {
namespace {

// The draft classes' lines of fixed length do not depend on the settings, and nor does the formatter's width.
constexpr size_t kLeastLineLength = 1920;

}  // namespace

int CResampler::InitResampler(const ResamplerSettings& settings) {
    // Cleared first, so that a failed second call does not leave old buffers in use with new
    // settings.
    initialised_ = false;
    settings_ = settings;
    if (!ChooseFilters()) return kResampleBadSettings;

    const size_t inputs = std::max<size_t>(settings.inWidth, kLeastLineLength);
    // Four phases over an input step of 1 is the largest growth in the tables: 1920 inputs need
    // 7680 outputs.
    const size_t outputs = std::max<size_t>(Table::kMaxPhases * inputs, settings.outWidth);
    try {
        paddedLineBuffer_.resize(Table::kMaxTaps + inputs + kTrailingPad);
        stagingBuffer_.resize(std::size(kPlanesInOrder) * outputs);
        filteredLine_.resize(outputs);
    } catch (const std::bad_alloc&) {
        return kResampleOutOfMemory;
    }
    initialised_ = true;
    return kResampleOk;
}

bool CResampler::ChooseFilters() {
    const bool reduced =
        settings_.resolution == DF_Resolution_t::Half || settings_.resolution == DF_Resolution_t::Quarter;
    const auto choose = [&](const Table& up, const Table& down, const DraftFilterBank* bank) {
        upTable_ = &up;
        downTable_ = &down;
        // The bank stays null at other resolutions, even for a ratio that has one.
        draftFilterBank_ = reduced ? bank : nullptr;
        return true;
    };
    switch (settings_.resizeMode) {
        case ResizeMode::ThreeQuarters:
        case ResizeMode::ThreeQuartersAlias: return choose(kTable4For3, kTable3For4, &kFourPhaseBank);
        case ResizeMode::TwoThirds: return choose(kTable3For2, kTable2For3, &kThreePhaseBank);
        case ResizeMode::OneQuarter: return choose(kTable4For1, kTable1For4, nullptr);
    }
    return false;
}

ptrdiff_t CResampler::LineStart(uint32_t lumaWidth, LinePlane plane, int line) const {
    ptrdiff_t start = ptrdiff_t{line} * LineLength(lumaWidth, plane);
    for (const LinePlane* earlier = kPlanesInOrder; *earlier != plane; ++earlier)
        start += ptrdiff_t{settings_.inHeight} * LineLength(lumaWidth, *earlier);
    return start;
}

int16_t* CResampler::StagedLine(LinePlane plane) {
    // Each plane owns a third of the buffer, so staging one line does not disturb the other two
    // before they are formatted.
    return stagingBuffer_.data() + stagingBuffer_.size() / std::size(kPlanesInOrder) * (CodeOf(plane) - 1);
}

int CResampler::FormatStagedLines(CDCTOutputFormatter& formatter, const ResampleRegion& region, ptrdiff_t offset) {
    const LineFormatRecord record{
        .firstStrip = true,
        .lastStrip = true,
        .lowBits = region.lowBitPlane ? region.lowBitPlane + offset / kBytesPerLowBitByte : nullptr};
    return formatter.FormatLines(StagedLine(LinePlane::Luma), StagedLine(LinePlane::Cb), StagedLine(LinePlane::Cr),
                                 region.raster + offset, 0, 1, record);
}

ptrdiff_t CResampler::RasterRowBytes() const {
    if (settings_.rowPitch > 0) return settings_.rowPitch;
    const auto order =
        IsYCbCr(settings_.colorSpace) ? DF_ColorComponentOrder_t::CbYCrY : DF_ColorComponentOrder_t::Bgra;
    return GetBytesPerLine(settings_.outWidth, {settings_.colorSpace, settings_.componentType, order});
}

}  // namespace conversion
