// Where the 8x8 blocks of a macroblock lie.
#pragma once

#include <array>
#include <cstdint>

#include "conversion/formatter/FormatterInfo.h"

namespace conversion {

inline constexpr int kBlockSize = 8;
inline constexpr int kBlockSamples = kBlockSize * kBlockSize;
inline constexpr int kMacroblockSize = 16;

// What a block holds. An upper block is followed by its lower one where there is one across, and by the upper right,
// lower left and lower right ones where there are two.
enum BlockRole { kLumaBlocks = 0, kCbBlocks = 4, kCrBlocks = 6, kRedBlocks = 8, kGreenBlocks = 12, kBlueBlocks = 16 };

// By role, the start of each block in its macroblock, in rows of 8 samples.
using BlockOrder = std::array<uint16_t, 20>;

constexpr BlockOrder BlockOrderOf(BlockLayout layout) {
    switch (layout) {
        case BlockLayout::HalfCrFirstAlias:
        case BlockLayout::HalfCrFirst: return {0, 8, 0, 0, 24, 0, 16, 0};
        case BlockLayout::HalfCbFirst: return {0, 8, 0, 0, 16, 0, 24, 0};
        case BlockLayout::CrFirst: return {0, 8, 16, 24, 48, 56, 32, 40};
        case BlockLayout::Alternating: return {0, 8, 16, 24, 32, 48, 40, 56};
        case BlockLayout::Rgb: return {0, 8, 16, 24, 32, 40, 48, 56, 0, 8, 48, 56, 16, 24, 64, 72, 32, 40, 80, 88};
        default: return {0, 8, 16, 24, 32, 40, 48, 56};
    }
}

constexpr bool HasLowerBlocks(BlockLayout layout) {
    using enum BlockLayout;
    return layout != HalfCrFirstAlias && layout != HalfCrFirst && layout != HalfCbFirst;
}

}  // namespace conversion
