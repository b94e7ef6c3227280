// One parsed macroblock: all that reconstruction needs to turn it into samples.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "Decoder/macroblock/MbPosition.h"
#include "common/H264Tables.h"

namespace decoder {

// Coefficient blocks are numbered: 0-15 luma in luma4x4BlkIdx order, then the following.
inline constexpr int kLumaBlocks = 16;
inline constexpr int kFirstChromaDcBlock = 16;  // Cb, Cr.
inline constexpr int kFirstChromaAcBlock = 18;  // Four of Cb, four of Cr.
inline constexpr int kLumaDcBlock = 26;
inline constexpr int kCoefficientBlocks = 27;

constexpr int ChromaAcBlock(int component, int index = 0) { return kFirstChromaAcBlock + 4 * component + index; }

template <typename... Block>
constexpr uint32_t BlockBits(Block... blocks) {
    return ((1U << blocks) | ...);
}
inline constexpr uint32_t kTopRowBlocks = BlockBits(0, 1, 4, 5);
inline constexpr uint32_t kLeftColumnBlocks = BlockBits(0, 2, 8, 10);
inline constexpr uint32_t kChromaDcBlocks = BlockBits(kFirstChromaDcBlock, kFirstChromaDcBlock + 1);

// Positions within a macroblock count 4x4 blocks.
constexpr int BlockColumn(int luma4x4BlkIdx) { return (luma4x4BlkIdx & 1) | (luma4x4BlkIdx >> 1 & 2); }
constexpr int BlockRow(int luma4x4BlkIdx) { return (luma4x4BlkIdx >> 1 & 1) | (luma4x4BlkIdx >> 2 & 2); }
constexpr int RasterBlock(int x, int y) { return 4 * y + x; }
constexpr int QuadrantAt(int x, int y) { return (x >> 1) | (y & 2); }
constexpr int QuadrantColumn(int quadrant) { return 2 * (quadrant & 1); }
constexpr int QuadrantRow(int quadrant) { return quadrant & 2; }

inline constexpr auto kBlkIdxToRaster = [] {
    std::array<uint8_t, kLumaBlocks> raster{};
    for (int block = 0; block < kLumaBlocks; ++block) raster[block] = RasterBlock(BlockColumn(block), BlockRow(block));
    return raster;
}();

// The luma bits of a mask by block number, reordered to raster order.
constexpr uint16_t RasterMask(uint32_t blocks) {
    return static_cast<uint16_t>((blocks & 0xC3C3) | (blocks & 0x0C0C) << 2 | (blocks & 0x3030) >> 2);
}

// QP of Y, Cb and Cr (8.5.8).
constexpr std::array<uint8_t, 3> PlaneQps(int QPY, const std::array<int, 2>& chroma_qp_index_offset) {
    const auto chroma = [QPY](int offset) { return h264::kChromaQp[std::clamp(QPY + offset, 0, h264::kMaxQp)]; };
    return {static_cast<uint8_t>(QPY), chroma(chroma_qp_index_offset[0]), chroma(chroma_qp_index_offset[1])};
}

// Bit luma4x4BlkIdx: that block may predict from the samples on this side. An 8x8 block uses the bit of its first
// block.
struct IntraAvailability {
    uint16_t left;
    uint16_t top;
    uint16_t topright;
    uint16_t topleft;
};

struct IntraParameters {
    IntraAvailability available;
    std::array<uint8_t, kLumaBlocks> intra_pred_modes;  // By luma4x4BlkIdx.
    uint8_t Intra16x16PredMode;
    uint8_t intra_chroma_pred_mode;
};

struct InterParameters {
    static constexpr int kEqualWeights = 32;

    Partitioning partitioning;
    const int8_t (*ref_idx)[4];              // By list and quadrant; negative where the list is not used.
    const MotionVector (*mv)[kLumaBlocks];   // By list and raster position.
    std::array<int16_t, 4> implicit_weight;  // w1 per quadrant, with implicit weighting only.
};

// 256 luma samples, then 64 of Cb and of Cr.
inline constexpr int kPcmLumaBytes = kMbSize * kMbSize;
inline constexpr int kPcmChromaBytes = kChromaMbSize * kChromaMbSize;
constexpr int PcmBytes(bool has_chroma) { return kPcmLumaBytes + (has_chroma ? 2 * kPcmChromaBytes : 0); }

struct Macroblock {
    MbPosition position;
    MbKind mb_kind;
    uint8_t mb_type;  // Inter macroblocks only; 0 when skipped.
    uint8_t coded_block_pattern;
    bool transform_size_8x8_flag;
    std::array<uint8_t, 3> qp;
    IntraParameters intra;
    InterParameters inter;
    const uint8_t* pcm_samples;

    // Bit per block that has levels. The other blocks of its 8x8 square are zero; the rest of `coeffs` holds leftovers.
    // An 8x8 block has the bits and the storage of its four 4x4 blocks.
    uint32_t coeff_mask;
    alignas(16) int16_t coeffs[kCoefficientBlocks * 16];

    bool IsIntra() const { return (mb_kind & kIntraKinds) != 0; }
    bool HasLevels(int block) const { return (coeff_mask >> block & 1) != 0; }
    int16_t* Levels(int block) { return coeffs + 16 * block; }
    const int16_t* Levels(int block) const { return coeffs + 16 * block; }
};

}  // namespace decoder
