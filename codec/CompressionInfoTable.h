// The 42 compression formats. The table is constant; an instance adjusts its own copy of a row.
#pragma once

#include <cstdint>
#include <span>

#include "common/FormatRecords.h"

namespace codec {

extern const std::span<const CompInfo_t> CompressionInfoTable;

// Null unless both match.
const CompInfo_t* FindCompression(uint32_t compressionId, DF_SignalStandard_t standard);

// A format that codes one field of 1080 interlaced lines publishes a raster of 540, but converts to and from the frame.
CompInfo_t WithFullHeightRaster(CompInfo_t row);

constexpr bool IsHighDefinition(DF_SignalStandard_t standard) {
    using enum DF_SignalStandard_t;
    return standard == Hd1080Interlaced || standard == Hd1080Progressive || standard == Hd720Progressive;
}

// The coded width of every standard-definition format. The transmogrifier, not the codec, brings it to 720.
inline constexpr uint32_t kStandardDefinitionCodedWidth = 352;

// The 2 Mbit/s proxies are scaled in both directions by the rescaling engine. All other reduced formats are resampled
// line by line.
constexpr bool UsesRescalingEngine(const CompInfo_t& row) {
    return row.compressionId >= 3476 && row.compressionId <= 3479;
}

}  // namespace codec
