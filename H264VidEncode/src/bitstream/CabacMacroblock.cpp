// The syntax elements of a macroblock as bins (H.264 9.3.2), each in its context (9.3.3.1).
#include <algorithm>
#include <array>
#include <cstdlib>

#include "H264VidEncode/src/bitstream/CabacResidual.h"
#include "H264VidEncode/src/bitstream/MacroblockSyntax.h"
#include "H264VidEncode/src/bitstream/MacroblockWriter.h"
#include "H264VidEncode/src/macroblock/MacroblockLoop.h"
#include "common/CavlcTables.h"

namespace encoder {
namespace {

// ctxIdxOffset (H.264 Table 9-34).
enum ContextOffset : int {
    kCtxMbTypeI = 3,
    kCtxSkipP = 11,
    kCtxMbTypeP = 14,
    kCtxIntraSuffixP = 17,
    kCtxSubMbTypeP = 21,
    kCtxSkipB = 24,
    kCtxMbTypeB = 27,
    kCtxIntraSuffixB = 32,
    kCtxSubMbTypeB = 36,
    kCtxMvdX = 40,
    kCtxMvdY = 47,
    kCtxRefIdx = 54,
    kCtxQpDelta = 60,
    kCtxChromaMode = 64,
    kCtxPrevIntraMode = 68,
    kCtxRemIntraMode = 69,
    kCtxFieldFlag = 70,
    kCtxCbpLuma = 73,
    kCtxCbpChroma = 77,
    kCtxCodedBlock = 85,
    kCtxTransform8x8 = 399,
};

using BinString = h264::VlcCode;

// H.264 Tables 9-37 and 9-38. CABAC has no P_8x8ref0 and writes it as P_8x8.
constexpr BinString P_MB_TYPE_BINS[] = {"000", "011", "010", "001", "001"};
constexpr BinString P_SUB_MB_TYPE_BINS[] = {"1", "00", "011", "010"};
constexpr BinString B_MB_TYPE_BINS[] = {"0",       "100",     "101",     "110000",  "110001",  "110010",
                                        "110011",  "110100",  "110101",  "110110",  "110111",  "111110",
                                        "1110000", "1110001", "1110010", "1110011", "1110100", "1110101",
                                        "1110110", "1110111", "1111000", "1111001", "111111"};
constexpr BinString B_SUB_MB_TYPE_BINS[] = {"0",      "100",    "101",    "11000",  "11001", "11010", "11011",
                                            "111000", "111001", "111010", "111011", "11110", "11111"};
constexpr BinString kIntraPrefixP = "1";
// No entry of B_MB_TYPE_BINS equals this string or begins with it, so a decoder can tell the
// prefix from an inter type.
constexpr BinString kIntraPrefixB = "111101";

// The context of the third bin of a type depends on the second.
constexpr bool second_bin(BinString bins) { return bins.length > 1 && (bins.bits >> (bins.length - 2) & 1) != 0; }

// The contexts of the bins that describe an Intra_16x16 macroblock.
struct Intra16x16Contexts {
    // These are complete context indices, not increments to an offset.
    int luma, any_chroma, chroma_ac, mode_high, mode_low;
};

constexpr Intra16x16Contexts kIntra16x16InI = {6, 7, 8, 9, 10};
constexpr Intra16x16Contexts intra16x16_suffix(int offset) {
    return {offset + 1, offset + 2, offset + 2, offset + 3, offset + 3};
}

// Codes the syntax elements of one macroblock, one method for each, as the template argument of
// write_macroblock() and MacroblockSyntax. A method derives a context increment from the
// neighbours A (left) and B (above) where the element needs one, and sends its bins through put(),
// put_string() or put_unary(). The slice and the work record are only read. What changes is the
// encoder inside the EntropyState passed in, so a copy of that state is enough for a trial.
class CabacElements {
public:
    static constexpr bool kHasP8x8Ref0 = false;

    CabacElements(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work, EntropyState& state)
        : slice_(slice), work_(work), mb_(*work.cur_mb), cabac_(state.cabac), prev_qp_delta_(state.prev_mb_qp_delta) {}

    int bits_written() const { return cabac_bits_written(cabac_); }

    // That the macroblock before did not end the slice is known only now.
    void begin_macroblock() {
        // In an MBAFF frame end_of_slice_flag follows a whole pair, so none is due between its top
        // and bottom macroblock. The flag with value 1 comes from cabac_encode_flush().
        if (work_.CurrMbAddr != slice_.first_mb_addr && !is_bottom_of_pair(slice_, work_))
            cabac_encode_terminate(cabac_, false);
        if (slice_.slice_type == SliceType::I) return;
        const auto is_coded = [](const MACROBLOCK_RECORD& n) { return n.mb_coded; };
        // The flag is the inverse of mb_coded, and each neighbour that is present and not skipped
        // raises the context by one: 11 to 13 in a P slice, 24 to 26 in a B slice.
        put((is_b() ? kCtxSkipB : kCtxSkipP) + count(skip_flag_neighbours(), is_coded), !mb_.mb_coded);
    }

