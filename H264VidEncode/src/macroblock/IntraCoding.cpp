/*
 * Codes the luma and chroma of intra macroblocks and reconstructs them along the way. Intra_4x4
 * and Intra_8x8 go block by block, predicting from samples reconstructed just before, while
 * Intra_16x16 starts from one stored prediction and gives the DC values of its sixteen blocks a
 * second transform. The luma paths return a mask of the blocks that have levels, which
 * complete_intra_mb joins with the chroma bits.
 */
#include "H264VidEncode/src/macroblock/IntraCoding.h"

#include "H264VidEncode/src/macroblock/Residual.h"

namespace encoder {
namespace {

// Block order matters: a predictor is built after the previous block is reconstructed, since its
// edge may lie in that block. The step is 1 for 4x4 and 4 for 8x8.
template <int N>
uint32_t encode_intra_blocks(MB_WORK_RECORD& work) {
    uint32_t mask = 0;
    for (int block = 0; block < kLumaBlocks; block += N * N / 16)
        mask |=
            encode_intra_block(work, block, IntraBlockPredictor<N>(work, block), work.cur_mb->intra_pred_modes[block]);
    return mask;
}

constexpr auto encode_intra4x4_mb = encode_intra_blocks<4>;
constexpr auto encode_intra8x8_mb = encode_intra_blocks<8>;

// The DC transform takes the blocks in raster order.
constexpr int block_in_raster(int index) { return block_at(index % 4 * 4, index / 4 * 4); }

// Expects intra16x16_mode and its entry of intra16x16_pred to be filled by the mode decision.
uint32_t encode_intra16x16_mb(MB_WORK_RECORD& work) {
    const EncoderDspTables& dsp = *work.dsp;
    const QuantFactors<16>& factors = work.quantiser.quant_set->intra4x4;
    const LumaSamples& prediction = work.intra16x16_pred[work.intra16x16_mode];
    Coefficients<256> difference, blocks;
    Coefficients<16> dc;
    dsp.pixel.pixel_diff_16x16(work.src_y.data(), kMbSize, prediction.data(), kMbSize, difference.data());

    uint32_t mask = 0;
    // Coefficients are kept by raster index, but levels and mask bits by block number: index 2 is
    // the block at x 8, y 0, which is number 4.
    for (int index = 0; index < kLumaBlocks; ++index) {
        const int block = block_in_raster(index);
        int16_t* coefficients = &blocks[16 * index];
        dsp.transform.forward_transform_4x4(&difference[block_offset(block)], kMbSize, coefficients);
        dc[index] = coefficients[0];
        // Quantising starts at coefficient 1, as the DC value is coded apart. A block without AC
        // levels keeps its bit clear and its levels unwritten.
        if (!dsp.quant.quant_4x4(coefficients, 1, factors.mf.data(), factors.f.data())) continue;
        dsp.quant.scan_4x4_ac[work.field_scan()](coefficients, work.levels(block));
        mask |= 1U << block;
    }

    hadamard_4x4(dc.data());
    if (quant_luma_dc(dc.data(), factors.mf[0] >> 1, factors.f[0] * 2)) {
        // Limited before the scan, so that the coded levels and the ones dequantised below are the
        // same.
        limit_levels(work, dc);
        dsp.quant.scan_4x4[work.field_scan()](dc.data(), work.levels(kLumaDcBlock));
        mask |= 1U << kLumaDcBlock;
    }

    // QP 28 gives row 4 and shift 4.
    const int row = work.quantiser.qp % 6, shift = work.quantiser.qp / 6;
    // Needed even without a DC level, because coefficient 0 of each block still holds its
    // unquantised value.
    dequant_luma_dc(dc.data(), blocks.data(), row, shift);
    copy_luma(work.recon.y, work.recon.stride, prediction);
    // Blocks with a clear mask bit are included, since they may still have a DC value to add.
    for (int index = 0; index < kLumaBlocks; ++index) {
        uint8_t* samples = work.recon.y + block_offset(block_in_raster(index), work.recon.stride);
        dsp.transform.dequant_idct4x4_add(&blocks[16 * index], samples, work.recon.stride, row, shift);
    }
    return mask;
}

}  // namespace

template <int N>
uint32_t encode_intra_block(MB_WORK_RECORD& work, int block, const IntraBlockPredictor<N>& predictor, IntraMode mode) {
    // The prediction goes straight into the reconstruction, so if no level is left, the early
    // return already has the right samples in place.
    predictor.predict(mode, work.recon.y + block_offset(block, work.recon.stride), work.recon.stride);
    Coefficients<N * N> coefficients;
    transform_luma_block<N>(work, block, work.recon.y, work.recon.stride, coefficients.data());
    if (!quantise_luma_block<N>(work, factors_for<N, true>(*work.quantiser.quant_set), coefficients.data())) return 0;
    scan_luma_block<N>(work, block, coefficients.data());
    reconstruct_luma_block<N>(work, block, coefficients.data());
    return luma_block_bits<N>(block);
}

// The template is defined in this source file, so both sizes that the mode search calls are
// instantiated here.
template uint32_t encode_intra_block(MB_WORK_RECORD&, int, const IntraBlockPredictor<4>&, IntraMode);
template uint32_t encode_intra_block(MB_WORK_RECORD&, int, const IntraBlockPredictor<8>&, IntraMode);

uint32_t encode_intra_luma(MB_WORK_RECORD& work) {
    switch (work.cur_mb->mb_type) {
        case kMbI4x4: return encode_intra4x4_mb(work);
        case kMbI8x8: return encode_intra8x8_mb(work);
        default: return encode_intra16x16_mb(work);
    }
}

void complete_intra_mb(MB_WORK_RECORD& work, uint32_t luma_block_mask) {
    MACROBLOCK_RECORD& mb = *work.cur_mb;
    mb.transform_size_8x8_flag = mb.mb_type == kMbI8x8;
    // The chroma mode search leaves the last mode it tried in the planes, so the chosen one is
    // predicted again before its residual is coded.
    predict_intra_chroma(work, mb.intra_chroma_pred_mode);
    set_coded_blocks(mb, luma_block_mask | encode_chroma_residual(work));
    // An intra macroblock has no motion in either list.
    mb.clear_motion(0);
    mb.clear_motion(1);
}

}  // namespace encoder
