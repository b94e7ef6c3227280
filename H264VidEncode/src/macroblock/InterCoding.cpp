/*
 * Codes what inter prediction leaves over, or decides that nothing needs coding. The main path
 * builds the prediction in the reconstruction planes, picks a luma transform, quantises the four
 * quadrants, drops those that hold too little, and reconstructs the rest over the prediction. The
 * skip test runs the same quantise and weigh steps against skip_pred and gives up once the cost is
 * too high. Both paths scan levels into the work record, so a failed skip test can leave its trial
 * levels there.
 */
#include "H264VidEncode/src/macroblock/InterCoding.h"

#include <algorithm>

#include "H264VidEncode/src/core/Picture.h"
#include "H264VidEncode/src/macroblock/MacroblockLoop.h"
#include "H264VidEncode/src/macroblock/Residual.h"
#include "H264VidEncode/src/motion/InterPrediction.h"

namespace encoder {
namespace {

// Levels whose block_cost stays below these are dropped.
constexpr int kMacroblockThreshold = 6;
// Applied after the macroblock as a whole has passed kMacroblockThreshold. A cost equal to the
// threshold is kept.
template <int N>
constexpr int kQuadrantThreshold = N == 4 ? 4 : 5;

// The H.264 quantiser step doubles every 6 QP.
constexpr int kQpPerDoubling = 6;

// The luma residual of a macroblock under the N x N transform, quadrant by quadrant.
template <int N>
class LumaResidual {
public:
    LumaResidual(MB_WORK_RECORD& work, const QUANT_SET& quant_set)
        : work_(work), factors_(factors_for<N, false>(quant_set)) {}

    // `prediction` is that of the whole macroblock. Returns the first bit of each block that keeps a level.
    uint32_t quantise(int quadrant, const uint8_t* prediction, ptrdiff_t stride,
                      NOISE_REDUCTION_STATS* noise_reduction) {
        const int block = 4 * quadrant;
        int16_t* coefficients = levels(block);
        if constexpr (N == 4)
            work_.dsp->transform.forward_transform_quad(&work_.src_y[block_offset(block)], kMbSize,
                                                        prediction + block_offset(block, stride), stride, coefficients);
        else
            transform_luma_block<N>(work_, block, prediction, stride, coefficients);
        // Must come before quantising, which puts levels in place of the coefficients in the same
        // buffer. The step gives four calls of 16 coefficients, or one of 64.
        for (int i = 0; noise_reduction && i < 64; i += N * N)
            deadzone_accumulate(*noise_reduction, N == 8, coefficients + i);
        // The quantiser's result is relative to the quadrant, so it is shifted to the quadrant's
        // first block: quadrant 3 starts at bit 12. An 8x8 block sets just that one bit.
        if constexpr (N == 4)
            return work_.dsp->quant.quant_4x4_quad(coefficients, 0, factors_.mf.data(), factors_.f.data()) << block;
        else
            return uint32_t{quantise_luma_block<N>(work_, factors_, coefficients)} << block;
    }

    // Scans a block that keeps a level, and returns its block_cost.
    int weigh(int block) {
        // The scan comes first because block_cost reads the block's levels from the work record.
        scan_luma_block<N>(work_, block, levels(block));
        return block_cost<N>(work_, block);
    }

    void reconstruct(int block) { reconstruct_luma_block<N>(work_, block, levels(block)); }

private:
    // Ordered by block number, so the 64 values of a quadrant lie in a row and can also serve as
    // one 8x8 block.
    int16_t* levels(int block) { return &levels_[16 * block]; }

