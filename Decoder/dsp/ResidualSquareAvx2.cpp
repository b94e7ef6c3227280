// 4x4 transforms in 16 bits: the four blocks of an 8x8 square at once, the upper two blocks in the low half of each
// vector and the lower two in the high half, and a lone block two rows to a vector. Levels so large that 16 bits might
// overflow go to the 32-bit kernels.

#include <cstring>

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

void DequantIdctSquareAdd(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale, int qpDiv6,
                          const int16_t* dc) {
    Square square;
    if (!Dequantise(square, levels, scale, qpDiv6) || (dc && !InsertDcs(square, dc))) [[unlikely]]
        return DequantIdctSquareAddSse2(dst, stride, levels, scale, qpDiv6, dc);
    square = RowsOfSquare(InverseTransform(ColumnsOfBlocks(square)));
    square[0] = square[0] + WideWords::Splat(32);
    const Square rows = InverseTransform(square);
    AddRows(dst, stride, Generate<4>([&](int y) { return rows[y] >> 6; }));
}

// Every row of the upper half gets the residuals of blocks 0 and 1, every row of the lower half those of 2 and 3.
void AddDC8x8(uint8_t* dst, ptrdiff_t stride, const int16_t* dc) {
    const Words residuals = RoundedShift<6>(Words{Bytes::Load<8>(dc).v});
    const __m128i pairs = _mm_unpacklo_epi16(residuals.v, residuals.v);
    const WideWords halves{Join(Bytes{_mm_unpacklo_epi32(pairs, pairs)}, Bytes{_mm_unpackhi_epi32(pairs, pairs)})};
    AddRows(dst, stride, {halves, halves, halves, halves});
}

// The four lines of a lone block, each in the low half of a vector.
using Lines = std::array<Words, 4>;

// From two vectors of two rows each to the four columns. Applied to columns, it gives the rows.
[[gnu::always_inline]] inline Lines ColumnsOf(Words upper, Words lower) {
    const auto [left, right] = Transpose<2, 2>(std::array<Bytes, 2>{Bytes{upper.v}, Bytes{lower.v}});
    return {{{left.v}, {left.Skip<8>().v}, {right.v}, {right.Skip<8>().v}}};
}

// From the four lines one way, rows or columns, to the four lines the other way.
[[gnu::always_inline]] inline Lines LinesOf(const Lines& crossing) {
    const auto pair = [&](int first) {
        return Words{Bytes::Interleave<8>(Bytes{crossing[first].v}, Bytes{crossing[first + 1].v}).v};
    };
    return ColumnsOf(pair(0), pair(2));
}

void DequantIdct4x4AddB(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale, int qpDiv6) {
    BoundedScaler scaler(qpDiv6);
    const WideWords block = scaler.Scale(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(levels)),
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scale)));
    if (!scaler.InBounds()) [[unlikely]]
        return DequantIdct4x4AddBSse2(dst, stride, levels, scale, qpDiv6);
    Lines rows = LinesOf(InverseTransform(ColumnsOf(block.Low(), block.High())));
    rows[0] = rows[0] + Words::Splat(32);
    rows = InverseTransform(rows);
    const auto pair = [&](int y) { return Bytes::Interleave<8>(Bytes{rows[y].v}, Bytes{rows[y + 1].v}); };
    const WideWords residual = WideWords{Join(pair(0), pair(2))} >> 6;
    // All four rows of samples go through one vector, each row into the next 32-bit lane.
    const auto row = [&](int y) {
        int32_t word;
        std::memcpy(&word, dst + y * stride, sizeof word);
        return word;
    };
    __m128i samples = _mm_cvtsi32_si128(row(0));
    samples = _mm_insert_epi32(samples, row(1), 1);
    samples = _mm_insert_epi32(samples, row(2), 2);
    samples = _mm_insert_epi32(samples, row(3), 3);
    const Bytes sums = Clip1(WideWords::Widen(Bytes{samples}) + residual);
    const auto store = [&](int y, int32_t word) { std::memcpy(dst + y * stride, &word, sizeof word); };
    store(0, _mm_cvtsi128_si32(sums.v));
    store(1, _mm_extract_epi32(sums.v, 1));
    store(2, _mm_extract_epi32(sums.v, 2));
    store(3, _mm_extract_epi32(sums.v, 3));
}

}  // namespace

void UseResidualSquareAvx2(ResidualKernels& kernels) {
    kernels.DequantIdct4x4AddB = DequantIdct4x4AddB;
    kernels.DequantIdctSquareAdd = DequantIdctSquareAdd;
    kernels.AddDC8x8 = AddDC8x8;
}

}  // namespace decoder
