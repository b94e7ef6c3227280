// What outlives the coding of a macroblock: everything that its neighbours, the syntax writers and the deblocking read.
#pragma once

#include <array>
#include <cstdint>

#include "H264VidEncode/src/core/PictureTypes.h"
#include "H264VidEncode/src/dsp/Intra.h"
#include "H264VidEncode/src/macroblock/BlockLayout.h"

namespace encoder {

// mb_type codes. Inter codes depend on the slice type and are those of H.264 Tables 7-13 and 7-14.
inline constexpr uint8_t kMbP16x16 = 0;
inline constexpr uint8_t kMbP16x8 = 1;
inline constexpr uint8_t kMbP8x16 = 2;
inline constexpr uint8_t kMbP8x8 = 3;
inline constexpr uint8_t kMbP8x8Ref0 = 4;
inline constexpr uint8_t kMbPSkip = 5;
inline constexpr uint8_t kMbBDirect = 0;  // Also B_Skip.
inline constexpr uint8_t kMbB8x8 = 22;
inline constexpr uint8_t kMbI4x4 = 25;
inline constexpr uint8_t kMbI8x8 = 26;
inline constexpr uint8_t kMbI16x16 = 30;

inline constexpr uint8_t kSubMbBDirect = 0;

constexpr bool is_intra_type(int mb_type) { return mb_type >= kMbI4x4; }

inline constexpr int8_t kNoReference = -1;
inline constexpr int kMaxReferenceIndices = 32;

// One value for each luma block, by luma4x4BlkIdx.
template <class T>
using PerBlock = std::array<T, kLumaBlocks>;

template <class T>
using PerList = std::array<T, 2>;

// Vectors and indices are always in the macroblock's own frame or field units.
struct MACROBLOCK_RECORD {
    bool is_intra() const { return is_intra_type(mb_type); }
    void clear_motion(int list) {
        ref_idx[list].fill(kNoReference);
        mv[list] = mvd[list] = {};
    }

    uint8_t mb_type = 0;
    std::array<uint8_t, 4> sub_mb_type{};  // Tables 7-17 and 7-18; set for the 8x8 types only.
    bool mb_coded = false;                 // False for a skipped macroblock.
    bool mb_field_decoding_flag = false;   // Also set throughout a field picture.
    bool transform_size_8x8_flag = false;
    // The reference set that ref_idx selects from.
    PictureStructure field_parity = PictureStructure::Frame;
    int slice_num = -1;
    int QP_Y = 0;

    uint32_t nonzero_block_mask = 0;  // An 8x8 block sets its four bits together.
    uint8_t cbp_luma = 0;
    uint8_t cbp_chroma = 0;
    std::array<uint8_t, kCoefficientBlocks> blk_total_coeff{};  // Cleared at load, filled by the CAVLC writer.

    IntraChromaMode intra_chroma_pred_mode = kChromaDc;  // DC in inter macroblocks.
    PerBlock<IntraMode> intra_pred_modes{};              // DC outside I_NxN; an 8x8 mode fills its four entries.

    PerList<PerBlock<int8_t>> ref_idx{};    // kNoReference where the list is not used.
    PerList<PerBlock<MotionVector>> mv{};   // Zero where the list is not used.
    PerList<PerBlock<MotionVector>> mvd{};  // As written to the stream, in every block of its partition; else zero.

    // What the 16x16 search found, by [reference index][field macroblock][list]: candidates for the neighbours.
    std::array<std::array<PerList<MotionVector>, 2>, kMaxReferenceIndices> searched_16x16{};
};

}  // namespace encoder
