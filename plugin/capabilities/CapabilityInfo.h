// How a codec class describes what it can do.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/FormatRecords.h"
#include "interfaces/Guid.h"

namespace plugin {

// A family of uncompressed formats. The first ten words are sets of the host's single-bit codes.
struct CapabilityMasks {
    uint32_t colorSpaces;
    uint32_t componentOrders;
    uint32_t chromaSubSamplings;
    uint32_t resolutions;
    uint32_t signalStandards;
    uint32_t componentTypes;
    uint32_t componentRanges;
    uint32_t fieldOrders;
    uint32_t lineOrientations;
    uint32_t rasterGeometries;
    _tqsBool opaque6572;
    uint32_t opaque57D0;
    _tqsBool opaque53CF;
};

// Pairs a run of compressed-format groups with a run of `CapabilityMasks` rows, both inclusive.
struct CapabilityRange {
    uint32_t firstGroup, lastGroup;
    uint32_t firstMasks, lastMasks;
};

// The formats as they stand when the codec is asked. The other tables outlive every instance.
struct CapabilityInfo_t {
    Guid codecId;
    std::vector<CompInfo_t> formats;
    std::span<const CapabilityMasks> uncompressedFormats;
    std::span<const CapabilityRange> encodeRanges;  // empty when the codec does not encode
    std::span<const CapabilityRange> decodeRanges;
};

// Appends every format of the family; the colour space varies slowest and the raster geometry fastest.
void ExpandCapabilityMasks(const CapabilityMasks& masks, std::vector<UncompressedFormatParams_t>& list);

}  // namespace plugin
