// Residuals of 8-bit samples keep the forward transforms, the scaled levels and the results of the inverse row pass
// within 16 bits. The inverse column pass is another matter: a black-and-white block at a coarse QP passes 32767 there.
#include "H264VidEncode/src/dsp/Butterflies.h"
#include "H264VidEncode/src/dsp/CpuMask.h"
#include "H264VidEncode/src/dsp/Lanes.h"
#include "H264VidEncode/src/dsp/Transform.h"

namespace encoder {
namespace {

using namespace lanes;

// A 4x4 block as rows 0 and 1, and rows 2 and 3.
struct RowPairs {
    Words upper, lower;
};

// One row in the low half of each vector.
std::array<Words, 4> split(RowPairs block) {
    return {block.upper, words(_mm_srli_si128(bits(block.upper), 8)), block.lower,
            words(_mm_srli_si128(bits(block.lower), 8))};
}

// Interleaves words, then pairs of words. It reads just the low half of each input, so split() can
// leave row 1 above row 0 in the first vector. `upper` starts a0 b0 a1 b1, and the result starts
// a0 b0 c0 d0 a1 b1 c1 d1: columns 0 and 1 of the input, now rows.
RowPairs transposed(const std::array<Words, 4>& rows) {
    const __m128i upper = _mm_unpacklo_epi16(bits(rows[0]), bits(rows[1]));
    const __m128i lower = _mm_unpacklo_epi16(bits(rows[2]), bits(rows[3]));
    return {words(_mm_unpacklo_epi32(upper, lower)), words(_mm_unpackhi_epi32(upper, lower))};
}

template <int W>
void add_row(uint8_t* dst, Words residual) {
    store<W>(dst, to_samples(widen(load<W>(dst)) + residual));
}

// The butterfly combines whole vectors, so it transforms whatever runs across the array: first the
// columns, then, after a transposition, the rows. The second transposition restores row order.
// `stride` counts 16-bit elements, not bytes.
void forward_transform_4x4_sse2(const int16_t* residual, ptrdiff_t stride, int16_t* coefficients) {
    std::array<Words, 4> rows;
    for (int y = 0; y < 4; ++y) rows[y] = words(load<8>(residual + y * stride));
    forward_butterfly(rows);
    std::array<Words, 4> columns = split(transposed(rows));
    forward_butterfly(columns);
    const RowPairs block = transposed(columns);
    store<16>(coefficients, bits(block.upper));
    store<16>(coefficients + 8, bits(block.lower));
}

// Transforms an 8x8 area as four 4x4 blocks, two side by side at a time: each vector holds a row
// of the left block in its low half and of the right block in its high half. Each block fills 16
// coefficients, in the order top left, top right, bottom left, bottom right.
void forward_transform_quad_sse2(const uint8_t* source, ptrdiff_t source_stride, const uint8_t* prediction,
                                 ptrdiff_t prediction_stride, int16_t* coefficients) {
    for (int top = 0; top < 8; top += 4, coefficients += 32) {
        std::array<Words, 4> pair;
        for (int y = 0; y < 4; ++y)
            pair[y] = widen(load<8>(source + (top + y) * source_stride)) -
                      widen(load<8>(prediction + (top + y) * prediction_stride));
        for (int pass = 0; pass < 2; ++pass) {
            forward_butterfly(pair);
            transpose_4x4_pair(pair);
        }
        // Separates the pair again. For y = 2, rows 2 and 3 of the left block go to coefficients 8
        // to 15, those of the right block to 24 to 31.
        for (int y = 0; y < 4; y += 2) {
            store<16>(coefficients + 4 * y, _mm_unpacklo_epi64(bits(pair[y]), bits(pair[y + 1])));
            store<16>(coefficients + 16 + 4 * y, _mm_unpackhi_epi64(bits(pair[y]), bits(pair[y + 1])));
        }
    }
}

template <bool ScaledDc>
void dequant_idct4x4_add_sse2(const int16_t* levels, uint8_t* dst, ptrdiff_t stride, int row, int shift) {
    const Words scale = words(load<16>(LEVEL_SCALE_4X4[row].data())) << shift;  // The same for both row pairs.
    Words upper_scale = scale;
    // Set after the shift, so that a DC level which arrives already scaled passes through
    // unchanged.
    if (ScaledDc) upper_scale[0] = 1;
    const RowPairs scaled = {words(load<16>(levels)) * upper_scale, words(load<16>(levels + 8)) * scale};

    // Element i now holds column i, so this butterfly does the row pass, still in 16 bits.
    std::array<Words, 4> columns = split(transposed(split(scaled)));
    inverse_butterfly(columns);
    const RowPairs block = transposed(columns);
    // Row 0 enters each output of the column butterfly with weight 1, so adding 32 here rounds all
    // four rows for the shift by 6 below.
    std::array<Ints, 4> rows = {widen_low(block.upper) + 32, widen_high(block.upper), widen_low(block.lower),
                                widen_high(block.lower)};
    inverse_butterfly(rows);
    for (int y = 0; y < 4; ++y) add_row<4>(dst + y * stride, narrow(rows[y] >> 6, Ints{}));
}

// With DC alone, both passes hand the same value to all 16 samples, so the transform shrinks to
// one rounded shift: 100 gives 132 >> 6 = 2, and -100 gives -68 >> 6 = -2. `dc` must already be
// scaled.
void idct4x4_dc_add_mmxext(int dc, uint8_t* dst, ptrdiff_t stride) {
    for (int y = 0; y < 4; ++y) add_row<4>(dst + y * stride, splat((dc + 32) >> 6));
}

void forward_transform_8x8_sse2(const int16_t* residual, ptrdiff_t stride, int16_t* coefficients) {
    std::array<Words, 8> block;
    for (int y = 0; y < 8; ++y) block[y] = words(load<16>(residual + y * stride));
    for (int pass = 0; pass < 2; ++pass) {
        forward_butterfly(block);
        transpose8x8_s16_sse2(block);
    }
    for (int y = 0; y < 8; ++y) store<16>(coefficients + 8 * y, bits(block[y]));
}

// An 8x8 block in 32 bits: columns 0 to 3, and columns 4 to 7.
struct WideBlock {
    std::array<Ints, 8> left, right;
};

// Joins the low and high halves of each product into 32 bits, then divides by 4 with rounding: 50
// gives 13, and -50 gives -12. The high half comes from a signed multiplication, so the shifted
// scale must stay below 32768.
WideBlock dequant8x8_sse2(const std::array<Words, 8>& levels, int row, int shift) {
    WideBlock block;
    for (int y = 0; y < 8; ++y) {
        const __m128i scale = bits(words(load<16>(&LEVEL_SCALE_8X8[row][8 * y])) << shift);
        const __m128i low = _mm_mullo_epi16(bits(levels[y]), scale), high = _mm_mulhi_epi16(bits(levels[y]), scale);
        block.left[y] = (ints(_mm_unpacklo_epi16(low, high)) + 2) >> 2;
        block.right[y] = (ints(_mm_unpackhi_epi16(low, high)) + 2) >> 2;
    }
    return block;
}

WideBlock widen8x8_s16_sse2(const std::array<Words, 8>& rows) {
    WideBlock block;
    for (int y = 0; y < 8; ++y) {
        block.left[y] = widen_low(rows[y]);
        block.right[y] = widen_high(rows[y]);
    }
    return block;
}

// Transforms the columns, then drops `Bits` bits with rounding.
template <int Bits>
std::array<Words, 8> idct8_pass_sse2(WideBlock block) {
    constexpr int kRounding = 1 << Bits >> 1;
    inverse_butterfly(block.left);
    inverse_butterfly(block.right);
    std::array<Words, 8> rows;
    for (int y = 0; y < 8; ++y)
        rows[y] = narrow((block.left[y] + kRounding) >> Bits, (block.right[y] + kRounding) >> Bits);
    return rows;
}

void dequant_idct8x8_add_sse2(const int16_t* levels, uint8_t* dst, ptrdiff_t stride, int row, int shift) {
    std::array<Words, 8> block;
    for (int y = 0; y < 8; ++y) block[y] = words(load<16>(levels + 8 * y));
    transpose8x8_s16_sse2(block);  // The scales are symmetric, so they fit the transposed block too.
    // The block is transposed at this point, so the column butterflies transform its rows. No bits
    // are dropped until the second pass, which rounds once for both.
    block = idct8_pass_sse2<0>(dequant8x8_sse2(block, row, shift));
    transpose8x8_s16_sse2(block);
    block = idct8_pass_sse2<6>(widen8x8_s16_sse2(block));
    for (int y = 0; y < 8; ++y) add_row<8>(dst + y * stride, block[y]);
}

}  // namespace

// An entry whose CPU bit is clear keeps its previous pointer, so whatever fills the table with
// defaults has to run first.
void install_transform_sse2(TRANSFORM_DSP_TABLE& table, uint32_t cpu_mask) {
    if (cpu_mask & kCpuMmxExt) table.idct4x4_dc_add = idct4x4_dc_add_mmxext;
    if (cpu_mask & kCpuSse2) {
        table.forward_transform_4x4 = forward_transform_4x4_sse2;
        table.forward_transform_8x8 = forward_transform_8x8_sse2;
        table.forward_transform_quad = forward_transform_quad_sse2;
        table.dequant_idct4x4_add_tab = dequant_idct4x4_add_sse2<false>;
        table.dequant_idct4x4_add = dequant_idct4x4_add_sse2<true>;
        table.dequant_idct8x8_add = dequant_idct8x8_add_sse2;
    }
}

}  // namespace encoder
