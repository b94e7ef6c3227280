/*
 * Writes the syntax on both sides of a slice's macroblocks, and starts and ends the slice's
 * entropy coder. The header fields follow the order in which a decoder parses them, and several
 * are present only for certain slice types or settings, so neither their order nor their
 * conditions can change alone. With CABAC the coder starts after the last header bit and is
 * flushed at the end; with CAVLC the end consists of a pending skip run and the trailing bits.
 */
#include "H264VidEncode/src/bitstream/SliceHeader.h"

namespace encoder {
namespace {

constexpr int kAllSlicesAlike = 5;  // added to slice_type
constexpr int kCabacInitIdc = 0;

void write_picture_identity(const PICTURE_CODER& coder, BIT_WRITER& bs) {
    const CurrentPicture& picture = coder.picture;
    bs_write(bs, picture.marking.numbering.frame_num, coder.sps.log2_max_frame_num);
    if (!coder.sps.frame_mbs_only_flag) {
        bs_write_flag(bs, is_field(picture.structure));
        if (is_field(picture.structure)) bs_write_flag(bs, picture.structure == PictureStructure::BottomField);
    }
    // Only idr_pic_id tells two consecutive IDR pictures apart.
    if (picture.marking.kind == ReferenceKind::Idr)
        bs_write_ue(bs, (coder.idr_pic_id_base + coder.sequence.picture_counter) & 0xFFFF);
    if (coder.sps.explicit_poc) {
        // Only the low kLog2MaxPocLsb bits are sent; the decoder works out the rest from earlier
        // pictures.
        bs_write(bs, picture.poc & ((1 << kLog2MaxPocLsb) - 1), kLog2MaxPocLsb);
        if (!is_field(picture.structure)) bs_write_se(bs, 0);  // delta_pic_order_cnt_bottom
    }
}

// The picture parameter set announces one entry in each list.
void write_list_sizes(const SLICE_CONTEXT& slice, BIT_WRITER& bs) {
    const auto [l0_minus1, l1_minus1] = slice.num_ref_idx_active_minus1;
    // Zero stands for one entry, which is what the parameter set already says. With l0_minus1 = 2
    // the flag is set and a 2 follows.
    const bool num_ref_idx_active_override_flag = l0_minus1 > 0 || l1_minus1 > 0;
    bs_write_flag(bs, num_ref_idx_active_override_flag);
    if (!num_ref_idx_active_override_flag) return;
    bs_write_ue(bs, l0_minus1);
    if (slice.slice_type == SliceType::B) bs_write_ue(bs, l1_minus1);
}

void write_list_reordering(const ReorderingCommands& commands, BIT_WRITER& bs) {
    bs_write_flag(bs, !commands.empty());
    if (commands.empty()) return;
    for (const ReorderingCommand& command : commands) {
        bs_write_ue(bs, static_cast<uint32_t>(command.code));
        bs_write_ue(bs, command.value);
    }
    bs_write_ue(bs, static_cast<uint32_t>(Reordering::End));
}

void write_reference_lists(const SLICE_CONTEXT& slice, const CurrentPicture& picture, BIT_WRITER& bs) {
    const bool is_b = slice.slice_type == SliceType::B;
    if (is_b) bs_write_flag(bs, false);  // direct_spatial_mv_pred_flag
    write_list_sizes(slice, bs);
    write_list_reordering(picture.reordering, bs);
    // List 1 keeps its default order, so this writes a single zero flag.
    if (is_b) write_list_reordering({}, bs);
}

void write_deblocking_control(const CurrentPicture& picture, BIT_WRITER& bs) {
    bs_write_ue(bs, static_cast<uint32_t>(picture.deblocking));
    // The syntax has no offsets when the filter is off.
    if (picture.deblocking == DeblockingMode::Off) return;
    bs_write_se(bs, picture.deblocking_offsets.alpha);
    bs_write_se(bs, picture.deblocking_offsets.beta);
}

}  // namespace

void write_slice_header(SLICE_CONTEXT& slice, const PICTURE_CODER& coder) {
    BIT_WRITER& bs = slice.entropy.slice_writer;
    const bool is_inter = slice.slice_type != SliceType::I;

    // MBAFF slices count macroblock pairs: address 90 is written as 45.
    bs_write_ue(bs, slice.first_mb_addr / (slice.MbaffFrameFlag ? 2 : 1));
    bs_write_ue(bs, static_cast<uint32_t>(slice.slice_type) + kAllSlicesAlike);
    bs_write_ue(bs, 0);  // pic_parameter_set_id
    write_picture_identity(coder, bs);
    if (is_inter) write_reference_lists(slice, coder.picture, bs);
    write_dec_ref_pic_marking(coder.picture.marking, bs);
    if (slice.entropy_coding_mode_flag && is_inter) bs_write_ue(bs, kCabacInitIdc);
    // The QP is sent as a difference from the one in the picture parameter set, so both must use
    // the same kPicInitQp.
    bs_write_se(bs, slice.slice_qp - kPicInitQp);
    write_deblocking_control(coder.picture, bs);

    if (slice.entropy_coding_mode_flag) {
        cabac_init_contexts(slice.entropy.cabac, slice.slice_type, slice.slice_qp, kCabacInitIdc);
        cabac_start(slice.entropy.cabac, bs);
    }
}

void write_slice_trailing(SLICE_CONTEXT& slice) {
    EntropyState& entropy = slice.entropy;
    if (slice.entropy_coding_mode_flag) {
        cabac_encode_flush(entropy.cabac, entropy.slice_writer);
        return;
    }
    // Skipped macroblocks at the end of a slice have no coded macroblock after them to carry their
    // count.
    if (entropy.mb_skip_run > 0) bs_write_ue(entropy.slice_writer, entropy.mb_skip_run);
    bs_write_trailing_bits(entropy.slice_writer);
}

int slice_bits_when_ended(const SLICE_CONTEXT& slice) {
    const EntropyState& entropy = slice.entropy;
    if (slice.entropy_coding_mode_flag) return cabac_bits_when_flushed(entropy.cabac);
    constexpr int kMostTrailingBits = 8;
    // This errs on the high side: a run of zero still counts as one bit, and the stop bit with its
    // alignment is taken at its longest, 1 + 7 bits.
    return bs_bits_written(entropy.slice_writer) + ue_length(entropy.mb_skip_run) + kMostTrailingBits;
}

}  // namespace encoder
