// The rasters that a host can hand in, and the bytes that their lines take.
#pragma once

#include <array>
#include <cstdint>

#include "interfaces/Vocabulary.h"

namespace conversion {

struct RasterInfo_t {
    DF_SignalStandard_t signalStandard{};
    uint32_t fieldCount = 0;
    uint32_t lineCount = 0;  // of each of the `fieldCount` fields
    uint32_t width = 0;
    DF_Resolution_t resolution{};
    DF_BufferFieldOrder_t fieldOrder{};
    bool standardDefinition = false;
    uint32_t blankingLines = 0;  // above each field, where the geometry has them
    // In the signal standard's own line numbering.
    uint32_t firstActiveLine = 0;
    uint32_t secondFieldFirstLine = 0;

    bool operator==(const RasterInfo_t&) const = default;
};

extern const std::array<RasterInfo_t, 65> RasterDefinitionTable;

// Null for a raster that does not exist.
const RasterInfo_t* LookupRasterDefinition(DF_SignalStandard_t standard, DF_Resolution_t resolution,
                                           DF_BufferFieldOrder_t fieldOrder);

// The lines of a frame; 0 for a standard that is not a high-definition one.
constexpr int HighDefinitionLines(DF_SignalStandard_t standard) {
    using enum DF_SignalStandard_t;
    if (standard == Hd1080Interlaced || standard == Hd1080Progressive) return 1080;
    return standard == Hd720Progressive ? 720 : 0;
}

struct PixelFormat {
    DF_ColorSpace_t colorSpace{};
    DF_ComponentType_t componentType{};
    DF_ColorComponentOrder_t componentOrder{};

    constexpr PixelFormat WithBytes() const { return {colorSpace, DF_ComponentType_t::Byte, componentOrder}; }
    constexpr bool HasLowBitPlane() const { return componentType == DF_ComponentType_t::Split2_8; }
};

constexpr bool IsYCbCr(DF_ColorSpace_t space) {
    return space == DF_ColorSpace_t::YCbCr601 || space == DF_ColorSpace_t::YCbCr709;
}

// 10Bit_2_8: the bytes of the 8-bit plane whose low bits share one byte.
inline constexpr int kBytesPerLowBitByte = 4;

// 0 for an unknown format. A 10Bit_2_8 line counts its 8-bit plane only, and a V210 line is whole groups of 48 pixels.
uint32_t GetBytesPerLine(uint32_t width, const PixelFormat& format);

}  // namespace conversion
