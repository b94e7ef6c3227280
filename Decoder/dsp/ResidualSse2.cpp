// Both passes of a transform run in 32 bits: at high QP, blocks that an encoder may write overflow 16.

#include "Decoder/dsp/Dequantise.h"
#include "Decoder/dsp/KernelForms.h"
#include "Decoder/dsp/SquareByBlocks.h"

namespace decoder {
namespace {

// A 4x4 block, two rows to a vector.
using Block4x4 = std::array<Words, 2>;
using Block8x8 = std::array<Words, 8>;

// The rounding term reaches every output through input 0.
template <bool Final, size_t N>
[[gnu::always_inline]] inline std::array<Ints, N> TransformPass(std::array<Ints, N> in) {
    // The first pass leaves its results unrounded, so the sum is rounded once, at the end of the
    // second.
    if constexpr (!Final) return InverseTransform(in);
    // 32 is half of the 64 that the shift divides by, so 95 becomes 127 >> 6 = 1 and 96 becomes
    // 128 >> 6 = 2.
    in[0] = in[0] + Ints::Splat(32);
    const std::array<Ints, N> out = InverseTransform(in);
    return Generate<N>([&](int i) { return out[i] >> 6; });
}

// Each transforms the rows of a block and returns the result transposed, so two calls make the whole transform.
template <bool Final>
[[gnu::always_inline]] inline Block4x4 TransformRows(const Block4x4& block) {
    // `left` now holds columns 0 and 1, `right` columns 2 and 3. Widened, each vector has one
    // column's value from all four rows, so one call transforms the four rows together.
    const auto [left, right] = Transpose<2, 2>(block);
    const auto out =
        TransformPass<Final, 4>({Ints::Widen(left), Ints::WidenHigh(left), Ints::Widen(right), Ints::WidenHigh(right)});
    // Output columns 0 and 1 become rows 0 and 1 of the result, which is the transposition.
    // Numbers beyond 16 bits are clamped, not wrapped: 40000 becomes 32767.
    return {Saturate16(out[0], out[1]), Saturate16(out[2], out[3])};
}

// Eight rows exceed the four lanes of `Ints`, so rows 0 to 3 and rows 4 to 7 are transformed
// apart. Packing joins the halves again, and vector x of the result is output column x.
template <bool Final>
[[gnu::always_inline]] inline Block8x8 TransformRows(const Block8x8& block) {
    const Block8x8 columns = Transpose<2, 3>(block);
    const auto upper = TransformPass<Final>(Generate<8>([&](int x) { return Ints::Widen(columns[x]); }));
    const auto lower = TransformPass<Final>(Generate<8>([&](int x) { return Ints::WidenHigh(columns[x]); }));
    return Generate<8>([&](int x) { return Saturate16(upper[x], lower[x]); });
}

[[gnu::always_inline]] inline void Add4x4(uint8_t* dst, ptrdiff_t stride, const Block4x4& residual) {
    const auto add = [&](int y) {
        return Words::Widen(Bytes::LoadPair<4>(dst + y * stride, dst + (y + 1) * stride)) + residual[y / 2];
    };
    // The 16 clipped samples lie in row order, four bytes to a row, so the upper eight bytes are
    // rows 2 and 3.
    const Bytes samples = Clip1(add(0), add(2));
    samples.StorePair<4>(dst, dst + stride);
    samples.Skip<8>().StorePair<4>(dst + 2 * stride, dst + 3 * stride);
}

void DequantIdct4x4AddA(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale, int qpDiv6,
                        int16_t dc) {
    Block4x4 block = Dequantise<4>(levels, scale, qpDiv6);
    // This has to follow the dequantisation: `dc` replaces the first coefficient as it is and must
    // not be scaled.
    block[0].v = _mm_insert_epi16(block[0].v, dc, 0);
    Add4x4(dst, stride, TransformRows<true>(TransformRows<false>(block)));
}

void DequantIdct8x8Add(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale, int qpDiv6) {
    const Block8x8 residual = TransformRows<true>(TransformRows<false>(Dequantise<8>(levels, scale, qpDiv6)));
    for (int y = 0; y < 8; y += 2) AddTwoRows(dst + y * stride, stride, residual[y], residual[y + 1]);
}

// A block with nothing but a DC has the same residual at every sample, so the transform shrinks to
// its final rounding: 100 gives 132 >> 6 = 2. The sum is made in `int` and cannot overflow.
Words DcResidual(int16_t dc) { return Words::Splat((dc + 32) >> 6); }

void AddDC4x4(uint8_t* dst, ptrdiff_t stride, int16_t dc) { Add4x4(dst, stride, {DcResidual(dc), DcResidual(dc)}); }

// `dc` has one value for each 4x4 quarter, in raster order: the first round takes the two upper
// quarters, the second the two lower ones.
void AddDC8x8(uint8_t* dst, ptrdiff_t stride, const int16_t* dc) {
    for (int top = 0; top < 8; top += 4, dc += 2) {
        // The left quarter's value fills the four low lanes and the right quarter's the four high
        // ones, which makes one row good for all four rows of this half.
        const Words row{_mm_unpacklo_epi64(DcResidual(dc[0]).v, DcResidual(dc[1]).v)};
        for (int y : {top, top + 2}) AddTwoRows(dst + y * stride, stride, row, row);
    }
}

// Vector k of a block's residual holds its rows 2k and 2k + 1.
[[gnu::always_inline]] inline void StoreResidual(int16_t* residual, const Block4x4& block) {
    for (int y = 0; y < 4; y += 2)
        Bytes{block[y / 2].v}.StorePair<8>(residual + y * kMbResidualStride, residual + (y + 1) * kMbResidualStride);
}

void DequantIdct4x4AddB(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale, int qpDiv6) {
    Add4x4(dst, stride, TransformRows<true>(TransformRows<false>(Dequantise<4>(levels, scale, qpDiv6))));
}

}  // namespace

// Block 3 starts at 4 * (kMbResidualStride + 1), four rows down and four columns right.
void DequantIdctSquareSse2(int16_t* residual, const int16_t* levels, const uint16_t* scale, int qpDiv6) {
    for (int block = 0; block < 4; ++block, levels += 16)
        StoreResidual(residual + 4 * (block / 2 * kMbResidualStride + block % 2),
                      TransformRows<true>(TransformRows<false>(Dequantise<4>(levels, scale, qpDiv6))));
}

// With a null `dc`, blocks keep the DC from their own levels, and those without levels leave `dst`
// untouched.
void DequantIdctSquareAddSse2(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale, int qpDiv6,
                              const int16_t* dc) {
    DequantIdctSquareByBlocks<DequantIdct4x4AddA, DequantIdct4x4AddB, AddDC4x4>(dst, stride, levels, scale, qpDiv6, dc);
}

// The list is positional, so its order must follow that of the members of `ResidualKernels`.
void UseResidualSse2(ResidualKernels& kernels) {
    kernels = {DequantIdct8x8Add, AddDC8x8, DequantIdctSquareAddSse2, DequantIdctSquareSse2};
}

}  // namespace decoder
