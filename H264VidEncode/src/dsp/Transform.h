// The forward integer transforms, and the scaling and inverse transforms of H.264 8.5 for flat matrices.
//
// Coefficient blocks are in raster order. The forward side is not normalised: the quantiser's multipliers carry the
// norms. The inverse kernels add to the prediction that stands at `dst`; `row` is QP % 6 and `shift` is QP / 6.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/H264Tables.h"

namespace encoder {

template <int Count>
constexpr auto make_level_scale(int (*norm_adjust)(int, int)) {
    std::array<std::array<uint16_t, Count>, 6> rows{};
    for (int row = 0; row < 6; ++row)
        for (int position = 0; position < Count; ++position) rows[row][position] = norm_adjust(row, position);
    return rows;
}
alignas(16) inline constexpr auto LEVEL_SCALE_4X4 = make_level_scale<16>(h264::NormAdjust4x4);
alignas(16) inline constexpr auto LEVEL_SCALE_8X8 = make_level_scale<64>(h264::NormAdjust8x8);

// `stride` counts values; the output may overwrite a residual that has no gaps.
using ForwardTransform = void (*)(const int16_t* residual, ptrdiff_t stride, int16_t* coefficients);
using Reconstruction = void (*)(const int16_t* levels, uint8_t* dst, ptrdiff_t stride, int row, int shift);

struct TRANSFORM_DSP_TABLE {
    ForwardTransform forward_transform_4x4;
    ForwardTransform forward_transform_8x8;
    // The four 4x4 transforms of an 8x8 source minus its prediction, one block after the other.
    void (*forward_transform_quad)(const uint8_t* source, ptrdiff_t source_stride, const uint8_t* prediction,
                                   ptrdiff_t prediction_stride, int16_t* coefficients);
    Reconstruction dequant_idct4x4_add_tab;
    Reconstruction dequant_idct4x4_add;  // Position 0 is a DC value that is already scaled.
    Reconstruction dequant_idct8x8_add;
    void (*idct4x4_dc_add)(int dc, uint8_t* dst, ptrdiff_t stride);
};

// Forward transforms of the DC values, in place. The 4x4 one halves its results.
void hadamard_4x4(int16_t* dc);
void hadamard_2x2(int16_t* dc);

// Inverse-transform and scale the DC levels into position 0 of consecutive 16-value blocks, both in raster order.
void dequant_luma_dc(const int16_t* levels, int16_t* blocks, int row, int shift);
void dequant_chroma_dc(const int16_t* levels, int16_t* blocks, int row, int shift);

TRANSFORM_DSP_TABLE init_transform_functions(uint32_t cpu_mask);

// Replaces the kernels that `cpu_mask` governs.
void install_transform_sse2(TRANSFORM_DSP_TABLE& table, uint32_t cpu_mask);
void install_transform_avx2(TRANSFORM_DSP_TABLE& table);

}  // namespace encoder
