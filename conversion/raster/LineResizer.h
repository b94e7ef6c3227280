// Takes lines between the host's width and pixel format and the codec's narrower 8-bit lines, in one direction.
#pragma once

#include <cstdint>

#include "common/AlignedBuffer.h"
#include "conversion/raster/ComponentTypeConverter.h"
#include "conversion/raster/RasterFormat.h"
#include "conversion/resample/TablesPQ.h"

namespace conversion {

// A plane of low bits is not its business.
class LineResizer {
public:
    // Refuses the pixel formats that it cannot convert, and with `kCmNoTransmogrifier` two widths without a filter.
    CMResult Setup(const RasterFormatDescription& format, bool encoding);

    // The 8-bit format in which the lines are resized.
    const PixelFormat& CodecPixels() const { return codecPixels_; }

    CMResult ToCodec(const LineRun& host, const LineRun& codec) const;
    CMResult ToHost(const LineRun& codec, const LineRun& host) const;
    CMResult PaintHostBlack(const LineRun& host) const;

private:
    void Resize(const uint8_t* src, uint8_t* dst) const;
    CMResult ConvertToHost(uint8_t* hostLine, size_t bytes) const;

    PixelFormat codecPixels_;
    int hostWidth_ = 0;
    int srcWidth_ = 0;
    int dstWidth_ = 0;
    const ResampleTablePQ* table_ = nullptr;  // null for lines that are copied or halved

    bool converts_ = false;
    bool toRgb_ = false;
    ComponentTypeConverter converter_;
    AlignedBuffer converterBuffer_;  // one line of the host's width, in `codecPixels_`
};

}  // namespace conversion
