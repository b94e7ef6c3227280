// The steps of residual coding that intra and inter macroblocks share. The prediction stands in the reconstructed
// picture and is turned into the reconstruction there.
#pragma once

#include <bit>
#include <span>

#include "H264VidEncode/src/macroblock/WorkRecord.h"

namespace encoder {

// The coefficients of one block, or of several one after the other, each in raster order.
template <int Count>
struct alignas(16) Coefficients : std::array<int16_t, Count> {};

// Transforms the source minus `prediction`, the top-left sample of a whole macroblock, in the N x N block at `block`.
template <int N>
void transform_luma_block(const MB_WORK_RECORD& work, int block, const uint8_t* prediction, ptrdiff_t stride,
                          int16_t* coefficients) {
    const EncoderDspTables& dsp = *work.dsp;
    (N == 4 ? dsp.pixel.pixel_diff_4x4 : dsp.pixel.pixel_diff_8x8)(
        &work.src_y[block_offset(block)], kMbSize, prediction + block_offset(block, stride), stride, coefficients);
    (N == 4 ? dsp.transform.forward_transform_4x4 : dsp.transform.forward_transform_8x8)(coefficients, N, coefficients);
}

template <int N, bool Intra>
const QuantFactors<N * N>& factors_for(const QUANT_SET& set) {
    if constexpr (N == 4)
        return Intra ? set.intra4x4 : set.inter4x4;
    else
        return Intra ? set.intra8x8 : set.inter8x8;
}

// Keeps levels within what the entropy coder can write. Only DC transforms and 8x8 blocks can pass that limit.
void limit_levels(const MB_WORK_RECORD& work, std::span<int16_t> levels);

// Quantises in place and tells whether a level remains.
template <int N>
bool quantise_luma_block(const MB_WORK_RECORD& work, const QuantFactors<N * N>& factors, int16_t* coefficients) {
    const QUANT_DSP_TABLE& quant = work.dsp->quant;
    if constexpr (N == 4) return quant.quant_4x4(coefficients, 0, factors.mf.data(), factors.f.data());
    if (!quant.quant_8x8(coefficients, factors.mf.data(), factors.f.data())) return false;
    limit_levels(work, {coefficients, 64});
    return true;
}

// Scans the levels into coeff_store.
template <int N>
void scan_luma_block(MB_WORK_RECORD& work, int block, const int16_t* levels) {
    const ScanPair& scans = N == 4 ? work.dsp->quant.scan_4x4 : work.dsp->quant.scan_8x8;
    scans[work.field_scan()](levels, work.levels(block));
}

template <int N>
void reconstruct_luma_block(const MB_WORK_RECORD& work, int block, const int16_t* levels) {
    const TRANSFORM_DSP_TABLE& transform = work.dsp->transform;
    (N == 4 ? transform.dequant_idct4x4_add_tab : transform.dequant_idct8x8_add)(
        levels, work.recon.y + block_offset(block, work.recon.stride), work.recon.stride, work.quantiser.qp % 6,
        work.quantiser.qp / 6);
}

// The bits of nonzero_block_mask that belong to the N x N block at `block`.
template <int N>
constexpr uint32_t luma_block_bits(int block) {
    return (N == 4 ? 0x1U : 0xFU) << block;
}

// Calls `action` with the number of each set bit, lowest first.
template <class Action>
void for_each_bit(uint32_t bits, Action action) {
    for (; bits != 0; bits &= bits - 1) action(std::countr_zero(bits));
}

// How much the levels of a scanned block are worth. A level of magnitude 1 counts up to 3, the less the more zeros
// precede it; any larger level puts the block above every threshold.
template <int N>
int block_cost(const MB_WORK_RECORD& work, int block, int first_position = 0);

// The quantised residual of one chroma plane.
struct ChromaResidual {
    Coefficients<64> blocks;  // The AC levels of its four blocks.
    uint32_t block_bits = 0;  // In nonzero_block_mask.
    bool ac_is_negligible = false;
};

// Transforms and quantises one plane against the prediction and scans it into coeff_store.
ChromaResidual encode_chroma_plane_residual(MB_WORK_RECORD& work, int plane, const QuantFactors<16>& factors);

// Codes and reconstructs both planes; an inter macroblock drops negligible AC levels. Returns their bits of the mask.
uint32_t encode_chroma_residual(MB_WORK_RECORD& work);

// Marks the macroblock as coded, with this mask and the coded block pattern that follows from it.
void set_coded_blocks(MACROBLOCK_RECORD& mb, uint32_t nonzero_block_mask);

void copy_luma(uint8_t* dst, ptrdiff_t dst_stride, const LumaSamples& samples);

}  // namespace encoder
