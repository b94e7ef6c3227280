/*
 * Works out which reconstructed neighbours the current macroblock may be predicted from, and makes
 * its luma and chroma predictions. intra_neighbour_masks condenses the neighbouring records into
 * bit masks in work.intra, which the later steps read, so the masks must be derived again if the
 * macroblock changes between frame and field coding. Whole-macroblock modes let a kernel read the
 * picture directly. A 4x4 or 8x8 block first copies its border into an IntraEdge, patches the
 * missing samples and predicts from that copy.
 */
#include "H264VidEncode/src/macroblock/IntraPrediction.h"

#include <algorithm>
#include <cstring>

namespace encoder {
namespace {

// Sets of luma blocks, a bit for each luma4x4BlkIdx.
constexpr uint16_t kUpperLeftColumn = 0x0005;
// Block indices run in groups of 2x2, so the left column is blocks 0, 2, 8 and 10. The halves have
// their own masks because only one of them may be usable when a field macroblock lies beside a
// frame pair.
constexpr uint16_t kLowerLeftColumn = 0x0500;
constexpr uint16_t kLeftColumn = kUpperLeftColumn | kLowerLeftColumn;
constexpr uint16_t kTopRow = 0x0033;
constexpr uint16_t kCornerBlock = 0x0001;

constexpr uint8_t kMidGrey = 128;

constexpr bool has_all(uint16_t mask, uint16_t blocks) { return (mask & blocks) == blocks; }
constexpr bool has(uint16_t mask, int block) { return (mask >> block & 1) != 0; }

// Beside a field pair, the left column of a frame macroblock takes its samples from both macroblocks of that pair.
bool left_column_mixes_in_inter_samples(const MB_WORK_RECORD& work) {
    // The masks judge a left neighbour by the first row of each block. Here that is an even row of
    // the pair, which belongs to the top field macroblock, so an inter macroblock in the bottom
    // field would go unnoticed without this test of both records.
    const MACROBLOCK_RECORD* top = work.neighbour_mbs[kSlotLeft];
    if (!top || !top->mb_field_decoding_flag || work.cur_mb->mb_field_decoding_flag) return false;
    return !top->is_intra() || !work.neighbour_mbs[kSlotLeft + 1]->is_intra();
}

struct BlockNeighbours {
    bool left, top, top_right, corner;
};

// Copies the samples around a block. A missing upper right is filled by repeating the last sample
// above, which is what lets a 4x4 block use the diagonal modes without it; other missing samples
// stay at 128.
template <int N>
IntraEdge<N> gather_edge(const uint8_t* origin, ptrdiff_t stride, BlockNeighbours present) {
    IntraEdge<N> edge;
    edge.samples.fill(kMidGrey);
    if (present.top) {
        std::memcpy(&edge.above(0), origin - stride, N);
        if (present.top_right)
            std::memcpy(&edge.above(N), origin - stride + N, N);
        else
            std::memset(&edge.above(N), edge.above(N - 1), N);
    }
    if (present.left)
        for (int y = 0; y < N; ++y) edge.left(y) = origin[y * stride - 1];
    if (present.corner) edge.corner() = origin[-stride - 1];
    edge.repeat_ends();
    return edge;
}

// The kernel filters in place and mixes the corner into the first sample of each side, so without
// a corner the filler value would leak in. The two replacements must be computed before the kernel
// overwrites their inputs: samples 100 and 104 give (300 + 104 + 2) >> 2 = 101.
void filter_edge(const INTRA_DSP_TABLE& kernels, IntraEdge<8>& edge, bool has_corner) {
    const uint8_t first_above = (3 * edge.above(0) + edge.above(1) + 2) >> 2;
    const uint8_t first_left = (3 * edge.left(0) + edge.left(1) + 2) >> 2;
    kernels.intra8x8_filter_references(edge);
    if (!has_corner) {
        edge.above(0) = first_above;
        edge.left(0) = first_left;
    }
    edge.repeat_ends();
}

// DC is the only mode that is allowed without its neighbours. With the one side copied over the other, the mean of both
// is the mean of that side.
template <int N>
void substitute_for_dc(IntraEdge<N>& edge, BlockNeighbours present) {
    // The left samples are stored bottom to top, so left(N - 1) is the lowest address of the run.
    // The copy arrives reversed, which does not change a mean, and it lands on a side whose modes
    // are refused anyway.
    if (present.top && !present.left) std::memcpy(&edge.left(N - 1), &edge.above(0), N);
    if (present.left && !present.top) std::memcpy(&edge.above(0), &edge.left(N - 1), N);
    if (!present.left && !present.top) edge.samples.fill(kMidGrey);
}

// Builds a mask with a bit for each mode number. A 4x4 block with samples above but none to the
// left gets DC, vertical, diagonal down-left and vertical-left.
template <int N>
uint32_t allowed_modes(BlockNeighbours present) {
    uint32_t modes = 1 << kIntraDc;
    if (present.top) modes |= 1 << kIntraVertical;
    if (present.left) modes |= 1 << kIntraHorizontal | 1 << kIntraHorizontalUp;
    // An 8x8 block does not try these on repeated samples, although it might.
    if (present.top && (N == 4 || present.top_right)) modes |= 1 << kIntraDiagonalDownLeft | 1 << kIntraVerticalLeft;
    if (present.top && present.left && present.corner)
        modes |= 1 << kIntraDiagonalDownRight | 1 << kIntraVerticalRight | 1 << kIntraHorizontalDown;
    return modes;
}

template <int N>
const EdgePredictors<N>& kernels_for(const INTRA_DSP_TABLE& table) {
    if constexpr (N == 4)
        return table.luma_4x4;
    else
        return table.luma_8x8;
}

// A side counts only if all its blocks are usable, so half a left column is the same as none here.
// The upper right is reported missing because no whole-macroblock mode reads it.
BlockNeighbours macroblock_neighbours(const IntraAvailability& masks) {
    return {has_all(masks.avail_a, kLeftColumn), has_all(masks.avail_b, kTopRow), false,
            has_all(masks.avail_d, kCornerBlock)};
}

}  // namespace

void intra_neighbour_masks(MB_WORK_RECORD& work, bool constrained_intra_pred) {
    IntraAvailability masks;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const MACROBLOCK_RECORD* mb = work.neighbour_mbs[slot];
        // The current macroblock is exempt from the intra test because its type is still undecided
        // and its record may hold an old one. The other macroblock of an MBAFF pair is tested like
        // any neighbour.
        if (!mb || (constrained_intra_pred && mb != work.cur_mb && !mb->is_intra())) continue;
        const LumaBlocksBySlot& blocks = work.blk_neighbours->luma_by_slot[slot];
        masks.avail_a |= blocks.a;
        masks.avail_b |= blocks.b;
        masks.avail_c |= blocks.c;
        masks.avail_d |= blocks.d;
    }
    // Mode prediction needs the neighbour's record, not its samples, so its mask is saved before
    // the left column is withdrawn. With an intra top and an inter bottom macroblock in a left
    // field pair, the left modes still count although the samples do not.
    masks.avail_a_mode = masks.avail_a;
    if (constrained_intra_pred && left_column_mixes_in_inter_samples(work)) masks.avail_a &= ~kLeftColumn;
    work.intra = masks;
}

