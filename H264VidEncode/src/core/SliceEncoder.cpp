/*
 * Codes the next slice of a picture, from its header to its trailing bits. encode_slice() fills
 * the slice context, lets a SliceEncoder run the macroblock loop, and moves the picture on only
 * after success. For each macroblock the loop sets the QP, encodes, writes, and reports the bits
 * to rate control if that is on. When slices are cut by size, the entropy state is saved before
 * each unit after the first, so that a unit that does not fit can be left to the next slice.
 */
#include "H264VidEncode/src/core/SliceEncoder.h"

#include <algorithm>

#include "H264VidEncode/src/bitstream/MacroblockWriter.h"
#include "H264VidEncode/src/bitstream/SliceHeader.h"
#include "H264VidEncode/src/core/FieldFrameTest.h"
#include "H264VidEncode/src/macroblock/MacroblockLoop.h"
#include "H264VidEncode/src/macroblock/VectorBudget.h"
#include "common/ErrorCodes.h"

namespace encoder {
namespace {

// What a slice of limited size keeps free for its header and its end, as a rule.
constexpr int kSliceOverheadBits = 104;
// The start code and header byte, which rate control charges to the slice.
constexpr int kNalOverheadBits = 40;

using MbWriter = decltype(&cavlc_write_mb);

SliceType slice_type_of(PictureType type) {
    return type == PictureType::I ? SliceType::I : type == PictureType::P ? SliceType::P : SliceType::B;
}

// Each slice takes an equal share of the rows that are left, rounded down. The rows of an MBAFF frame are rows of
// pairs.
int last_mb_of_slice(const PICTURE_CODER& coder) {
    const CurrentPicture& picture = coder.picture;
    // A slice cut by size starts out with all the macroblocks that are left; encode_macroblocks()
    // brings the end in.
    if (coder.slice_size > 0) return picture.mb_count - 1;
    const int row = coder.sps.width_in_mbs * (picture.MbaffFrameFlag ? 2 : 1);
    const int rows_left = (picture.mb_count - picture.next_mb_addr) / row;
    // With 68 rows of 120 macroblocks and 3 slices, the slices get 22, 23 and 23 rows and end at
    // 2639, 5399 and 8159. Counting in rows of pairs keeps an MBAFF pair within one slice.
    return picture.next_mb_addr + rows_left / (picture.slice_count - picture.slices_coded) * row - 1;
}

void init_slice_context(SLICE_CONTEXT& slice, PICTURE_CODER& coder, const BIT_WRITER& bs) {
    const CurrentPicture& picture = coder.picture;
    slice.slice_num = picture.slices_coded;
    slice.slice_type = slice_type_of(picture.type);
    slice.first_mb_addr = picture.next_mb_addr;
    slice.last_mb_addr = last_mb_of_slice(coder);
    for (int list = 0; list < 2; ++list) {
        slice.num_ref_idx_active_minus1[list] = std::max(coder.ref_set(picture.structure).lists[list].size(), 1) - 1;
    }
    slice.MbaffFrameFlag = picture.MbaffFrameFlag;
    slice.entropy_coding_mode_flag = coder.pps.entropy_coding_mode_flag;
    slice.transform_8x8_mode_flag = coder.pps.transform_8x8_mode_flag;
    slice.constrained_intra_pred_flag = coder.pps.constrained_intra_pred_flag;
    slice.noise_reduction = picture.noise_reduction_on ? &coder.noise_reduction[slice.slice_num] : nullptr;
    slice.entropy = {};
    // The slice works on a copy of the writer, which encode_slice() hands back on success. It must
    // follow the reset above, which clears the writer too.
    slice.entropy.slice_writer = bs;
}

class StatisticsCounter {
public:
    void count(const MACROBLOCK_RECORD& mb, SliceType slice_type) {
        if (mb.mb_field_decoding_flag) ++totals_.field_mbs;
        // Skipped macroblocks stay out of the QP figures, but a skipped field macroblock still
        // counts as a field one.
        if (!mb.mb_coded) {
            ++totals_.skipped_mbs;
            return;
        }
        const bool is_direct = slice_type == SliceType::B && mb.mb_type == kMbBDirect;
        ++(mb.is_intra() ? totals_.intra_mbs : is_direct ? totals_.direct_mbs : totals_.inter_mbs);
        totals_.highest_qp = std::max(totals_.highest_qp, mb.QP_Y);
        totals_.lowest_qp = std::min(totals_.lowest_qp, mb.QP_Y);
        qp_sum_ += mb.QP_Y;
    }

