#include "H264VidEncode/src/macroblock/Residual.h"

#include <algorithm>
#include <cstring>

namespace encoder {
namespace {

// On the scale of block_cost: a level above 1, and the least that the AC levels of an inter chroma plane must be worth.
constexpr int kIndispensable = 100;
constexpr int kChromaAcThreshold = 7;

// A level of magnitude 1 earns one point for each of these that exceeds the run of zeros before it.
constexpr std::array<int, 3> COEFF_RUN_COST_4X4 = {1, 3, 6};
constexpr std::array<int, 3> COEFF_RUN_COST_8X8 = {4, 12, 24};

// The baseline instruction set has no population count, and the library's is a call.
constexpr int count_bits(uint64_t bits) {
    bits -= bits >> 1 & 0x5555'5555'5555'5555;
    bits = (bits & 0x3333'3333'3333'3333) + (bits >> 2 & 0x3333'3333'3333'3333);
    return static_cast<int>(((bits + (bits >> 4)) & 0x0F0F'0F0F'0F0F'0F0F) * 0x0101'0101'0101'0101 >> 56);
}

constexpr ptrdiff_t quarter_offset(int quarter, ptrdiff_t stride) { return quarter / 2 * 4 * stride + quarter % 2 * 4; }

void reconstruct_chroma_plane(MB_WORK_RECORD& work, int plane, ChromaResidual& residual) {
    const TRANSFORM_DSP_TABLE& transform = work.dsp->transform;
    const int row = work.quantiser.chroma_qp % 6, shift = work.quantiser.chroma_qp / 6;
    const ptrdiff_t stride = work.recon.chroma_stride;
    dequant_chroma_dc(work.levels(kChromaDcBlock + plane), residual.blocks.data(), row, shift);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const int16_t* levels = &residual.blocks[16 * quarter];
        uint8_t* samples = work.recon.chroma[plane] + quarter_offset(quarter, stride);
        if (residual.block_bits >> (kChromaAcBlock + 4 * plane + quarter) & 1)
            transform.dequant_idct4x4_add(levels, samples, stride, row, shift);
        else
            transform.idct4x4_dc_add(levels[0], samples, stride);
    }
}

}  // namespace

void limit_levels(const MB_WORK_RECORD& work, std::span<int16_t> levels) {
    const auto limit = static_cast<int16_t>(work.quantiser.max_level);
    for (int16_t& level : levels) level = std::clamp<int16_t>(level, -limit, limit);
}

// Widens `near`, the positions that lie fewer than `from` places after the start of a run, to those that lie fewer
// than `to` places after it.
constexpr uint64_t widen_runs(uint64_t near, int from, int to) {
    for (int step = 0; from < to; from += step) {
        step = std::min(from, to - from);
        near |= near << step;
    }
    return near;
}

template <int N>
int block_cost(const MB_WORK_RECORD& work, int block, int first_position) {
    uint64_t nonzero = 0, above_one = 0;
    for (int i = 0; i < N * N / 16; ++i) {
        const LevelMasks masks = work.dsp->quant.level_masks(work.levels(block + i));
        nonzero |= uint64_t{masks.nonzero} << 16 * i;
        above_one |= uint64_t{masks.above_one} << 16 * i;
    }
    if (above_one >> first_position != 0) return kIndispensable;
    nonzero >>= first_position;

    // By limit: the levels whose run of zeros before them is shorter.
    constexpr auto kLimits = N == 4 ? COEFF_RUN_COST_4X4 : COEFF_RUN_COST_8X8;
    std::array<uint64_t, kLimits.size()> short_runs;
    uint64_t near = nonzero << 1 | 1;  // a run starts after each level, and at the start
    for (size_t i = 0; i < kLimits.size(); ++i) {
        near = widen_runs(near, i == 0 ? 1 : kLimits[i - 1], kLimits[i]);
        short_runs[i] = nonzero & near;
    }
    if constexpr (N == 4) {
        // Sixteen positions: the three sets fit one word, and one count.
        return count_bits(short_runs[0] | short_runs[1] << 16 | short_runs[2] << 32);
    } else {
        return count_bits(short_runs[0]) + count_bits(short_runs[1]) + count_bits(short_runs[2]);
    }
}

template int block_cost<4>(const MB_WORK_RECORD&, int, int);
template int block_cost<8>(const MB_WORK_RECORD&, int, int);

ChromaResidual encode_chroma_plane_residual(MB_WORK_RECORD& work, int plane, const QuantFactors<16>& factors) {
    const EncoderDspTables& dsp = *work.dsp;
    ChromaResidual residual;
    int16_t* coefficients = residual.blocks.data();
    dsp.transform.forward_transform_quad(work.src_chroma[plane].data(), kChromaMbSize, work.recon.chroma[plane],
                                         work.recon.chroma_stride, coefficients);
    int16_t* dc = work.levels(kChromaDcBlock + plane);
    for (int quarter = 0; quarter < 4; ++quarter) dc[quarter] = coefficients[16 * quarter];

    const int first_block = kChromaAcBlock + 4 * plane;
    const unsigned quarters = dsp.quant.quant_4x4_quad(coefficients, 1, factors.mf.data(), factors.f.data());
    int ac_cost = 0;
    for_each_bit(quarters, [&](int quarter) {
        dsp.quant.scan_4x4_ac[work.field_scan()](coefficients + 16 * quarter, work.levels(first_block + quarter));
        ac_cost += block_cost<4>(work, first_block + quarter, 1);
    });
    residual.block_bits = quarters << first_block;
    residual.ac_is_negligible = ac_cost < kChromaAcThreshold;

    // The Hadamard transform doubles the gain, and so the step.
    hadamard_2x2(dc);
    if (dsp.quant.quant_chroma_dc(dc, factors.mf[0] >> 1, factors.f[0] * 2)) {
        limit_levels(work, {dc, 4});
        residual.block_bits |= 1U << (kChromaDcBlock + plane);
    }
    return residual;
}

uint32_t encode_chroma_residual(MB_WORK_RECORD& work) {
    const bool intra = work.cur_mb->is_intra();
    const QUANT_SET& set = *work.quantiser.quant_set_chroma;
    uint32_t mask = 0;
    for (int plane = 0; plane < 2; ++plane) {
        ChromaResidual residual = encode_chroma_plane_residual(work, plane, intra ? set.intra4x4 : set.inter4x4);
        if (!intra && residual.ac_is_negligible) residual.block_bits &= ~kChromaAcBits;
        if (residual.block_bits != 0) reconstruct_chroma_plane(work, plane, residual);
        mask |= residual.block_bits;
    }
    return mask;
}

void set_coded_blocks(MACROBLOCK_RECORD& mb, uint32_t nonzero_block_mask) {
    mb.mb_coded = true;
    mb.nonzero_block_mask = nonzero_block_mask;
    mb.cbp_luma = 0;
    for (int quadrant = 0; quadrant < 4; ++quadrant)
        mb.cbp_luma |= ((nonzero_block_mask & luma_block_bits<8>(4 * quadrant)) != 0) << quadrant;
    if (mb.mb_type == kMbI16x16 && mb.cbp_luma != 0) mb.cbp_luma = 0xF;
    mb.cbp_chroma = nonzero_block_mask & kChromaAcBits ? 2 : nonzero_block_mask & kChromaDcBits ? 1 : 0;
}

void copy_luma(uint8_t* dst, ptrdiff_t dst_stride, const LumaSamples& samples) {
    for (int y = 0; y < kMbSize; ++y) std::memcpy(dst + y * dst_stride, &samples[y * kMbSize], kMbSize);
}

}  // namespace encoder