    void mb_field_decoding_flag() {
        // The flag belongs to a pair, so its context comes from the neighbouring pairs and not
        // from the macroblocks that left() and above() give.
        const Neighbours pairs = {work_.neighbour_mbs[kSlotLeft], work_.neighbour_mbs[kSlotAbove]};
        put(kCtxFieldFlag + count(pairs, is_field_mb), mb_.mb_field_decoding_flag);
    }

    void mb_type() {
        if (slice_.slice_type == SliceType::I) {
            const int increment = count(neighbours(), [](const auto& n) { return n.mb_type == kMbI16x16; });
            intra_mb_type(kCtxMbTypeI + increment, kIntra16x16InI);
            return;
        }
        if (is_b()) {
            // The intra test has to come first, since the table covers inter types only. An intra
            // macroblock sends the prefix here and its own type in the suffix below.
            const BinString bins = mb_.is_intra() ? kIntraPrefixB : B_MB_TYPE_BINS[mb_.mb_type];
            const int increment = count(neighbours(), [](const auto& n) { return n.mb_type != kMbBDirect; });
            // The bins 110100 use contexts 27 + increment, 30, 31, 32, 32, 32, while 100 uses 27 +
            // increment, 30, 32. Context 32 is also the first one of the intra suffix, so both
            // adapt it.
            put_string(kCtxMbTypeB, {increment, 3, second_bin(bins) ? 4 : 5, 5}, bins);
        } else {
            const BinString bins = mb_.is_intra() ? kIntraPrefixP : P_MB_TYPE_BINS[mb_.mb_type];
            put_string(kCtxMbTypeP, {0, 1, second_bin(bins) ? 3 : 2}, bins);
        }
        const int suffix = is_b() ? kCtxIntraSuffixB : kCtxIntraSuffixP;
        if (mb_.is_intra()) intra_mb_type(suffix, intra16x16_suffix(suffix));
    }

    void sub_mb_type(int type) {
        if (is_b()) {
            const BinString bins = B_SUB_MB_TYPE_BINS[type];
            put_string(kCtxSubMbTypeB, {0, 1, second_bin(bins) ? 2 : 3, 3}, bins);
        } else {
            put_string(kCtxSubMbTypeP, {0, 1, 2}, P_SUB_MB_TYPE_BINS[type]);
        }
    }

    void transform_size_8x8_flag() {
        const int increment = count(neighbours(), [](const auto& n) { return n.transform_size_8x8_flag; });
        put(kCtxTransform8x8 + increment, mb_.transform_size_8x8_flag);
    }

    void prev_intra_pred_mode_flag(bool flag) { put(kCtxPrevIntraMode, flag); }

    void rem_intra_pred_mode(int mode) {
        // The lowest bit goes first, the reverse of put_string(): mode 6 is sent as 0, 1, 1.
        for (int bit = 0; bit < 3; ++bit) put(kCtxRemIntraMode, (mode >> bit & 1) != 0);
    }

    void intra_chroma_pred_mode() {
        constexpr int kLastMode = 3;
        // Inter neighbours are not filtered out here, so the count relies on their
        // intra_chroma_pred_mode being kChromaDc.
        const int increment = count(neighbours(), [](const auto& n) { return n.intra_chroma_pred_mode != kChromaDc; });
        put_unary(kCtxChromaMode, {increment, 3}, mb_.intra_chroma_pred_mode, kLastMode);
    }

    void ref_idx(int list, int block) {
        const int increment =
            weigh_blocks(block, false, [&](NeighbourBlock n) { return has_distant_reference(n, list); });
        // Index 2 becomes 1, 1, 0 in contexts 54 + increment, 58 and 59. The code is not
        // truncated, so the closing zero is written for the largest index too.
        put_unary(kCtxRefIdx, {increment, 4, 5}, mb_.ref_idx[list][block]);
    }

