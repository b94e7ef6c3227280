// From a decoded planar picture to the host's raster size and pixel layout.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codec/CodecSide.h"
#include "codec/scale/PictureScaler.h"
#include "common/FormatRecords.h"
#include "conversion/raster/OutputFormatterStage.h"

namespace codec {

class PictureExporter {
public:
    PictureExporter() = default;
    PictureExporter(const PictureExporter&) = delete;

    // Throws std::bad_alloc.
    int Open(const UncompressedFormatParams_t& host, const CompInfo_t& row);

    // `picture` has the coded size.
    int Export(const Planes& picture, const FrameParams& params, bool tentFilter, uint8_t* raster);

private:
    int RecreateOutputStage(const UncompressedFormatParams_t& host, const CompInfo_t& row);

    conversion::FormatterFactory factory_;
    conversion::COutputFormatterStage stage_{&factory_};

    PictureSize outputSize_;
    std::unique_ptr<PictureScaler> scaler_;  // null when the output has the coded size
    std::vector<uint8_t> scaled_;
};

}  // namespace codec
