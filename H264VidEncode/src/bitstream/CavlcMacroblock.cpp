// The syntax elements of a macroblock in variable-length codes (H.264 9.1, 9.2).
#include <array>
#include <cstdint>

#include "H264VidEncode/src/bitstream/CavlcResidual.h"
#include "H264VidEncode/src/bitstream/MacroblockSyntax.h"
#include "H264VidEncode/src/bitstream/MacroblockWriter.h"
#include "common/H264Tables.h"

namespace encoder {
namespace {

// By SliceType: the intra types are numbered behind the inter types of the slice.
constexpr std::array<int, 3> kFirstIntraType = {5, 23, 0};

// codeNum by [intra][coded_block_pattern].
constexpr auto CBP_CODENUM_MAP = [] {
    std::array<std::array<uint8_t, h264::kInterCodedBlockPattern.size()>, 2> map{};
    // The tables list the pattern for each code number; the encoder needs the opposite, so each
    // entry is stored under its pattern. Both tables are walked by the same index, so they must
    // have the same length.
    for (size_t code = 0; code < map[0].size(); ++code) {
        map[false][h264::kInterCodedBlockPattern[code]] = static_cast<uint8_t>(code);
        map[true][h264::kIntraCodedBlockPattern[code]] = static_cast<uint8_t>(code);
    }
    return map;
}();

// Bits 0, 4, 8 ... 60, packed into the lowest sixteen.
constexpr uint16_t every_fourth_bit(uint64_t bits) {
    bits &= 0x1111'1111'1111'1111;
    // Each step moves the upper half of a group down beside the lower half: here bit 4 lands on
    // bit 1, then pairs become fours, fours become eights, and the cast drops what is left above
    // bit 15. Bits 0, 20, 40 and 60 end up as bits 0, 5, 10 and 15, which is 0x8421.
    bits = (bits | bits >> 3) & 0x0303'0303'0303'0303;
    bits = (bits | bits >> 6) & 0x000F'000F'000F'000F;
    bits = (bits | bits >> 12) & 0x0000'00FF'0000'00FF;
    return static_cast<uint16_t>(bits | bits >> 24);
}
static_assert(every_fourth_bit(0x8000'0000'0000'0001) == 0x0001);
static_assert(every_fourth_bit(0x1000'0100'0010'0001) == 0x8421);
static_assert(every_fourth_bit(0xEEEE'EEEE'EEEE'EEEE) == 0);

class CavlcElements {
public:
    // Tells MacroblockSyntax that mb_type alone can say that all references are zero, so that it
    // leaves out ref_idx for kMbP8x8Ref0.
    static constexpr bool kHasP8x8Ref0 = true;

    CavlcElements(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work, EntropyState& state)
        : slice_type_(slice.slice_type),
          work_(work),
          mb_(*work.cur_mb),
          bs_(state.slice_writer),
          skip_run_(state.mb_skip_run) {}

    int bits_written() const { return bs_bits_written(bs_); }

    // A run of skipped macroblocks is written by the macroblock that ends it.
    void begin_macroblock() {
        if (!mb_.mb_coded) {
            ++skip_run_;
        } else if (slice_type_ != SliceType::I) {
            bs_write_ue(bs_, skip_run_);
            skip_run_ = 0;
        }
    }

    void mb_type() {
        int type = mb_.is_intra() ? kFirstIntraType[static_cast<int>(slice_type_)] : mb_.mb_type;
        // Intra 16x16 folds the prediction mode and the coded block pattern into its type. Mode 2
        // with cbp_chroma 1 and some luma adds 1 + 2 + 4 + 12 = 19, which comes on top of the
        // slice's first intra type.
        if (mb_.mb_type == kMbI16x16)
            type += 1 + work_.intra16x16_mode + 4 * mb_.cbp_chroma + (mb_.cbp_luma != 0 ? 12 : 0);
        bs_write_ue(bs_, type);
    }

    void mb_field_decoding_flag() { bs_write_flag(bs_, mb_.mb_field_decoding_flag); }
    void transform_size_8x8_flag() { bs_write_flag(bs_, mb_.transform_size_8x8_flag); }
    void prev_intra_pred_mode_flag(bool flag) { bs_write_flag(bs_, flag); }
    // Three bits are enough because the caller has already taken the predicted mode out of the
    // numbering.
    void rem_intra_pred_mode(int mode) { bs_write(bs_, mode, 3); }
    void intra_chroma_pred_mode() { bs_write_ue(bs_, mb_.intra_chroma_pred_mode); }
    void sub_mb_type(int type) { bs_write_ue(bs_, type); }
    void ref_idx(int list, int block) { bs_write_te(bs_, work_.ref_cmax[list], mb_.ref_idx[list][block]); }
    void coded_block_pattern() {
        bs_write_ue(bs_, CBP_CODENUM_MAP[mb_.is_intra()][16 * mb_.cbp_chroma + mb_.cbp_luma]);
    }
    void mb_qp_delta() { bs_write_se(bs_, work_.mb_qp_delta); }

    void mvd(int list, int block) {
        bs_write_se(bs_, mb_.mvd[list][block].x);
        bs_write_se(bs_, mb_.mvd[list][block].y);
    }

    void residual_block(const ResidualBlock& block) {
        const int16_t* levels = block.levels.data();
        if (block.category == kCatLuma8x8) {
            uint64_t nonzero = 0;
            // The 64 levels fill the slots of four consecutive blocks, so the four masks join into
            // one with a bit for each scan position.
            for (int i = 0; i < 4; ++i) nonzero |= uint64_t{nonzero_slots(block.index + i)} << 16 * i;
            for (int i = 0; i < 4; ++i) {
                // Block i takes levels i, i + 4, i + 8 and so on: level 37 becomes level 9 of
                // block 1. The blocks must be written in order, since expected_levels may read the
                // total that write_block has just stored for an earlier one.
                write_block(block.index + i, {levels + i, 16, 4, every_fourth_bit(nonzero >> i)},
                            expected_levels(block.index + i));
            }
            return;
        }
        // Luma DC has no neighbours of its own kind and borrows the expectation of luma block 0.
        const int nC = block.category == kCatChromaDc ? kChromaDcNc
                                                      : expected_levels(block.category == kCatLumaDc ? 0 : block.index);
        if (block.coded) {
            const auto count = static_cast<uint8_t>(block.levels.size());
            const auto first = levels - work_.levels(block.index);
            // An AC block starts at slot 1, so the mask moves down by one and is cut to 15 bits:
            // slots 1 and 2 (0x0006) become levels 0 and 1 (0x0003). The cut also keeps out slots
            // behind a short block.
            const auto nonzero = static_cast<uint16_t>(nonzero_slots(block.index) >> first & ((1U << count) - 1));
            write_block(block.index, {levels, count, 1, nonzero}, nC);
        } else {
            // This path leaves blk_total_coeff as it is, although expected_levels reads it for
            // later blocks.
            cavlc_write_empty_block(bs_, nC);
        }
    }

private:
    // A block's levels lie among the sixteen slots that it has in the work record.
    uint32_t nonzero_slots(int block) const { return work_.dsp->quant.level_masks(work_.levels(block)).nonzero; }

    void write_block(int index, CavlcLevels levels, int nC) {
        mb_.blk_total_coeff[index] = static_cast<uint8_t>(cavlc_write_residual_block(bs_, levels, nC));
    }

    // nC (H.264 9.2.1).
    int expected_levels(int block) const {
        const auto count = [](NeighbourBlock n) { return n.mb ? n.mb->blk_total_coeff[n.block] : 0; };
        const NeighbourBlock a = work_.left(block);
        const NeighbourBlock b = work_.above(block);
        const int sum = count(a) + count(b);
        // With both neighbours the average is rounded up, so 3 and 4 give 4. With one, its count
        // is taken unhalved, and with none the result is 0.
        return a.mb && b.mb ? (sum + 1) >> 1 : sum;
    }

    SliceType slice_type_;
    const MB_WORK_RECORD& work_;
    MACROBLOCK_RECORD& mb_;
    BIT_WRITER& bs_;
    // Refers to the slice's entropy state, because a run outlives this object, which serves a
    // single macroblock.
    int& skip_run_;
};

}  // namespace

int cavlc_write_mb(SLICE_CONTEXT& slice, const MB_WORK_RECORD& work) {
    return write_macroblock<CavlcElements>(slice, work);
}

}  // namespace encoder