    SLICE_STATISTICS result() const {
        SLICE_STATISTICS statistics = totals_;
        const int coded = totals_.inter_mbs + totals_.intra_mbs + totals_.direct_mbs;
        // Rounds to nearest: a sum of 80 over 3 macroblocks gives (80 + 1) / 3 = 27. A slice with
        // nothing but skipped macroblocks has no average to compute.
        if (coded > 0) statistics.average_qp = (qp_sum_ + coded / 2) / coded;
        return statistics;
    }

private:
    // The extremes start reversed, so that the first coded macroblock replaces both.
    SLICE_STATISTICS totals_{.highest_qp = 0, .lowest_qp = kMaxQp};
    int qp_sum_ = 0;
};

// The macroblock loop. Its unit is one macroblock, or a pair in an MBAFF frame.
class SliceEncoder {
public:
    // Expects a slice context that init_slice_context() has filled, since the type, number and
    // entropy mode are read here. A slice size of 1500 bytes becomes a limit of 12000 bits; the
    // last possible slice gets no limit, so it can take the rest of the picture.
    SliceEncoder(PICTURE_CODER& coder, RATE_CONTROL& rate_control)
        : coder_(coder),
          slice_(coder.slice),
          mb_encoder_(coder.mb_encoders[static_cast<int>(slice_.slice_type)]),
          mb_writer_(slice_.entropy_coding_mode_flag ? cabac_write_mb : cavlc_write_mb),
          rate_control_(ratectrl_is_active(rate_control) ? &rate_control : nullptr),
          account_(coder.slice_size > 0 ? 0 : slice_.slice_num),
          size_limit_(slice_.slice_num < kMaxSlices - 1 ? int64_t{8} * coder.slice_size : 0) {}

    int encode(int fixed_qp, SLICE_STATISTICS& statistics) {
        // The QP has to be known before the header is written, and it is also the prediction for
        // the first mb_qp_delta. While rate control is off, quant_index_ keeps this value for the
        // whole slice.
        slice_.slice_qp = slice_.entropy.QP_prev = quant_index_ = choose_slice_qp(fixed_qp);
        write_slice_header(slice_, coder_);
        encode_macroblocks();
        write_slice_trailing(slice_);

        statistics = counter_.result();
        // Read after the loop, which may have moved last_mb_addr.
        statistics.ends_picture = slice_.last_mb_addr == coder_.picture.mb_count - 1;
        const int bits = bs_bits_written(slice_.entropy.slice_writer);
        if (rate_control_) ratectrl_slice_end(*rate_control_, account_, bits + kNalOverheadBits, statistics);
        // The loop never takes back the first unit, so a slice that this unit alone makes too
        // large is caught here.
        const bool too_large = size_limit_ > 0 && bits > size_limit_;
        return too_large || bs_overflowed(slice_.entropy.slice_writer) ? kErrorWriteData : kSuccessful;
    }

private:
    int choose_slice_qp(int fixed_qp) {
        if (!rate_control_) return fixed_qp;
        // True for slices cut by size after the first: slice 3 uses account 0, which slice 0 has
        // already started, so it takes the base QP instead of starting the account again.
        if (account_ != slice_.slice_num) return ratectrl_base_qp(*rate_control_, account_);
        ratectrl_slice_start(*rate_control_, account_, slice_.first_mb_addr, slice_.last_mb_addr);
        return ratectrl_slice_qp(*rate_control_, account_, slice_.slice_type, coder_.picture.tool_mask);
    }

    void encode_macroblocks() {
        const int unit = slice_.MbaffFrameFlag ? 2 : 1;
        EntropyState before_unit;
        int vectors_before_unit = 0;
        for (int address = slice_.first_mb_addr; address <= slice_.last_mb_addr; address += unit) {
            // The first unit must stay, or the slice would be empty and the picture would make no
            // progress.
            const bool may_take_back = size_limit_ > 0 && address > slice_.first_mb_addr;
            if (may_take_back) {
                before_unit = slice_.entropy;
                vectors_before_unit = coder_.picture.previous_mb_vectors;
            }

            load_mb_context(slice_, address, coder_);
            if (slice_.MbaffFrameFlag) set_mbaff_pair_mode(slice_, coder_, pair_is_field());
            for (int i = 0; i < unit; ++i) encode_macroblock(slice_.mb_work[i]);

            if (may_take_back && is_overfull()) {
                // Writing resumes from the state before the unit. If the unit at address 200 does
                // not fit, the slice ends at 199, which also stops the loop, and the next slice
                // begins at 200. The vector count is restored because it belongs to the picture
                // and carries over into that slice.
                slice_.entropy = before_unit;
                coder_.picture.previous_mb_vectors = vectors_before_unit;
                slice_.last_mb_addr = address - 1;
            }
        }
    }

