// From the host's raster to the planar picture that the encoder takes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codec/CodecSide.h"
#include "codec/scale/PictureScaler.h"
#include "common/FormatRecords.h"
#include "conversion/formatter/Formatter.h"

namespace codec {

class PictureImporter {
public:
    // Returns 0, or kErrorCannotInstantiate for a pixel layout without a formatter. Throws std::bad_alloc.
    int Open(const UncompressedFormatParams_t& host, const CompInfo_t& row);

    PictureSize CodedSize() const { return codedSize_; }

    // Fills `picture`, which has the coded size.
    int Import(const uint8_t* raster, const FrameParams& params, bool tentFilter, uint8_t* picture);

private:
    void PlanScaling(const UncompressedFormatParams_t& host, const CompInfo_t& row);

    std::unique_ptr<conversion::CDCTInputFormatter> formatter_;
    conversion::FormatterInfo_t info_;
    PictureSize codedSize_;

    // Without scaling, the formatter writes the coded picture itself.
    bool scales_ = false;
    std::unique_ptr<PictureScaler> scaler_;  // null when the sizes fit no scaler
    PictureSize formattedSize_;
    std::vector<uint8_t> formatted_;
};

}  // namespace codec
