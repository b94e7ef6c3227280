// The steps around the inverse transform that all vector forms share.
#pragma once

#include "Decoder/dsp/InverseTransform.h"
#include "Decoder/dsp/Transpose.h"

namespace decoder {
namespace {

// The scaled levels of an N x N block in raster order, saturated.
template <int N>
[[gnu::always_inline]] inline std::array<Words, N * N / 8> Dequantise(const int16_t* levels, const uint16_t* scale,
                                                                      int qpDiv6) {
    const int down = qpDiv6 < ScaleShift(N) ? ScaleShift(N) - qpDiv6 : 0;
    const Ints rounding = Ints::Splat((1 << down) >> 1);
    auto block = Generate<N * N / 8>([=](int i) {
        const __m128i level = Bytes::Load<16>(levels + 8 * i).v;
        const __m128i factor = Bytes::Load<16>(scale + 8 * i).v;
        const __m128i low = _mm_mullo_epi16(level, factor);
        const __m128i high = _mm_mulhi_epi16(level, factor);
        return Saturate16((Ints{_mm_unpacklo_epi16(low, high)} + rounding) >> down,
                          (Ints{_mm_unpackhi_epi16(low, high)} + rounding) >> down);
    });
    for (int up = ScaleShift(N); up < qpDiv6; ++up)
        block = Generate<N * N / 8>([&](int i) { return SaturatingSum(block[i], block[i]); });
    return block;
}

// Adds two rows of eight to the prediction.
inline void AddTwoRows(uint8_t* dst, ptrdiff_t stride, Words first, Words second) {
    const auto add = [](const uint8_t* row, Words residual) { return Words::Widen(Bytes::Load<8>(row)) + residual; };
    Clip1(add(dst, first), add(dst + stride, second)).StorePair<8>(dst, dst + stride);
}

}  // namespace
}  // namespace decoder