    bool is_overfull() const {
        // The first test allows for a usual header: at 12000 bits, macroblocks may take 11896. The
        // second covers a slice whose real overhead is larger.
        return mb_bits_ > size_limit_ - kSliceOverheadBits || slice_bits_when_ended(slice_) > size_limit_;
    }

    bool pair_is_field() {
        const MB_WORK_RECORD& top = slice_.mb_work[0];
        if (top.has_tool(kToolLookaheadFieldDecision)) return top.lowres_mb->is_field;
        if (slice_.slice_type != SliceType::I) {
            return mbaff_field_decision(slice_, coder_, std::min(quant_index_, kMaxQp), quant_index_);
        }
        const SOURCE_PICTURE& source = coder_.picture.source;
        return pair_favours_fields(source.y + top.mb_pix_y * source.luma_stride + top.mb_pix_x, source.luma_stride);
    }

    void encode_macroblock(MB_WORK_RECORD& work) {
        if (rate_control_) quant_index_ = ratectrl_mb_qp(*rate_control_, account_, work.CurrMbAddr, *work.lowres_mb);
        // The index may exceed kMaxQp. QP_Y is capped, while the uncapped index is passed along
        // beside it.
        set_mb_qp(slice_, work, std::min(quant_index_, kMaxQp), quant_index_, coder_);
        int& previous_vectors = coder_.picture.previous_mb_vectors;
        // The level limits the vectors of two consecutive macroblocks together, so the budget
        // needs the previous count, and that count may be replaced only after encoding.
        work.vector_budget = vector_budget(coder_.sps.max_mvs_per_2mb, previous_vectors);
        mb_encoder_(slice_, work, coder_);
        previous_vectors = motion_vector_count(*work.cur_mb, slice_.slice_type);

        const int bits = mb_writer_(slice_, work);
        mb_bits_ += bits;
        if (rate_control_) ratectrl_mb_end(*rate_control_, account_, bits);
        // Motion is kept for reference pictures alone, as a later picture can use no other as its
        // co-located picture.
        if (coder_.picture.marking.kind != ReferenceKind::NonReference) {
            store_mb_motion(coder_, {work.mb_pix_x / kMbSize, work.mb_pix_y / kMbSize}, *work.cur_mb);
        }
        counter_.count(*work.cur_mb, slice_.slice_type);
    }

    PICTURE_CODER& coder_;
    SLICE_CONTEXT& slice_;
    const MbEncoder mb_encoder_;
    const MbWriter mb_writer_;
    RATE_CONTROL* const rate_control_;  // null while it is off
    const int account_;                 // slices that are cut by size share one
    const int64_t size_limit_;          // in bits; 0 for none
    int quant_index_ = 0;               // of the last macroblock
    int64_t mb_bits_ = 0;
    StatisticsCounter counter_;
};

}  // namespace

int encode_slice(PICTURE_CODER& coder, RATE_CONTROL& rate_control, int qp, BIT_WRITER& bs,
                 SLICE_STATISTICS& statistics) {
    CurrentPicture& picture = coder.picture;
    // Refused before any slice state changes.
    if (picture.type == PictureType::B && coder.pps.weighted_bipred_idc == WeightedBipred::Explicit) {
        return kErrorInvalidWeightedPred;
    }

    SLICE_CONTEXT& slice = coder.slice;
    init_slice_context(slice, coder, bs);
    // On an error the caller's writer, the next address and the slice count keep their old values.
    if (int error = SliceEncoder(coder, rate_control).encode(qp, statistics)) return error;
    bs = slice.entropy.slice_writer;

    if (slice.slice_type == SliceType::P) coder.refresh.advance(slice.first_mb_addr, slice.last_mb_addr);
    picture.next_mb_addr = slice.last_mb_addr + 1;
    ++picture.slices_coded;
    return kSuccessful;
}

}  // namespace encoder
