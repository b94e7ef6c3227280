// The resamplers that the codec uses. Both classes give the same lines.
#pragma once

#include "conversion/resample/Resampler.h"

namespace conversion {

// Holds the line and picture logic; a derived class changes only the arithmetic, through Filter,
// and the line count that places the later field, through RasterLines.
class CBaseQualityPolyLine : public CResampler {
public:
    int ResamplePicture(void* src, int16_t* dst, CDCTOutputFormatter* formatter, const ResampleRegion* region) override;

    int UpsampleLine8(const uint8_t* src, uint8_t* dst, LinePlane plane, const Table& table) override;
    int DownsampleLine8(const uint8_t* src, uint8_t* dst, LinePlane plane, const Table& table) override;
    int QuarterLine8(const uint8_t* src, uint8_t* dst, LinePlane plane, const Table& table) override;
    int QuadrupleLine8(const uint8_t* src, uint8_t* dst, LinePlane plane, const Table& table) override;
    int HalveLine8(const uint8_t* src, uint8_t* dst, LinePlane plane) override;
    int DoubleLine8(const uint8_t* src, uint8_t* dst, LinePlane plane) override;
    int UpsampleLine16(int16_t* src, int16_t* dst, LinePlane plane, const Table& table) override;
    int DownsampleLine16(int16_t* src, int16_t* dst, LinePlane plane, const Table& table) override;

private:
    virtual LineFilter Filter() const { return FilterLinePlain; }

    // The lines of both fields together, where the raster stores them apart.
    virtual uint32_t RasterLines() const { return settings_.inHeight; }

    // Converts and pads src, then filters it into dst. Convert must give values that suit the
    // rule: centred on 0 where the rule is centred.
    template <class Sample, class Convert>
    int FilterLine(Sample* src, uint8_t* dst, LinePlane plane, const Table& table, Convert convert, OutputRule rule);

    template <class Widen>
    int FilterLine16(int16_t* src, int16_t* dst, LinePlane plane, const Table& table, int srcCentre, OutputRule rule,
                     Widen widen);

    // In bytes from the region's raster. The row comes from line, but the choice of field from the
    // parity of lineInRegion.
    ptrdiff_t RasterOffset(int line, int lineInRegion) const;
};

class COptQualityPolyLine final : public CBaseQualityPolyLine {
    LineFilter Filter() const override { return FilterLineVector; }

    // The output height counts only if it is set and there is no field offset. With heights of
    // 1080 in and 540 out and no offset, the later field starts 270 rows down, not 540.
    uint32_t RasterLines() const override {
        return settings_.outHeight != 0 && settings_.fieldOffset == 0 ? settings_.outHeight : settings_.inHeight;
    }
};

}  // namespace conversion
