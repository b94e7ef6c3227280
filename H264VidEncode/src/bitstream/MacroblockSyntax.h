// Which syntax elements a macroblock has, and in which order (H.264 7.3.4, 7.3.5). How each is coded is left to a
// writer of elements: there is one for CAVLC and one for CABAC.
#pragma once

#include <span>

#include "H264VidEncode/src/core/SliceContext.h"
#include "H264VidEncode/src/macroblock/Partitions.h"

namespace encoder {

// The kinds of residual block; the values are ctxBlockCat (H.264 Table 9-42).
enum BlockCategory : uint8_t { kCatLumaDc, kCatLumaAc, kCatLuma4x4, kCatChromaDc, kCatChromaAc, kCatLuma8x8 };

struct ResidualBlock {
    BlockCategory category;
    // Also selects the block's slots in the work record and its bit in nonzero_block_mask.
    int index;                        // among the coefficient blocks of the macroblock
    bool coded;                       // some level is not zero; otherwise the levels mean nothing
    std::span<const int16_t> levels;  // in scan order, as many as the category has
};

inline bool is_bottom_of_pair(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work) {
    return slice.MbaffFrameFlag && work.CurrMbAddr % 2 == 1;
}

// The top macroblock of a pair carries the pair's mb_field_decoding_flag, unless it is skipped.
inline bool field_flag_is_written(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work) {
    return is_bottom_of_pair(slice, work) && work.neighbour_mbs[kSlotCurrent]->mb_coded;
}

// Drives one macroblock through an ElementWriter, which is bound at compile time. The writer must
// be constructible from slice, work and state, define kHasP8x8Ref0 and have a method for each
// element called here.
template <typename ElementWriter>
class MacroblockSyntax {
public:
    MacroblockSyntax(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work, EntropyState& state)
        : slice_(slice), work_(work), mb_(*work.cur_mb), state_(state), out_(slice, work, state) {}

    // Returns the bits written.
    int write() {
        // The writer counts all its bits, so the macroblock's share is a difference. With CAVLC,
        // the code for a skip run is charged to the macroblock that ends it.
        const int start = out_.bits_written();
        // Comes before the test of mb_coded because skipped macroblocks have to be registered too.
        out_.begin_macroblock();
        if (mb_.mb_coded) {
            if (slice_.MbaffFrameFlag && !field_flag_is_written(slice_, work_)) out_.mb_field_decoding_flag();
            macroblock_layer();
        }
        // The QP predictor moves only when mb_qp_delta was written; otherwise a decoder would not
        // know of the change. Without a residual the delta counts as zero for the next macroblock.
        if (has_residual()) state_.QP_prev = mb_.QP_Y;
        state_.prev_mb_qp_delta = has_residual() ? work_.mb_qp_delta : 0;
        return out_.bits_written() - start;
    }

private:
    bool has_residual() const {
        // Intra 16x16 counts even with an empty pattern, since its luma DC block is written
        // regardless.
        return mb_.mb_coded && (mb_.mb_type == kMbI16x16 || mb_.cbp_luma != 0 || mb_.cbp_chroma != 0);
    }

    void macroblock_layer() {
        out_.mb_type();
        if (mb_.is_intra()) {
            intra_prediction();
        } else {
            inter_prediction();
        }
        if (mb_.mb_type != kMbI16x16) out_.coded_block_pattern();
        // Inter macroblocks send this flag after the pattern, and only if there is luma to
        // transform. Intra macroblocks send it ahead of their prediction modes, which depend on
        // it.
        if (!mb_.is_intra() && mb_.cbp_luma != 0 && slice_.transform_8x8_mode_flag && work_.transform_8x8_allowed) {
            out_.transform_size_8x8_flag();
        }
        if (has_residual()) {
            out_.mb_qp_delta();
            luma_residual();
            chroma_residual();
        }
    }

    void intra_prediction() {
        if (mb_.mb_type != kMbI16x16) {
            if (slice_.transform_8x8_mode_flag) out_.transform_size_8x8_flag();
            const bool is_8x8 = mb_.mb_type == kMbI8x8;
            // An 8x8 block reads its mode from the first of the four 4x4 entries that it covers.
            for (int block = 0; block < kLumaBlocks; block += is_8x8 ? 4 : 1) {
                const int mode = mb_.intra_pred_modes[block];
                const int predicted = is_8x8 ? work_.pred_intra8x8_modes[block / 4] : work_.pred_intra4x4_modes[block];
                out_.prev_intra_pred_mode_flag(mode == predicted);
                // The predicted mode is ruled out by the flag, so the modes above it move down by
                // one: with 2 predicted, mode 5 is sent as 4 and mode 1 stays 1.
                if (mode != predicted) out_.rem_intra_pred_mode(mode < predicted ? mode : mode - 1);
            }
        }
        out_.intra_chroma_pred_mode();
    }

