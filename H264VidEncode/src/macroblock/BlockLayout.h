// How the blocks of a macroblock are numbered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "H264VidEncode/src/core/PictureTypes.h"
#include "H264VidEncode/src/dsp/BlockSize.h"

namespace encoder {

inline constexpr int kChromaMbSize = kMbSize / 2;

// Coefficient blocks: 0 to 15 are the luma blocks by luma4x4BlkIdx, then come the following. Cr follows Cb.
inline constexpr int kLumaBlocks = 16;
inline constexpr int kChromaDcBlock = 16;
inline constexpr int kChromaAcBlock = 18;  // Four blocks a plane, in raster order.
inline constexpr int kLumaDcBlock = 26;
inline constexpr int kCoefficientBlocks = 27;

// The same blocks as bits of a nonzero_block_mask.
inline constexpr uint32_t kLumaBlockBits = 0xFFFF;
inline constexpr uint32_t kChromaDcBits = 0x3U << kChromaDcBlock;
inline constexpr uint32_t kChromaAcBits = 0xFFU << kChromaAcBlock;

struct BlockPosition {
    uint8_t x, y;
};

// The top-left sample of each luma block (H.264 6.4.3).
inline constexpr auto BLOCK_XY_TABLE = [] {
    std::array<BlockPosition, kLumaBlocks> table{};
    for (int block = 0; block < kLumaBlocks; ++block) {
        table[block].x = 4 * ((block & 1) + (block >> 1 & 2));
        table[block].y = 4 * ((block >> 1 & 1) + (block >> 2 & 2));
    }
    return table;
}();

// The luma block that holds a sample.
constexpr int block_at(int x, int y) { return (x >> 2 & 1) + (y >> 1 & 2) + (x >> 1 & 4) + (y & 8); }

constexpr ptrdiff_t block_offset(int block, ptrdiff_t stride = kMbSize) {
    return BLOCK_XY_TABLE[block].y * stride + BLOCK_XY_TABLE[block].x;
}

}  // namespace encoder
