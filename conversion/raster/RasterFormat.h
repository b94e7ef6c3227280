// What a transmogrifier knows about the two data formats that it stands between.
#pragma once

#include <cstdint>

#include "conversion/raster/RasterInfo.h"
#include "conversion/raster/RasterLayout.h"
#include "interfaces/HostObjects.h"

namespace conversion {

// The size of a compression format's pictures. Heights count the lines of one field.
struct CodedSize {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fieldCount = 0;
    uint32_t rasterWidth = 0;  // the picture that is displayed
    uint32_t rasterHeight = 0;

    // Some formats code what a host thinks of as one field. A raster of their coded size that claims to hold a single
    // field then holds the whole picture.
    bool IsOneFieldOfTheRaster(DF_RasterGeometryType_t geometry) const;
};

struct RasterFormatDescription {
    // The host's side.
    PixelFormat pixels;
    DF_SignalStandard_t signalStandard{};
    DF_Resolution_t resolution{};
    DF_BufferFieldOrder_t fieldOrder{};
    DF_RasterGeometryType_t rasterGeometry{};
    RasterInfo_t raster;

    // The codec's side.
    CodedSize coded;
    DF_SignalStandard_t codedSignalStandard{};
    DF_FrameLayout_t codedFrameLayout{};
    uint32_t codedFirstActiveLine = 0;
    uint32_t codedSecondFieldFirstLine = 0;
    uint32_t codedLineOffset = 0;
    uint32_t codedField2LineOffset = 0;
    bool jfifFamily = false;

    // Lines from the first active line of a host field down to the first coded line of that field.
    int Field1Offset() const;
    int Field2Offset() const;

    // How the host stores its signal standard's raster.
    RasterLayout HostLayout() const;

    // How a picture of the coded size is stored at the host's resolution, field order and pixel format.
    RasterLayout CodedLayout() const;

    // Whether the host's buffer has only every other line of the picture.
    bool HoldsOneField() const;
};

// Returns `kCmUnknownRaster` when no raster has the host's standard, resolution and field order. The host's code is
// returned for an attribute that cannot be read, except that the family, the line offsets and the second field's first
// line may be absent.
CMResult ReadRasterInfo(CDF& compressed, UDF& uncompressed, RasterFormatDescription& format);

}  // namespace conversion