    MB_WORK_RECORD& work_;
    const QuantFactors<N * N>& factors_;
    Coefficients<kMbSize * kMbSize> levels_;
};

// The four quadrants are quantised before any block is reconstructed, because work.recon holds the
// prediction they are measured against.
template <int N>
uint32_t encode_inter_luma(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work) {
    LumaResidual<N> residual(work, *work.quantiser.quant_set);
    uint32_t blocks = 0;
    for (int quadrant = 0; quadrant < 4; ++quadrant)
        blocks |= residual.quantise(quadrant, work.recon.y, work.recon.stride, slice.noise_reduction);

    std::array<int, 4> costs{};
    for_each_bit(blocks, [&](int block) { costs[block / 4] += residual.weigh(block); });
    // Two quadrants of cost 3 get past this with a sum of 6 and are then both dropped below, so
    // the result can still be 0.
    if (costs[0] + costs[1] + costs[2] + costs[3] < kMacroblockThreshold) return 0;
    // With the 4x4 transform, costs of 3, 0, 4 and 0 sum to 7: quadrant 0 loses its bits and
    // quadrant 2 keeps them.
    for (int quadrant = 0; quadrant < 4; ++quadrant)
        blocks &= ~(luma_block_bits<8>(4 * quadrant) * (costs[quadrant] < kQuadrantThreshold<N>));

    // Dropped blocks are not touched, so the prediction stands as their reconstruction.
    for_each_bit(blocks, [&](int block) { residual.reconstruct(block); });
    // Widens the single bit of an 8x8 block to its four 4x4 blocks: 0x0101 becomes 0x0F0F.
    return blocks * luma_block_bits<N>(0);
}

// Leaves the luma reconstruction alone. The null statistics keep this trial out of the noise
// reduction counts. The cost is checked between quadrants, not between blocks.
template <int N>
bool luma_is_negligible(MB_WORK_RECORD& work, const QUANT_SET& quant_set) {
    LumaResidual<N> residual(work, quant_set);
    int cost = 0;
    for (int quadrant = 0; quadrant < 4 && cost < kMacroblockThreshold; ++quadrant)
        for_each_bit(residual.quantise(quadrant, work.skip_pred.data(), kMbSize, nullptr),
                     [&](int block) { cost += residual.weigh(block); });
    return cost < kMacroblockThreshold;
}

// One DC level in either plane is enough to refuse; AC levels pass as long as the plane's residual
// calls them negligible.
bool chroma_is_negligible(MB_WORK_RECORD& work, const QUANT_SET& quant_set) {
    for (int plane = 0; plane < 2; ++plane) {
        const ChromaResidual residual = encode_chroma_plane_residual(work, plane, quant_set.inter4x4);
        if (!residual.ac_is_negligible || (residual.block_bits & kChromaDcBits)) return false;
    }
    return true;
}

bool may_use_8x8_transform(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work) {
    return slice.transform_8x8_mode_flag && work.transform_8x8_allowed;
}

// Needs the prediction still in work.recon, so it must run before any residual is added. A tie
// goes to the 4x4 transform.
bool transform_8x8_is_cheaper(const MB_WORK_RECORD& work) {
    const MbPlanes& recon = work.recon;
    int cost = 0;
    for (int block = 0; block < kLumaBlocks; block += 4)
        cost += work.dsp->pixel.sa8d_8x8(&work.src_y[block_offset(block)], kMbSize,
                                         recon.y + block_offset(block, recon.stride), recon.stride);
    return cost < (*work.metrics)[k16x16](work.src_y.data(), kMbSize, recon.y, recon.stride);
}

// H.264 treats an inter neighbour as DC when it predicts an Intra_4x4 or Intra_8x8 mode.
void clear_intra_modes(MACROBLOCK_RECORD& mb) {
    mb.intra_pred_modes.fill(kIntraDc);
    mb.intra_chroma_pred_mode = kChromaDc;
}

}  // namespace

void encode_inter_mb_residual(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work) {
    MACROBLOCK_RECORD& mb = *work.cur_mb;
    build_inter_prediction(work, slice.slice_type);
    const bool transform_8x8 = may_use_8x8_transform(slice, work) && transform_8x8_is_cheaper(work);
    const uint32_t luma = transform_8x8 ? encode_inter_luma<8>(slice, work) : encode_inter_luma<4>(slice, work);
    // For inter macroblocks H.264 sends this flag only with coded luma, so it must be false when
    // the thresholds have left none.
    mb.transform_size_8x8_flag = transform_8x8 && luma != 0;
    set_coded_blocks(mb, luma | encode_chroma_residual(work));
    clear_intra_modes(mb);
}

// Odd addresses are the bottom macroblocks of pairs. If the top one was coded, the pair's mode is
// already in the stream and nothing is inferred.
bool skip_is_allowed(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work) {
    const bool follows_skipped_top =
        slice.MbaffFrameFlag && work.CurrMbAddr % 2 == 1 && !work.neighbour_mbs[kSlotCurrent]->mb_coded;
    return !follows_skipped_top || inferred_field_flag(work) == work.cur_mb->mb_field_decoding_flag;
}

bool mb_skip_test(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder) {
    // In a B slice QP 28 is judged at 22, and QP 5 at the floor of 1.
    const int qp =
        slice.slice_type == SliceType::B ? std::max(work.quantiser.qp - kQpPerDoubling, 1) : work.quantiser.qp;
    const auto luma_test = may_use_8x8_transform(slice, work) ? luma_is_negligible<8> : luma_is_negligible<4>;
    // Luma is tested first, so the chroma prediction is built only for macroblocks that pass.
    if (!luma_test(work, coder.quant.luma(qp))) return false;
    build_chroma_prediction(work, slice.slice_type);
    if (!chroma_is_negligible(work, coder.quant.chroma(qp))) return false;

    // Luma was tested in skip_pred and reaches the reconstruction only on success.
    copy_luma(work.recon.y, work.recon.stride, work.skip_pred);
    finish_skip_mb(*work.cur_mb);
    return true;
}

void finish_skip_mb(MACROBLOCK_RECORD& mb) {
    set_coded_blocks(mb, 0);
    // skip_is_allowed looks at this in the top macroblock of a pair.
    mb.mb_coded = false;
    mb.transform_size_8x8_flag = false;
    clear_intra_modes(mb);
}

}  // namespace encoder
