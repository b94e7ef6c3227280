// Boundary strengths (H.264 8.7.2.1).
#pragma once

#include <array>
#include <cstdint>

#include "Decoder/deblock/EdgeSite.h"

namespace decoder {

// A word per edge, from the macroblock's border inwards; byte k is the bS of the edge's k-th quarter. An edge that is
// not there has 0, and a bS of 4 always fills its word.
struct MbStrengths {
    std::array<uint32_t, 4> vertical;
    std::array<uint32_t, 4> horizontal;
    // On a mixed left edge, `vertical[0]` is for the lines that face the top macroblock and this for the others.
    uint32_t second_left;
};

constexpr uint32_t UniformEdge(uint32_t bS) { return bS * 0x01010101; }

// The records and the motion of the macroblock and of its neighbours are final.
MbStrengths ComputeBS(const CodedPicture& picture, const EdgeSite& site);

// For a top edge between a frame and a field macroblock, where motion plays no part.
uint32_t MixedTopEdgeBS(const DeblockRecord& current, const DeblockRecord& above);

}  // namespace decoder
