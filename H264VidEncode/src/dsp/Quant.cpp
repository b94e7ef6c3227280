/*
 * Provides the portable quantisers, scans and level masks, and assembles the function table. The
 * 4x4, 8x8 and DC kernels all reduce to `quantise`, which works on one coefficient in place and
 * reports whether a level remains. The table starts with these versions, and the vector kernels
 * then replace what the CPU mask allows.
 */
#include "H264VidEncode/src/dsp/Quant.h"

#include <cstdlib>

#include "H264VidEncode/src/dsp/CpuMask.h"
#include "common/H264Tables.h"

namespace encoder {
namespace {

bool quantise(int16_t& coefficient, uint32_t mf, uint32_t f) {
    // The sum is unsigned, and with f * mf <= 32768 the product stays within 32 bits. For c =
    // -100, mf = 13107 and f = 2, 102 * 13107 >> 16 is 20, and the sign then makes it -20.
    const int level = static_cast<int>((std::abs(coefficient) + f) * mf >> 16);
    coefficient = static_cast<int16_t>(coefficient < 0 ? -level : level);
    return level != 0;
}

template <int Count>
bool quant_from(int16_t* coefficients, int first, const uint16_t* mf, const uint16_t* f) {
    bool any = false;
    // `|=` does not short-circuit, so later coefficients are still quantised after the first level
    // that is not zero.
    for (int i = first; i < Count; ++i) any |= quantise(coefficients[i], mf[i], f[i]);
    return any;
}

unsigned quant_4x4_quad(int16_t* coefficients, int first, const uint16_t* mf, const uint16_t* f) {
    unsigned blocks = 0;
    for (int block = 0; block < 4; ++block)
        blocks |= unsigned{quant_from<16>(coefficients + 16 * block, first, mf, f)} << block;
    return blocks;
}

bool quant_8x8(int16_t* coefficients, const uint16_t* mf, const uint16_t* f) {
    return quant_from<64>(coefficients, 0, mf, f);
}

template <int Count>
bool quant_dc(int16_t* dc, uint16_t mf, uint16_t f) {
    bool any = false;
    for (int i = 0; i < Count; ++i) any |= quantise(dc[i], mf, f);
    return any;
}

template <const auto& Order, size_t First = 0>
void scan(const int16_t* raster, int16_t* scanned) {
    for (size_t i = First; i < Order.size(); ++i) scanned[i] = raster[Order[i]];
}

LevelMasks level_masks(const int16_t* levels) {
    LevelMasks masks = {};
    for (int i = 0; i < 16; ++i) {
        // Levels 0, -1, 3 followed by zeros give nonzero = 6 and above_one = 4.
        masks.nonzero |= (levels[i] != 0) << i;
        masks.above_one |= (std::abs(levels[i]) > 1) << i;
    }
    return masks;
}

}  // namespace

bool quant_luma_dc(int16_t* dc, uint16_t mf, uint16_t f) { return quant_dc<16>(dc, mf, f); }

QUANT_DSP_TABLE init_quant_functions(uint32_t cpu_mask) {
    QUANT_DSP_TABLE table = {
        .quant_4x4 = quant_from<16>,
        .quant_4x4_quad = quant_4x4_quad,
        .quant_8x8 = quant_8x8,
        .quant_chroma_dc = quant_dc<4>,
        .scan_4x4 = {scan<h264::kZigzagScan4x4>, scan<h264::kFieldScan4x4>},
        .scan_4x4_ac = {scan<h264::kZigzagScan4x4, 1>, scan<h264::kFieldScan4x4, 1>},
        .scan_8x8 = {scan<h264::kZigzagScan8x8>, scan<h264::kFieldScan8x8>},
        .level_masks = level_masks,
    };
    // The order matters: AVX2 comes last so that its kernels win over the SSE2 ones.
    install_quant_sse2(table, cpu_mask);
    if (admits_avx2(cpu_mask)) install_quant_avx2(table);
    return table;
}

}  // namespace encoder