    void mvd(int list, int block) {
        int sum_x = 0;
        int sum_y = 0;
        for (NeighbourBlock n : {work_.left(block), work_.above(block)}) {
            if (!n.mb) continue;
            const MotionVector difference = n.mb->mvd[list][n.block];
            sum_x += std::abs(difference.x);
            // Vertical differences are brought to the units of the current macroblock before they
            // are added. A difference of 5 counts as 10 from a field neighbour of a frame
            // macroblock, as 5 / 2 = 2 from a frame neighbour of a field macroblock, and as 5
            // between two of a kind.
            const int in_frame_units = std::abs(difference.y) * (is_field_mb(*n.mb) ? 2 : 1);
            sum_y += in_frame_units / (is_field_mb(mb_) ? 2 : 1);
        }
        mvd_component(kCtxMvdX, sum_x, mb_.mvd[list][block].x);
        mvd_component(kCtxMvdY, sum_y, mb_.mvd[list][block].y);
    }

    void coded_block_pattern() {
        // Four consecutive block numbers make up one 8x8 quadrant, hence the division. Luma counts
        // neighbours whose bit is clear, whereas chroma below counts those that have coefficients.
        const auto is_empty = [](NeighbourBlock n) { return (n.mb->cbp_luma >> (n.block / 4) & 1) == 0; };
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            put(kCtxCbpLuma + weigh_blocks(4 * quadrant, false, is_empty), (mb_.cbp_luma >> quadrant & 1) != 0);
        }
        // Values 0, 1 and 2 become 0, 10 and 11. The second bin has its own four contexts, 81 to
        // 84.
        for (int bin = 0; bin <= std::min<int>(mb_.cbp_chroma, 1); ++bin) {
            const int increment = weigh_blocks(0, false, [bin](NeighbourBlock n) { return n.mb->cbp_chroma > bin; });
            put(kCtxCbpChroma + 4 * bin + increment, mb_.cbp_chroma > bin);
        }
    }

    void mb_qp_delta() {
        // The signed delta is mapped to a code number and sent in unary: -2 becomes 4, thus 11110.
        // The first context depends on whether the previous delta was nonzero.
        put_unary(kCtxQpDelta, {prev_qp_delta_ != 0 ? 1 : 0, 2, 3},
                  static_cast<int>(signed_code_number(work_.mb_qp_delta)));
    }

    // An 8x8 block has no flag of its own: its bit of the pattern says as much.
    void residual_block(const ResidualBlock& block) {
        if (block.category != kCatLuma8x8) {
            const auto is_coded = [](NeighbourBlock n) { return (n.mb->nonzero_block_mask >> n.block & 1) != 0; };
            // A missing neighbour counts as coded for an intra macroblock and as not coded
            // otherwise. For category 2 in an intra macroblock, with A coded and B missing, the
            // context is 85 + 8 + 1 + 2 = 96.
            put(kCtxCodedBlock + 4 * block.category + weigh_blocks(block.index, mb_.is_intra(), is_coded), block.coded);
        }
        if (block.coded) cabac_write_residual_block(cabac_, block, mb_.mb_field_decoding_flag);
    }

private:
    // A and B; null outside the slice.
    using Neighbours = std::array<const MACROBLOCK_RECORD*, 2>;

    // Values to be coded are not negative, so none equals this and the closing zero is kept.
    static constexpr int kUnlimited = -1;

    static bool is_field_mb(const MACROBLOCK_RECORD& mb) { return mb.mb_field_decoding_flag; }
    bool is_b() const { return slice_.slice_type == SliceType::B; }
    Neighbours neighbours() const { return {work_.left().mb, work_.above().mb}; }

    // condTermFlagA + condTermFlagB.
    template <typename Condition>
    static int count(Neighbours mbs, const Condition& condition) {
        return (mbs[0] && condition(*mbs[0])) + (mbs[1] && condition(*mbs[1]));
    }

    // condTermFlagA + 2 * condTermFlagB.
    template <typename Condition>
    int weigh_blocks(int block, bool when_missing, const Condition& condition) const {
        // The null test comes first, which lets the conditions dereference n.mb without a test of
        // their own.
        const auto flag = [&](NeighbourBlock n) { return n.mb ? condition(n) : when_missing; };
        return flag(work_.left(block)) + 2 * flag(work_.above(block));
    }

    // Until a pair's field flag is written, a decoder goes by the inferred one, which may name other neighbours.
    Neighbours skip_flag_neighbours() const {
        if (!slice_.MbaffFrameFlag || field_flag_is_written(slice_, work_)) return neighbours();
        const auto is_field_pair = [&](NeighbourSlot slot) {
            return work_.neighbour_mbs[slot] && is_field_mb(*work_.neighbour_mbs[slot]);
        };
        // The lookup treats the current pair as having the inferred flag, even if mb_ already
        // holds a different one. Entry 0 then names the neighbours of the first block, which serve
        // as A and B of the macroblock.
        const PairPattern pattern{.bottom = is_bottom_of_pair(slice_, work_),
                                  .current = inferred_field_flag(work_),
                                  .left = is_field_pair(kSlotLeft),
                                  .above = is_field_pair(kSlotAbove)};
        const NEIGHBOUR_DESCRIPTOR& first_block = mbaff_neighbour_table(pattern)[0];
        return {work_.at(first_block.a).mb, work_.at(first_block.b).mb};
    }

