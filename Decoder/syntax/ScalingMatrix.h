// Scaling lists as parameter sets carry them, and the dequantisation factors that follow (H.264 7.3.2.1.1.1, 8.5.9).
#pragma once

#include <array>
#include <cstdint>

#include "Decoder/syntax/BitstrmReader.h"

namespace decoder {

struct ScalingTables;

inline constexpr int kScalingLists4x4 = 6;  // Intra Y, Cb, Cr, then inter Y, Cb, Cr.
inline constexpr int kScalingLists = 8;     // Then the 8x8 lists intra Y and inter Y.

struct ScalingMatrix {
    enum class Source : uint8_t { FallBack, Default, Explicit };

    bool present = false;
    std::array<Source, kScalingLists> source{};
    std::array<std::array<uint8_t, 64>, kScalingLists> lists{};  // In zigzag order.
};

// Reads the matrix's present flag and, when that is set, `listCount` lists.
ScalingMatrix ReadScalingMatrix(BITSTREAM_READER& bits, int listCount);

// Applies the fall-back rules of Table 7-2.
void BuildScalingTables(const ScalingMatrix& sequence, const ScalingMatrix& picture, ScalingTables& tables);

}  // namespace decoder