bool intra_pred_16x16(MB_WORK_RECORD& work, Intra16x16Mode mode) {
    const BlockNeighbours present = macroblock_neighbours(work.intra);
    if (mode == k16x16Vertical && !present.top) return false;
    if (mode == k16x16Horizontal && !present.left) return false;
    if (mode == k16x16Plane && !(present.top && present.left && present.corner)) return false;

    const INTRA_DSP_TABLE& kernels = work.dsp->intra;
    PlanePredictor kernel = kernels.luma_16x16[mode];
    // The plain DC kernel averages both sides, so a missing side calls for the variant that reads
    // only what is there.
    if (mode == k16x16Dc && !(present.top && present.left))
        kernel = present.left  ? kernels.luma_16x16_dc_left
                 : present.top ? kernels.luma_16x16_dc_top
                               : kernels.luma_16x16_dc_128;
    kernel(work.recon.y, work.recon.stride, work.intra16x16_pred[mode].data(), kMbSize);
    return true;
}

bool intra_chroma_mode_check(const MB_WORK_RECORD& work, IntraChromaMode mode) {
    const BlockNeighbours present = macroblock_neighbours(work.intra);
    switch (mode) {
        case kChromaHorizontal: return present.left;
        case kChromaVertical: return present.top;
        case kChromaPlane: return present.left && present.top && present.corner;
        default: return true;
    }
}

// Does not test whether the mode is allowed; intra_chroma_mode_check answers that. The two halves
// of the left column are passed separately, so that DC can use one without the other.
void predict_intra_chroma(const MB_WORK_RECORD& work, IntraChromaMode mode) {
    const ChromaNeighbours present = {has_all(work.intra.avail_b, kTopRow),
                                      has_all(work.intra.avail_a, kUpperLeftColumn),
                                      has_all(work.intra.avail_a, kLowerLeftColumn)};
    for (uint8_t* plane : work.recon.chroma)
        intra_pred_chroma(work.dsp->intra, mode, plane, work.recon.chroma_stride, plane, work.recon.chroma_stride,
                          present);
}

template <int N>
IntraBlockPredictor<N>::IntraBlockPredictor(const MB_WORK_RECORD& work, int block)
    : kernels_(kernels_for<N>(work.dsp->intra)) {
    const IntraAvailability& masks = work.intra;
    // The upper right of an 8x8 block is that of its second 4x4 block: for block 8 the mask is
    // tested at bit 9.
    const int top_right_block = N == 4 ? block : block + 1;
    const BlockNeighbours present = {has(masks.avail_a, block), has(masks.avail_b, block),
                                     has(masks.avail_c, top_right_block), has(masks.avail_d, block)};
    edge_ = gather_edge<N>(work.recon.y + block_offset(block, work.recon.stride), work.recon.stride, present);
    // Filtering comes before the substitution, so that DC averages filtered samples.
    if constexpr (N == 8) filter_edge(work.dsp->intra, edge_, present.corner);
    substitute_for_dc(edge_, present);
    allowed_modes_ = allowed_modes<N>(present);
}

template class IntraBlockPredictor<4>;
template class IntraBlockPredictor<8>;

// Takes the smaller mode number of the left and upper blocks, so 1 and 5 give 1, and falls back to
// DC if either is unusable. Neighbours inside the macroblock come from `modes`, since the record
// does not yet hold the choices being made.
IntraMode predicted_intra_mode(const MB_WORK_RECORD& work, int block, const PerBlock<IntraMode>& modes) {
    if (!has(work.intra.avail_a_mode, block) || !has(work.intra.avail_b, block)) return kIntraDc;
    const auto mode_of = [&](NeighbourBlock neighbour) {
        return neighbour.mb == work.cur_mb ? modes[neighbour.block] : neighbour.mb->intra_pred_modes[neighbour.block];
    };
    return std::min(mode_of(work.left(block)), mode_of(work.above(block)));
}

}  // namespace encoder