    // Direct blocks do not count, and seen from a frame the first two fields are one reference.
    bool has_distant_reference(NeighbourBlock n, int list) const {
        const MACROBLOCK_RECORD& mb = *n.mb;
        const bool is_direct =
            mb.mb_type == kMbBDirect || (mb.mb_type == kMbB8x8 && mb.sub_mb_type[n.block / 4] == kSubMbBDirect);
        if (is_b() && is_direct) return false;
        return mb.ref_idx[list][n.block] > (is_field_mb(mb) && !is_field_mb(mb_) ? 1 : 0);
    }

    void intra_mb_type(int first_context, const Intra16x16Contexts& contexts) {
        // Any other intra type ends with this single 0. Intra_16x16 folds its coded block pattern
        // and prediction mode into the type: without luma coefficients, with cbp_chroma 1 and mode
        // 2, the bins after the terminate bin are 0, 1, 0, 1, 0.
        put(first_context, mb_.mb_type == kMbI16x16);
        if (mb_.mb_type != kMbI16x16) return;
        cabac_encode_terminate(cabac_, false);  // not I_PCM
        put(contexts.luma, mb_.cbp_luma != 0);
        put(contexts.any_chroma, mb_.cbp_chroma != 0);
        if (mb_.cbp_chroma != 0) put(contexts.chroma_ac, mb_.cbp_chroma == 2);
        put(contexts.mode_high, (work_.intra16x16_mode & 2) != 0);
        put(contexts.mode_low, (work_.intra16x16_mode & 1) != 0);
    }

    void mvd_component(int offset, int neighbour_sum, int value) {
        constexpr int kPrefixLimit = 9;
        const int magnitude = std::abs(value);
        // Sums of 0 to 2, 3 to 32 and above 32 select the three contexts of the first bin.
        const int increment = neighbour_sum < 3 ? 0 : neighbour_sum <= 32 ? 1 : 2;
        put_unary(offset, {increment, 3, 4, 5, 6}, std::min(magnitude, kPrefixLimit), kPrefixLimit);
        // A prefix of nine ones has no closing zero and announces the suffix. For -12 the
        // remainder 3 follows as 0, 011 in bypass bins, and then the sign bin 1.
        if (magnitude >= kPrefixLimit) cabac_encode_eg_bypass(cabac_, 3, magnitude - kPrefixLimit);
        if (value != 0) cabac_encode_bypass(cabac_, value < 0);
    }

    void put(int ctxIdx, bool bin) { cabac_encode_decision(cabac_, ctxIdx, bin); }

    void put_string(int offset, std::initializer_list<int> increments, BinString bins) {
        cabac_encode_bin_string(cabac_, {offset, increments}, bins.bits, bins.length);
    }

    // The largest value of a truncated code needs no closing zero.
    void put_unary(int offset, std::initializer_list<int> increments, int value, int largest = kUnlimited) {
        // BinContexts only refers to the increments of the caller's list, so it must not outlive
        // this call.
        const BinContexts contexts{offset, increments};
        cabac_encode_bins(cabac_, contexts, value);
        // With largest 3, value 3 is sent as 111 and value 1 as 10. The zero takes the context of
        // the bin position behind the ones.
        if (value != largest) put(contexts.of_bin(value), false);
    }

    const SLICE_CONTEXT& slice_;
    const MB_WORK_RECORD& work_;
    const MACROBLOCK_RECORD& mb_;
    CABAC_ENCODER& cabac_;
    // Copied at construction, so a later change of state.prev_mb_qp_delta does not affect the
    // context that mb_qp_delta() picks.
    int prev_qp_delta_;
};

}  // namespace

int cabac_write_mb(SLICE_CONTEXT& slice, const MB_WORK_RECORD& work) {
    return write_macroblock<CabacElements>(slice, work);
}

// The bytes of a trial land behind the end of the slice so far, where the real ones will overwrite them.
int rdo_cabac_bits_mb(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work) {
    // The copy carries the context states, the interval and the writer's position, so the slice's
    // own coder stands where it did once the trial is dropped.
    EntropyState trial = slice.entropy;
    return MacroblockSyntax<CabacElements>(slice, work, trial).write();
}

}  // namespace encoder
