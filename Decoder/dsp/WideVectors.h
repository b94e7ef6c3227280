// The AVX2 counterparts of Vectors.h, for files that are compiled for AVX2.
#pragma once

#include <immintrin.h>

#include "Decoder/dsp/Vectors.h"

namespace decoder {
namespace {

// The intrinsic takes the high half first, hence the swapped arguments.
inline __m256i Join(Bytes low, Bytes high) { return _mm256_set_m128i(high.v, low.v); }

// Sixteen signed 16-bit numbers.
struct WideWords {
    __m256i v;

    static WideWords Splat(int value) { return {_mm256_set1_epi16(static_cast<int16_t>(value))}; }
    // Keeps all sixteen samples in order, where a 256-bit unpack would work on each half apart.
    static WideWords Widen(Bytes bytes) { return {_mm256_cvtepu8_epi16(bytes.v)}; }

    Words Low() const { return {_mm256_castsi256_si128(v)}; }
    Words High() const { return {_mm256_extracti128_si256(v, 1)}; }

    WideWords operator+(WideWords other) const { return {_mm256_add_epi16(v, other.v)}; }
    WideWords operator-(WideWords other) const { return {_mm256_sub_epi16(v, other.v)}; }
    WideWords operator*(WideWords other) const { return {_mm256_mullo_epi16(v, other.v)}; }
    WideWords operator<<(int bits) const { return {_mm256_slli_epi16(v, bits)}; }
    WideWords operator>>(int bits) const { return {_mm256_srai_epi16(v, bits)}; }
};

inline WideWords SaturatingSum(WideWords a, WideWords b) { return {_mm256_adds_epi16(a.v, b.v)}; }

// `Bits` is at least 1, as 1 << 15 would turn negative in 16 bits. For 6 the factor is 512, and
// (value * 512 + 2^14) >> 15 equals (value + 32) >> 6.
template <int Bits>
WideWords RoundedShift(WideWords value) {
    return {_mm256_mulhrs_epi16(value.v, WideWords::Splat(1 << (15 - Bits)).v)};
}
// Packs the two halves as 128-bit vectors, because a 256-bit pack would not leave the samples in
// order.
inline Bytes Clip1(WideWords words) { return Clip1(words.Low(), words.High()); }

}  // namespace
}  // namespace decoder
