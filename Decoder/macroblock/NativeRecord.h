// The macroblock record of native mode: a parsed macroblock, complete enough to be reconstructed and deblocked
// elsewhere. The layout is a format shared with the consumer. Arrays of 16 are in luma4x4BlkIdx order.
#pragma once

#include <cstdint>

#include "Decoder/macroblock/Macroblock.h"

namespace decoder {

inline constexpr int kNeighbourSlots = 19;

// `mb_kind` of a P_Skip frame macroblock with a zero vector. B_Direct_16x16 has no kind of its own here.
inline constexpr uint16_t kNativeStillPSkip = kMbPSkip | kMbPInter;

// I_PCM samples lie in `coeffs`, 16 to a block: luma in the luma blocks, chroma in the chroma AC blocks.
constexpr int NativePcmBlock(int sample) {
    return sample < kPcmLumaBytes ? sample / 16 : kFirstChromaAcBlock + (sample - kPcmLumaBytes) / 16;
}

struct DECODER_MB_STRUCTURE {
    int32_t next_mb_addr;  // Record index of the slice's next macroblock, -1 after its last.
    uint32_t mb_field_decoding_flag;
    uint16_t mb_kind;
    uint16_t Intra16x16PredMode;
    uint8_t mb_type;
    uint8_t intra_chroma_pred_mode;
    uint8_t mb_structure;
    uint8_t QPY;
    uint32_t disable_deblocking_filter_idc;
    uint32_t luma_y;       // First luma row, counted in the macroblock's own frame or field.
    uint32_t luma_offset;  // Of the first luma sample, from the start of the frame's plane.
    uint32_t mb_x;
    uint32_t mb_y;
    uint32_t transform_size_8x8_flag;
    uint32_t left_available;  // Whether the left and the top macroblock edge are filtered.
    uint32_t top_available;
    int32_t FilterOffsetA;
    int32_t FilterOffsetB;
    int32_t slice_num;  // -1 when no slice covered the macroblock.
    uint32_t coded_block_pattern;
    uint32_t coeff_mask;
    uint16_t intra_avail_left;
    uint16_t intra_avail_top;
    uint16_t intra_avail_topright;
    uint16_t intra_avail_topleft;
    const DECODER_MB_STRUCTURE* neighbours[kNeighbourSlots];
    // Boundary strengths, edge by edge from the macroblock's border inwards: 4 per edge, or 16 in an MBAFF frame.
    uint8_t bs_horizontal[64];
    uint8_t bs_vertical[64];
    int8_t ref_idx[2][16];
    MotionVector mv[2][16];
    uint8_t intra_pred_modes[16];
    int16_t implicit_weight[16];
    uint8_t padding[8];
    int16_t coeffs[kCoefficientBlocks][16];
};
static_assert(sizeof(DECODER_MB_STRUCTURE) == 1440);

}  // namespace decoder
