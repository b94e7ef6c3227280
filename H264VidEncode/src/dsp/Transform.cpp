/*
 * Implements the portable forward transforms, the scaling with inverse transforms, and the
 * separate handling of DC values. Blocks are copied into integer matrices, transformed by rows and
 * columns, and then narrowed to coefficients or added to the prediction with clipping. DC levels
 * take their own path: the dequant_*_dc functions place scaled values at position 0 of each block,
 * where the 4x4 kernel for a scaled DC expects them. The init function starts from these versions
 * and lets the vector kernels replace some.
 */
#include "H264VidEncode/src/dsp/Transform.h"

#include "H264VidEncode/src/dsp/Butterflies.h"
#include "H264VidEncode/src/dsp/Clip.h"
#include "H264VidEncode/src/dsp/CpuMask.h"

namespace encoder {
namespace {

template <size_t N, class Value>
Matrix<N> make_matrix(Value value_at) {
    Matrix<N> block;
    for (size_t i = 0; i < N * N; ++i) block[i / N][i % N] = value_at(i);
    return block;
}

// Columns come first: the shifts of the 8-point transform make the order matter.
template <size_t N>
void forward_transform(const int16_t* residual, ptrdiff_t stride, int16_t* coefficients) {
    Matrix<N> block = make_matrix<N>([=](size_t i) { return residual[i / N * stride + i % N]; });
    transform_columns<N>(block, forward_butterfly<int>);
    transform_rows<N>(block, forward_butterfly<int>);
    for (size_t i = 0; i < N * N; ++i) coefficients[i] = static_cast<int16_t>(block[i / N][i % N]);
}

void forward_transform_quad(const uint8_t* source, ptrdiff_t source_stride, const uint8_t* prediction,
                            ptrdiff_t prediction_stride, int16_t* coefficients) {
    int16_t residual[64];
    for (int i = 0; i < 64; ++i)
        residual[i] =
            static_cast<int16_t>(source[i / 8 * source_stride + i % 8] - prediction[i / 8 * prediction_stride + i % 8]);
    for (int block = 0; block < 4; ++block)
        forward_transform<4>(residual + block / 2 * 32 + block % 2 * 4, 8, coefficients + 16 * block);
}

template <size_t N>
void inverse_transform_add(Matrix<N> block, uint8_t* dst, ptrdiff_t stride) {
    // Rows come first here, the reverse of the forward order.
    transform_rows<N>(block, inverse_butterfly<int>);
    transform_columns<N>(block, inverse_butterfly<int>);
    for (size_t y = 0; y < N; ++y, dst += stride)
        for (size_t x = 0; x < N; ++x) dst[x] = clip_pixel(dst[x] + ((block[y][x] + 32) >> 6));
}

template <bool ScaledDc>
void dequant_idct4x4_add(const int16_t* levels, uint8_t* dst, ptrdiff_t stride, int row, int shift) {
    Matrix<4> block = make_matrix<4>([=](size_t i) { return levels[i] * (LEVEL_SCALE_4X4[row][i] << shift); });
    // Overwrites the product from the line above, so that a DC value scaled beforehand is not
    // scaled twice.
    if (ScaledDc) block[0][0] = levels[0];
    inverse_transform_add<4>(block, dst, stride);
}

// One formula serves both cases of 8.5.13.1: from QP 12 up the product is a multiple of 4 and nothing is rounded.
void dequant_idct8x8_add(const int16_t* levels, uint8_t* dst, ptrdiff_t stride, int row, int shift) {
    const auto scaled = [=](size_t i) { return (levels[i] * (LEVEL_SCALE_8X8[row][i] << shift) + 2) >> 2; };
    inverse_transform_add<8>(make_matrix<8>(scaled), dst, stride);
}

// Shortcut for a block whose only coefficient is an already scaled DC: the inverse transform would
// then give the same value at all sixteen positions.
void idct4x4_dc_add(int dc, uint8_t* dst, ptrdiff_t stride) {
    for (int y = 0; y < 4; ++y, dst += stride)
        for (int x = 0; x < 4; ++x) dst[x] = clip_pixel(dst[x] + ((dc + 32) >> 6));
}

Matrix<4> hadamard_of(const int16_t* values) {
    Matrix<4> block = make_matrix<4>([=](size_t i) { return values[i]; });
    hadamard_2d<4>(block);
    return block;
}

std::array<int, 4> hadamard_of_four(const int16_t* c) {
    return {c[0] + c[1] + c[2] + c[3], c[0] - c[1] + c[2] - c[3], c[0] + c[1] - c[2] - c[3], c[0] - c[1] - c[2] + c[3]};
}

}  // namespace

void hadamard_4x4(int16_t* dc) {
    const Matrix<4> block = hadamard_of(dc);
    // The shift rounds down, so -3 becomes -2.
    for (int i = 0; i < 16; ++i) dc[i] = static_cast<int16_t>(block[i / 4][i % 4] >> 1);
}

void hadamard_2x2(int16_t* dc) {
    // All four results are computed before the first write, which makes working in place possible.
    for (const int value : hadamard_of_four(dc)) *dc++ = static_cast<int16_t>(value);
}

void dequant_luma_dc(const int16_t* levels, int16_t* blocks, int row, int shift) {
    const Matrix<4> block = hadamard_of(levels);
    const int scale = LEVEL_SCALE_4X4[row][0] << shift;
    // Rounds to nearest: a transformed value of 3 with scale 10 gives (30 + 2) >> 2 = 8.
    for (int i = 0; i < 16; ++i) blocks[16 * i] = static_cast<int16_t>((block[i / 4][i % 4] * scale + 2) >> 2);
}

void dequant_chroma_dc(const int16_t* levels, int16_t* blocks, int row, int shift) {
    const std::array<int, 4> values = hadamard_of_four(levels);
    const int scale = LEVEL_SCALE_4X4[row][0] << shift;
    // Unlike luma, this halves without a rounding offset: 3 * 13 >> 1 is 19.
    for (int i = 0; i < 4; ++i) blocks[16 * i] = static_cast<int16_t>(values[i] * scale >> 1);
}

TRANSFORM_DSP_TABLE init_transform_functions(uint32_t cpu_mask) {
    TRANSFORM_DSP_TABLE table = {
        .forward_transform_4x4 = forward_transform<4>,
        .forward_transform_8x8 = forward_transform<8>,
        .forward_transform_quad = forward_transform_quad,
        .dequant_idct4x4_add_tab = dequant_idct4x4_add<false>,
        .dequant_idct4x4_add = dequant_idct4x4_add<true>,
        .dequant_idct8x8_add = dequant_idct8x8_add,
        .idct4x4_dc_add = idct4x4_dc_add,
    };
    // AVX2 is installed after SSE2 so that its forward_transform_quad is the one that remains.
    install_transform_sse2(table, cpu_mask);
    if (admits_avx2(cpu_mask)) install_transform_avx2(table);
    return table;
}

}  // namespace encoder
