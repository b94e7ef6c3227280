// The decoder side's last stop: writes a planar picture into the host's raster through the output formatter of the
// host's pixel layout, both fields of an interleaved frame a line of each in turn, other layouts field by field.
// Results are the codes of common/ErrorCodes.h, or the formatter's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/FormatRecords.h"
#include "conversion/formatter/FormatterFactory.h"
#include "conversion/raster/RasterLayout.h"

namespace conversion {

struct PlanarPicture {
    const uint8_t* luma = nullptr;
    const uint8_t* cb = nullptr;
    const uint8_t* cr = nullptr;
    uint32_t lines = 0;  // 1, or even
    // Samples from one row to the next; 0 where the rows have no gaps between them.
    ptrdiff_t lumaStride = 0;
    ptrdiff_t chromaStride = 0;
    // Where these are false, the planes have a chroma row above or below the lines handed in.
    bool firstStrip = true;
    bool lastStrip = true;
};

struct OutputRaster {
    uint8_t* data = nullptr;
    uint32_t linePitch = 0;  // 0 for packed lines
    uint32_t fieldGap = 0;
};

class COutputFormatterStage {
public:
    // The factory outlives the stage.
    explicit COutputFormatterStage(const FormatterFactory* factory) : factory_(factory) {}

    bool HasFormatterFactory() const { return factory_ != nullptr; }

    // Neither record is kept. Only 8-bit YCbCr rasters can have a reduced resolution.
    int SetupOutputFormatter(const UncompressedFormatParams_t& host, const CompInfo_t& format);

    // The picture has the size of the format's raster where a high-definition host asks for its active picture, and
    // the coded size otherwise. The caller has made sure that the raster is large enough.
    int FormatOutputFrame(const PlanarPicture& picture, const OutputRaster& raster, bool tentFilter);

private:
    void ChooseStructure(const UncompressedFormatParams_t& host, const CompInfo_t& format);
    int FormatFullSize(const PlanarPicture& picture, const RasterBuffer& raster);
    int FormatReduced(const PlanarPicture& picture, const RasterBuffer& raster);

    // Where one call of the formatter writes, and from which lines of the picture.
    struct Pass {
        int pictureField = 0;
        int region = 0;
        int firstRasterLine = 0;
        bool secondField = false;
    };
    int FormatLines(const PlanarPicture& picture, const RasterBuffer& raster, const Pass& pass, uint32_t lineCount);
    FieldLines FieldOf(const PlanarPicture& picture, const RasterBuffer& raster, const Pass& pass) const;
    bool SharesTheOnlyChromaRow(const PlanarPicture& picture) const;

    const FormatterFactory* factory_;
    std::unique_ptr<CDCTOutputFormatter> outputFormatter_;
    FormatterInfo_t info_;
    RasterLayout layout_;
    DF_BufferFieldOrder_t structureCode_{};
    bool progressiveChroma_ = false;
};

}  // namespace conversion
