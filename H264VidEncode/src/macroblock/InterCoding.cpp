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
template <int N>
constexpr int kQuadrantThreshold = N == 4 ? 4 : 5;

constexpr int kQpPerDoubling = 6;

struct QuadrantResidual {
    Coefficients<64> levels;  // One 8x8 block or four 4x4 blocks.
    uint32_t block_bits = 0;
    int cost = 0;
};

// What a luma residual is taken against, and how it is quantised.
struct LumaCoding {
    const uint8_t* prediction;
    ptrdiff_t stride;
    const QUANT_SET& quant_set;
    NOISE_REDUCTION_STATS* noise_reduction;
};

template <int N>
void quantise_quadrant(MB_WORK_RECORD& work, int quadrant, const LumaCoding& coding, QuadrantResidual& residual) {
    for (int i = 0; i < 4; i += N * N / 16) {
        const int block = 4 * quadrant + i;
        int16_t* coefficients = &residual.levels[16 * i];
        transform_luma_block<N>(work, block, coding.prediction, coding.stride, coefficients);
        if (coding.noise_reduction) deadzone_accumulate(*coding.noise_reduction, N == 8, coefficients);
        if (!quantise_luma_block<N>(work, block, factors_for<N, false>(coding.quant_set), coefficients)) continue;
        residual.block_bits |= luma_block_bits<N>(block);
        residual.cost += block_cost({work.levels(block), N * N});
    }
}

template <int N>
uint32_t encode_inter_luma(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work) {
    const LumaCoding coding = {work.recon.y, work.recon.stride, *work.quantiser.quant_set, slice.noise_reduction};
    std::array<QuadrantResidual, 4> quadrants;
    int total_cost = 0;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        quantise_quadrant<N>(work, quadrant, coding, quadrants[quadrant]);
        total_cost += quadrants[quadrant].cost;
    }
    if (total_cost < kMacroblockThreshold) return 0;

    uint32_t mask = 0;
    for (const QuadrantResidual& residual : quadrants)
        if (residual.cost >= kQuadrantThreshold<N>) mask |= residual.block_bits;
    for (int block = 0; block < kLumaBlocks; block += N * N / 16)
        if (mask >> block & 1) reconstruct_luma_block<N>(work, block, &quadrants[block / 4].levels[block % 4 * 16]);
    return mask;
}

template <int N>
bool luma_is_negligible(MB_WORK_RECORD& work, const QUANT_SET& quant_set) {
    const LumaCoding coding = {work.skip_pred.data(), kMbSize, quant_set, nullptr};
    QuadrantResidual residual;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        quantise_quadrant<N>(work, quadrant, coding, residual);
        if (residual.cost >= kMacroblockThreshold) return false;
    }
    return true;
}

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

bool transform_8x8_is_cheaper(const MB_WORK_RECORD& work) {
    const MbPlanes& recon = work.recon;
    int cost = 0;
    for (int block = 0; block < kLumaBlocks; block += 4)
        cost += work.dsp->pixel.sa8d_8x8(&work.src_y[block_offset(block)], kMbSize,
                                         recon.y + block_offset(block, recon.stride), recon.stride);
    return cost < (*work.metrics)[k16x16](work.src_y.data(), kMbSize, recon.y, recon.stride);
}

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
    mb.transform_size_8x8_flag = transform_8x8 && luma != 0;
    set_coded_blocks(mb, luma | encode_chroma_residual(work));
    clear_intra_modes(mb);
}

bool skip_is_allowed(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work) {
    const bool follows_skipped_top =
        slice.MbaffFrameFlag && work.CurrMbAddr % 2 == 1 && !work.neighbour_mbs[kSlotCurrent]->mb_coded;
    return !follows_skipped_top || inferred_field_flag(work) == work.cur_mb->mb_field_decoding_flag;
}

bool mb_skip_test(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder) {
    const int qp =
        slice.slice_type == SliceType::B ? std::max(work.quantiser.qp - kQpPerDoubling, 1) : work.quantiser.qp;
    const auto luma_test = may_use_8x8_transform(slice, work) ? luma_is_negligible<8> : luma_is_negligible<4>;
    if (!luma_test(work, coder.quant.luma(qp))) return false;
    build_chroma_prediction(work, slice.slice_type);
    if (!chroma_is_negligible(work, coder.quant.chroma(qp))) return false;

    copy_luma(work.recon.y, work.recon.stride, work.skip_pred);
    finish_skip_mb(*work.cur_mb);
    return true;
}

void finish_skip_mb(MACROBLOCK_RECORD& mb) {
    set_coded_blocks(mb, 0);
    mb.mb_coded = false;
    mb.transform_size_8x8_flag = false;
    clear_intra_modes(mb);
}

}  // namespace encoder
