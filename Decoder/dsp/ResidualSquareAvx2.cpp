// 4x4 transforms in 16 bits, the four blocks of an 8x8 square at once: the upper two blocks in the low half of each
// vector and the lower two in the high half. Levels so large that 16 bits might overflow go to the 32-bit kernels.

#include "Decoder/dsp/InverseTransform.h"
#include "Decoder/dsp/KernelForms.h"
#include "Decoder/dsp/Transpose.h"
#include "Decoder/dsp/WideVectors.h"

namespace decoder {
namespace {

using Square = std::array<WideWords, 4>;

// The two passes amplify the DC once and the other coefficients together 11.25 times, so within these bounds no sum
// reaches 2^15. A level times its scale and 2^(qP / 6) is 16 times the coefficient, and so stays below 2^15 too.
constexpr int kCoefficientBits = 11;
constexpr int kDcBits = 13;

// Scales levels in 16 bits, and keeps the bits of every product so as to tell whether one was out of bounds.
class BoundedScaler {
public:
    explicit BoundedScaler(int qpDiv6)
        : up_(_mm_cvtsi32_si128(qpDiv6)), allowedBits_(_mm_cvtsi32_si128(kCoefficientBits + ScaleShift(4) - qpDiv6)) {}

    WideWords Scale(__m256i level, __m256i factor) {
        const __m256i magnitude = _mm256_abs_epi16(level);
        const __m256i product = _mm256_mullo_epi16(magnitude, factor);
        lowBits_ = _mm256_or_si256(lowBits_, product);
        highBits_ = _mm256_or_si256(highBits_, _mm256_mulhi_epu16(magnitude, factor));
        const __m256i scaled = _mm256_sll_epi16(_mm256_sign_epi16(product, level), up_);
        return {_mm256_mulhrs_epi16(scaled, WideWords::Splat(1 << (15 - ScaleShift(4))).v)};
    }

