/*
 * Resamples lines at one of two scales: signed around mid-grey, or as plain bytes. The public line
 * methods choose the conversion and output rule, FilterLine pads and filters, and FilterLine16
 * wraps it for 16-bit samples. ResamplePicture walks a region line by line and plane by plane,
 * either shrinking straight into planes or staging three lines for the formatter. InitResampler
 * must have succeeded first, since it sizes the buffers used on the way.
 */
#include "conversion/resample/QualityPolyLine.h"

#include <algorithm>
#include <functional>

#include "conversion/formatter/PictureStructure.h"

namespace conversion {
namespace {

// The fractional ratios filter at a 10-bit scale, signed around mid-grey.
constexpr int kMidGrey10 = 512;
// Sample 0 would convert to -512 and is held at -508, the value of sample 1. Sample 255 would give
// 508 and is held at 507.
constexpr int16_t kLowest10 = -508;
constexpr int16_t kHighest10 = 507;
constexpr OutputRule kShrinkRule{.centred = true};
constexpr OutputRule kStretchRule{.centred = true, .min = 1, .max = 254};

constexpr auto Centred = [](uint8_t sample) -> int16_t { return 4 * sample - kMidGrey10; };
constexpr auto CentredAndLimited = [](uint8_t sample) { return std::clamp(Centred(sample), kLowest10, kHighest10); };

// To a multiple of 4, halves away from zero.
int16_t RoundedTo8Bits(int centred) {
    const int limited = std::clamp<int>(centred, kLowest10, kHighest10);
    // Division truncates towards zero, so the 2 must carry the value's sign: 6 becomes 8 and -6
    // becomes -8, while 5 becomes 4.
    return (limited + (limited < 0 ? -2 : 2)) / 4 * 4;
}

}  // namespace

template <class Sample, class Convert>
int CBaseQualityPolyLine::FilterLine(Sample* src, uint8_t* dst, LinePlane plane, const Table& table, Convert convert,
                                     OutputRule rule) {
    if (!initialised_) return kResampleBadSettings;
    const int count = LineLength(settings_.inWidth, plane);
    // An empty line has no first or last sample for PadLine to repeat, so it is skipped and counts
    // as success. Periods rounds up: 10 samples through kTable4For3 make 4 periods, so dst needs
    // room for 16 bytes.
    if (count > 0) Filter()(PadLine(src, count, 1, table, convert), table.Periods(count), table, rule, dst);
    return kResampleOk;
}

template <class Widen>
int CBaseQualityPolyLine::FilterLine16(int16_t* src, int16_t* dst, LinePlane plane, const Table& table, int srcCentre,
                                       OutputRule rule, Widen widen) {
    const int count = LineLength(settings_.inWidth, plane);
    // This leaves the values already centred, which is why the filter then takes them through
    // std::identity.
    std::transform(src, src + count, src, [&](int sample) { return RoundedTo8Bits(sample - srcCentre); });
    if (int error = FilterLine(src, filteredLine_.data(), plane, table, std::identity(), rule)) return error;
    std::transform(filteredLine_.begin(), filteredLine_.begin() + table.Outputs(count), dst, widen);
    return kResampleOk;
}

int CBaseQualityPolyLine::UpsampleLine8(const uint8_t* src, uint8_t* dst, LinePlane plane, const Table& table) {
    return FilterLine(src, dst, plane, table, Centred, kStretchRule);
}

int CBaseQualityPolyLine::DownsampleLine8(const uint8_t* src, uint8_t* dst, LinePlane plane, const Table& table) {
    // Here the input is limited and the output may span 0 to 255; UpsampleLine8 does the reverse.
    return FilterLine(src, dst, plane, table, CentredAndLimited, kShrinkRule);
}

int CBaseQualityPolyLine::QuarterLine8(const uint8_t* src, uint8_t* dst, LinePlane plane, const Table& table) {
    return FilterLine(src, dst, plane, table, std::identity(), kUnsignedRule);
}

int CBaseQualityPolyLine::QuadrupleLine8(const uint8_t* src, uint8_t* dst, LinePlane plane, const Table& table) {
    return FilterLine(src, dst, plane, table, std::identity(), kUnsignedRule);
}

int CBaseQualityPolyLine::HalveLine8(const uint8_t* src, uint8_t* dst, LinePlane plane) {
    return FilterLine(src, dst, plane, kTable1For2, std::identity(), kUnsignedRule);
}

int CBaseQualityPolyLine::DoubleLine8(const uint8_t* src, uint8_t* dst, LinePlane plane) {
    return FilterLine(src, dst, plane, kTable2For1, std::identity(), kUnsignedRule);
}

int CBaseQualityPolyLine::UpsampleLine16(int16_t* src, int16_t* dst, LinePlane plane, const Table& table) {
    // The two centres cancel, leaving 4 * sample: mid-grey 128 becomes 512, and the limits 1 and
    // 254 become 4 and 1016.
    const auto widen = [](uint8_t sample) { return Centred(sample) + kMidGrey10; };
    return FilterLine16(src, dst, plane, table, settings_.offsetInput ? kMidGrey10 : 0, kStretchRule, widen);
}

int CBaseQualityPolyLine::DownsampleLine16(int16_t* src, int16_t* dst, LinePlane plane, const Table& table) {
    return FilterLine16(src, dst, plane, table, 0, kShrinkRule, CentredAndLimited);
}

int CBaseQualityPolyLine::ResamplePicture(void* src, int16_t* dst, CDCTOutputFormatter* formatter,
                                          const ResampleRegion* region) {
    if (!src || !region) return kResampleMissingArgument;
    if (!initialised_) return kResampleBadSettings;
    const bool stretch = settings_.widthsDiffer;
    if (stretch ? !formatter || !region->raster : !dst) return kResampleMissingArgument;

    for (int i = 0; i < region->lineCount; ++i) {
        const int line = region->firstLine + i;
        for (LinePlane plane : kPlanesInOrder) {
            int16_t* srcLine = static_cast<int16_t*>(src) + LineStart(settings_.inWidth, plane, line);
            if (stretch) {
                // The result can be ignored: its one possible error is an uninitialised resampler,
                // which was ruled out above.
                UpsampleLine16(srcLine, StagedLine(plane), plane, *upTable_);
            } else {
                DownsampleLine16(srcLine, dst + LineStart(settings_.outWidth, plane, line), plane, *downTable_);
            }
        }
        if (!stretch) continue;
        if (int error = FormatStagedLines(*formatter, *region, RasterOffset(line, i))) return error;
    }
    return kResampleOk;
}

ptrdiff_t CBaseQualityPolyLine::RasterOffset(int line, int lineInRegion) const {
    using enum DF_BufferFieldOrder_t;
    const ptrdiff_t rowBytes = RasterRowBytes();
    const DF_BufferFieldOrder_t structure = settings_.pictureStructure;
    // Without a field layout, a raster that stores a frame takes the picture's lines on every
    // second row.
    if (!settings_.fieldLayout) return (StoresFrame(structure) ? 2 * line : line) * rowBytes;
    if (structure == Field1Only || structure == Field2Only) return line / 2 * rowBytes;
    if (!StoresFieldsApart(structure)) return line * rowBytes;
    const bool inLaterField = (lineInRegion % 2 != 0) == StoresEvenLinesFirst(structure);
    return line / 2 * rowBytes + (inLaterField ? RasterLines() * rowBytes / 2 + settings_.fieldOffset : 0);
}

}  // namespace conversion
