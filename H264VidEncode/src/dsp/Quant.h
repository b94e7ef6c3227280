// Dead-zone quantisers and coefficient scans.
//
// A quantiser replaces each coefficient c by sign(c) * (((|c| + f) * mf) >> 16) and tells whether any level is not
// zero. Every pair must satisfy f * mf <= 32768, so that zero stays zero. No kernel assumes any alignment.
#pragma once

#include <array>
#include <cstdint>

namespace encoder {

// Copies levels from raster order into scan order; the two blocks must not overlap.
using Scan = void (*)(const int16_t* raster, int16_t* scanned);
// Indexed by the field flag: zigzag, then field scan.
using ScanPair = std::array<Scan, 2>;

// One bit for each position.
struct LevelMasks {
    uint16_t nonzero;
    uint16_t above_one;  // In magnitude.
};

struct QUANT_DSP_TABLE {
    // With `first` 1, position 0 keeps its value and does not count.
    bool (*quant_4x4)(int16_t* coefficients, int first, const uint16_t* mf, const uint16_t* f);
    // The same for four blocks, one after the other. Bit i of the result stands for block i.
    unsigned (*quant_4x4_quad)(int16_t* coefficients, int first, const uint16_t* mf, const uint16_t* f);
    bool (*quant_8x8)(int16_t* coefficients, const uint16_t* mf, const uint16_t* f);
    bool (*quant_chroma_dc)(int16_t* dc, uint16_t mf, uint16_t f);
    ScanPair scan_4x4;
    ScanPair scan_4x4_ac;  // Leaves position 0 of the output as it is.
    ScanPair scan_8x8;
    LevelMasks (*level_masks)(const int16_t* sixteen_levels);
};

bool quant_luma_dc(int16_t* dc, uint16_t mf, uint16_t f);

QUANT_DSP_TABLE init_quant_functions(uint32_t cpu_mask);

// Replaces the kernels that `cpu_mask` governs.
void install_quant_sse2(QUANT_DSP_TABLE& table, uint32_t cpu_mask);
void install_quant_avx2(QUANT_DSP_TABLE& table);

}  // namespace encoder