    bool InBounds() const {
        const __m256i excess = _mm256_or_si256(highBits_, _mm256_srl_epi16(lowBits_, allowedBits_));
        return _mm256_testz_si256(excess, excess);
    }

private:
    __m128i up_;
    __m128i allowedBits_;
    __m256i lowBits_ = _mm256_setzero_si256();
    __m256i highBits_ = _mm256_setzero_si256();
};

// Each vector holds two rows: the upper and lower rows of the left blocks, then those of the right blocks. Returns
// false if a coefficient is out of bounds.
[[gnu::always_inline]] inline bool Dequantise(Square& square, const int16_t* levels, const uint16_t* scale,
                                              int qpDiv6) {
    BoundedScaler scaler(qpDiv6);
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const __m256i level = Join(Bytes::Load<16>(levels + 8 * i), Bytes::Load<16>(levels + 32 + 8 * i));
        const __m256i factor = _mm256_broadcastsi128_si256(Bytes::Load<16>(scale + 8 * (i % 2)).v);
        square[i] = scaler.Scale(level, factor);
    }
    return scaler.InBounds();
}

[[gnu::always_inline]] inline bool InsertDcs(Square& square, const int16_t* dc) {
    const auto twoBlocks = [dc](int first) {
        return Bytes{_mm_insert_epi16(_mm_cvtsi32_si128(dc[first]), dc[first + 1], 1)};
    };
    const __m256i pairs = Join(twoBlocks(0), twoBlocks(2));
    square[0].v = _mm256_blend_epi16(square[0].v, pairs, 1);
    square[2].v = _mm256_blend_epi16(square[2].v, _mm256_srli_epi32(pairs, 16), 1);
    return _mm256_testz_si256(_mm256_abs_epi16(pairs), WideWords::Splat(-(1 << kDcBits)).v);
}

// Interleaves the lower or the upper halves of each lane of `a` and `b`, in units of `Bits`.
template <int Bits>
[[gnu::always_inline]] inline WideWords Interleave(bool upper, WideWords a, WideWords b) {
    if constexpr (Bits == 16) return {upper ? _mm256_unpackhi_epi16(a.v, b.v) : _mm256_unpacklo_epi16(a.v, b.v)};
    return {upper ? _mm256_unpackhi_epi32(a.v, b.v) : _mm256_unpacklo_epi32(a.v, b.v)};
}

// Each round of interleaving moves the bits of a value's place, (vector, word within its lane), one step along. In
// the rows of a square, vector 2 * right + y / 2 holds word 4 * (y % 2) + x, for block column `right`, row y and
// column x; the lane is the block row and stays. Three rounds give vector x word 4 * (y % 2) + 2 * (y / 2) + right.
[[gnu::always_inline]] inline Square ColumnsOfBlocks(const Square& rows) {
    const auto first = [&](int rowPair, int oddRow) {
        return Interleave<16>(oddRow, rows[rowPair], rows[2 + rowPair]);
    };
    const auto second = [&](int rowPair, int highColumn) {
        return Interleave<32>(highColumn, first(rowPair, 0), first(rowPair, 1));
    };
    return Generate<4>([&](int x) { return Interleave<32>(x % 2, second(0, x / 2), second(1, x / 2)); });
}

// And two more rounds lead from those columns back to vector y holding row y, word 4 * right + x.
[[gnu::always_inline]] inline Square RowsOfSquare(const Square& columns) {
    const auto first = [&](int oddColumn, int oddRow) {
        return Interleave<16>(oddRow, columns[oddColumn], columns[2 + oddColumn]);
    };
    return Generate<4>([&](int y) { return Interleave<16>(y / 2, first(0, y % 2), first(1, y % 2)); });
}

// Vector y holds the residuals of the rows y and y + 4.
[[gnu::always_inline]] inline void AddRows(uint8_t* dst, ptrdiff_t stride, const Square& residuals) {
    uint8_t* lower = dst + 4 * stride;
    // The second row goes straight into the upper half.
    const auto loadPair = [](const uint8_t* first, const uint8_t* second) {
        const __m128 low = _mm_castsi128_ps(Bytes::Load<8>(first).v);
        return Bytes{_mm_castps_si128(_mm_loadh_pi(low, reinterpret_cast<const __m64*>(second)))};
    };
    const auto sum = [&](int y) {
        return WideWords::Widen(loadPair(dst + y * stride, lower + y * stride)) + residuals[y];
    };
#pragma GCC unroll 2
    for (int y = 0; y < 4; y += 2) {
        const WideWords samples{_mm256_packus_epi16(sum(y).v, sum(y + 1).v)};
        Bytes{samples.Low().v}.StorePair<8>(dst + y * stride, dst + (y + 1) * stride);
        Bytes{samples.High().v}.StorePair<8>(lower + y * stride, lower + (y + 1) * stride);
    }
}

// From scaled levels to the rounded residual, laid out as AddRows takes it.
[[gnu::always_inline]] inline Square InverseTransformSquare(Square square) {
    square = RowsOfSquare(InverseTransform(ColumnsOfBlocks(square)));
    square[0] = square[0] + WideWords::Splat(32);
    const Square rows = InverseTransform(square);
    return Generate<4>([&](int y) { return rows[y] >> 6; });
}

void DequantIdctSquareAdd(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale, int qpDiv6,
                          const int16_t* dc) {
    Square square;
    if (!Dequantise(square, levels, scale, qpDiv6) || (dc && !InsertDcs(square, dc))) [[unlikely]]
        return DequantIdctSquareAddSse2(dst, stride, levels, scale, qpDiv6, dc);
    AddRows(dst, stride, InverseTransformSquare(square));
}

void DequantIdctSquare(int16_t* residual, const int16_t* levels, const uint16_t* scale, int qpDiv6) {
    Square square;
    if (!Dequantise(square, levels, scale, qpDiv6)) [[unlikely]]
        return DequantIdctSquareSse2(residual, levels, scale, qpDiv6);
    const Square rows = InverseTransformSquare(square);
    for (int y = 0; y < 4; ++y) {
        Bytes{rows[y].Low().v}.Store<16>(residual + y * kMbResidualStride);
        Bytes{rows[y].High().v}.Store<16>(residual + (y + 4) * kMbResidualStride);
    }
}

// Every row of the upper half gets the residuals of blocks 0 and 1, every row of the lower half those of 2 and 3.
void AddDC8x8(uint8_t* dst, ptrdiff_t stride, const int16_t* dc) {
    const Words residuals = RoundedShift<6>(Words{Bytes::Load<8>(dc).v});
    const __m128i pairs = _mm_unpacklo_epi16(residuals.v, residuals.v);
    const WideWords halves{Join(Bytes{_mm_unpacklo_epi32(pairs, pairs)}, Bytes{_mm_unpackhi_epi32(pairs, pairs)})};
    AddRows(dst, stride, {halves, halves, halves, halves});
}

}  // namespace

void UseResidualSquareAvx2(ResidualKernels& kernels) {
    kernels.DequantIdctSquareAdd = DequantIdctSquareAdd;
    kernels.AddDC8x8 = AddDC8x8;
    kernels.DequantIdctSquare = DequantIdctSquare;
}

}  // namespace decoder
