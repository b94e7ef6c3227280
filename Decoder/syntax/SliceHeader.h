// The slice header (H.264 7.3.3). Fields that a slice does not carry are zero.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "Decoder/DecodeFlags.h"
#include "Decoder/macroblock/SliceParameters.h"
#include "Decoder/syntax/NalUnit.h"
#include "Decoder/syntax/ParameterSets.h"

namespace decoder {

inline constexpr int kMaxLog2WeightDenom = 7;

// How many reference lists a slice of this type uses.
constexpr int ListCount(SliceType type) { return type == SliceType::I ? 0 : type == SliceType::P ? 1 : 2; }

// What the flags of the picture parameter set mean for a P or B slice.
constexpr Weighting WeightingOf(SliceType type, bool weighted_pred_flag, int weighted_bipred_idc) {
    if (type == SliceType::B) return static_cast<Weighting>(weighted_bipred_idc);
    return weighted_pred_flag ? Weighting::Explicit : Weighting::Default;
}

// What all slices of a picture have in common, and the next picture has not (7.4.1.2.4).
struct PictureKey {
    bool IdrPicFlag = false;
    bool is_reference = false;
    MbStructure structure = kFrameMb;
    uint32_t frame_num = 0;
    uint32_t idr_pic_id = 0;
    uint32_t pic_order_cnt_lsb = 0;
    int32_t delta_pic_order_cnt_bottom = 0;
    std::array<int32_t, 2> delta_pic_order_cnt{};

    bool IsField() const { return structure != kFrameMb; }
    bool operator==(const PictureKey&) const = default;
};

// reordering_of_pic_nums_idc.
enum class Reordering : uint32_t { SubtractPicNum, AddPicNum, LongTerm, End };

struct ReorderingCommand {
    Reordering operation = Reordering::End;
    uint32_t value = 0;  // abs_diff_pic_num_minus1 or long_term_pic_num.
};

// memory_management_control_operation.
enum class Mmco : uint32_t {
    End,
    UnmarkShortTerm,
    UnmarkLongTerm,
    ShortTermToLongTerm,
    LimitLongTermIndex,
    UnmarkAll,
    CurrentToLongTerm,
};

struct MemoryManagementOp {
    Mmco operation = Mmco::End;  // May be an unknown value, which does nothing.
    uint32_t difference_of_pic_nums_minus1 = 0;
    uint32_t long_term_pic_num = 0;
    uint32_t long_term_frame_idx = 0;
    uint32_t max_long_term_frame_idx_plus1 = 0;
};

struct DecRefPicMarking {
    static constexpr size_t kMaxOperations = 15;

    bool long_term_reference_flag = false;
    bool adaptive_ref_pic_marking_mode_flag = false;
    std::array<MemoryManagementOp, kMaxOperations> operations;  // Padded with Mmco::End.

    // Whether the picture restarts frame numbers and order counts, as an IDR picture does.
    bool HasMmco5() const;
};

using ReferenceWeights = std::array<PredictionWeight, 3>;  // Y, Cb, Cr.

// What the header says about one reference list, by reference index.
struct ListSyntax {
    int num_ref_idx_active = 0;
    std::array<ReorderingCommand, kMaxReferences> reordering;  // Padded with Reordering::End.
    std::array<ReferenceWeights, kMaxReferences> weights;
};

struct SliceHeader {
    // Valid until the next parameter set is read.
    const DECODER_SPS_STRUCTURE* sps = nullptr;
    const DECODER_PPS_STRUCTURE* pps = nullptr;

    int nal_ref_idc = 0;
    int first_mb_in_slice = 0;
    SliceType slice_type = SliceType::I;
    PictureKey key;
    bool MbaffFrameFlag = false;
    uint32_t redundant_pic_cnt = 0;
    bool direct_spatial_mv_pred_flag = false;
    std::array<ListSyntax, 2> lists;
    Weighting weighting = Weighting::Default;
    int luma_log2_weight_denom = 0;
    int chroma_log2_weight_denom = 0;
    DecRefPicMarking marking;
    int cabac_init_idc = 0;
    int SliceQPY = 0;
    DeblockSettings deblocking{DeblockMode::AllEdges};
    uint32_t slice_group_change_cycle = 0;
};

// Reads into a fresh `header` and leaves `bits` at the slice data. On success every value is in the range that the
// macroblock layer relies on, and the sequence parameter set is one that can be decoded.
int ReadSliceHeader(BITSTREAM_READER& bits, const NalUnit& unit, const ParameterSets& sets, DecodeFlags flags,
                    SliceHeader& header);

}  // namespace decoder
