// Cheap stretchers for 8-bit pictures that were decoded at half or quarter resolution. The codec uses neither.
#pragma once

#include "conversion/resample/Resampler.h"

namespace conversion {

// Streams each line through the bank of its resize mode, at the ratio of the settings' phase values.
class CBaseDraftPolyLine : public CResampler {
public:
    int ResamplePicture(void* src, int16_t* dst, CDCTOutputFormatter* formatter, const ResampleRegion* region) override;
    int ResampleWindowStep(WindowStream& stream) override;

private:
    virtual bool CanStretch() const { return HasStreamingFilter(); }
    virtual void StretchLine(const uint8_t* src, uint8_t* dst, LinePlane plane);

    bool HasStreamingFilter() const;
};

// Stretches to 960 samples at half resolution and to 480 at any other, whatever the phase values.
class COptiDraftPolyLine final : public CBaseDraftPolyLine {
public:
    // 1440 luma samples give 960; every second byte of 1440 chroma bytes gives 480.
    int DecimateLineTwoThirds(const uint8_t* src, uint8_t* dst, LinePlane plane) override;

private:
    bool CanStretch() const override { return settings_.inWidth >= StretchedInputs(); }
    void StretchLine(const uint8_t* src, uint8_t* dst, LinePlane plane) override;

    const Table& StretchTable() const;
    uint32_t StretchedInputs() const;
    void FilterLine(const uint8_t* src, int count, int stride, const Table& table, uint8_t* dst);
};

}  // namespace conversion