    void inter_prediction() {
        const bool is_b = slice_.slice_type == SliceType::B;
        if (is_b ? mb_.mb_type == kMbB8x8 : mb_.mb_type == kMbP8x8 || mb_.mb_type == kMbP8x8Ref0) {
            for (int type : mb_.sub_mb_type) out_.sub_mb_type(type);
        }
        const int lists = is_b ? 2 : 1;
        const bool refs_are_implied = ElementWriter::kHasP8x8Ref0 && !is_b && mb_.mb_type == kMbP8x8Ref0;
        for (int list = 0; list < lists; ++list) {
            // With a single reference in the list there is nothing to choose, so no index is sent.
            if (work_.ref_cmax[list] == 0 || refs_are_implied) continue;
            for (const Partition& partition : mb_partitions(mb_, slice_.slice_type)) {
                if (partition.uses(list)) out_.ref_idx(list, partition.block);
            }
        }
        // All reference indices of both lists precede the first vector difference, hence the
        // separate loops. Vectors go by the motion partitions, which can be finer than those that
        // carry a reference.
        const PartitionList partitions = motion_partitions(mb_, slice_.slice_type);
        for (int list = 0; list < lists; ++list) {
            for (const Partition& partition : partitions) {
                if (partition.uses(list)) out_.mvd(list, partition.block);
            }
        }
    }

    void luma_residual() {
        const bool is_16x16 = mb_.mb_type == kMbI16x16;
        if (is_16x16) residual_block(kCatLumaDc, kLumaDcBlock);
        const BlockCategory category = is_16x16 ? kCatLumaAc : mb_.transform_size_8x8_flag ? kCatLuma8x8 : kCatLuma4x4;
        for (int block = 0; block < kLumaBlocks; block += category == kCatLuma8x8 ? 4 : 1) {
            // Each bit of cbp_luma stands for four consecutive blocks: block 13 is governed by bit
            // 3.
            if (mb_.cbp_luma >> (block / 4) & 1) residual_block(category, block);
        }
    }

    void chroma_residual() {
        if (mb_.cbp_chroma == 0) return;
        // These loops rely on the block numbering: chroma DC, then chroma AC, then luma DC. A
        // cbp_chroma of 1 stops after the DC blocks.
        for (int block = kChromaDcBlock; block < kChromaAcBlock; ++block) residual_block(kCatChromaDc, block);
        if (mb_.cbp_chroma == 1) return;
        for (int block = kChromaAcBlock; block < kLumaDcBlock; ++block) residual_block(kCatChromaAc, block);
    }

    void residual_block(BlockCategory category, int index) {
        // Indexed by BlockCategory, so the order must match the enum. AC blocks have 15 levels
        // because their first slot belongs to the DC coefficient, which is why they start one slot
        // later.
        static constexpr size_t kLevelCount[] = {16, 15, 16, 4, 15, 64};
        const int first = category == kCatLumaAc || category == kCatChromaAc ? 1 : 0;
        // A block can be empty although its pattern bit is set; it is still passed on, so that the
        // writer can signal that.
        const bool coded = (mb_.nonzero_block_mask >> index & 1) != 0;
        out_.residual_block({category, index, coded, {work_.levels(index) + first, kLevelCount[category]}});
    }

    const SLICE_CONTEXT& slice_;
    const MB_WORK_RECORD& work_;
    const MACROBLOCK_RECORD& mb_;
    EntropyState& state_;
    ElementWriter out_;
};

// Writes the macroblock for good.
template <typename ElementWriter>
int write_macroblock(SLICE_CONTEXT& slice, const MB_WORK_RECORD& work) {
    const int bits = MacroblockSyntax<ElementWriter>(slice, work, slice.entropy).write();
    // A macroblock that sent no delta takes over the predictor, the QP that a decoder will assume
    // for it. For the others this changes nothing, as write() has just set QP_prev from their
    // QP_Y.
    work.cur_mb->QP_Y = slice.entropy.QP_prev;
    return bits;
}

}  // namespace encoder
