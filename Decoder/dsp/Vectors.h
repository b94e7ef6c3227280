// SSE2 vectors with the operators of numbers, so that a vector kernel reads like its formula.
//
// Everything here is private to each file that includes it, because those files are compiled for different
// instruction sets.
#pragma once

#include <emmintrin.h>
#ifdef __SSSE3__
#include <tmmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Decoder/dsp/KernelForms.h"

namespace decoder {
namespace {

// Sixteen samples.
struct Bytes {
    __m128i v;

    static Bytes Splat(int value) { return {_mm_set1_epi8(static_cast<char>(value))}; }

    // Exactly `Count` bytes, into or from the first lanes. The other lanes load as 0.
    template <int Count>
    static Bytes Load(const void* from) {
        if constexpr (Count == 16) {
            return {_mm_loadu_si128(static_cast<const __m128i*>(from))};
        } else if constexpr (Count == 8) {
            return {_mm_loadl_epi64(static_cast<const __m128i*>(from))};
        } else {
            int32_t word = 0;
            std::memcpy(&word, from, Count);
            return {_mm_cvtsi32_si128(word)};
        }
    }

    template <int Count>
    void Store(void* to) const {
        if constexpr (Count == 16) {
            _mm_storeu_si128(static_cast<__m128i*>(to), v);
        } else if constexpr (Count == 8) {
            _mm_storel_epi64(static_cast<__m128i*>(to), v);
        } else {
            const int32_t word = _mm_cvtsi128_si32(v);
            std::memcpy(to, &word, Count);
        }
    }

    // `Count` bytes from each of two places, side by side.
    template <int Count>
    static Bytes LoadPair(const void* first, const void* second) {
        return Interleave<Count>(Load<Count>(first), Load<Count>(second));
    }

    // The second half of a vector is stored straight from its place.
    template <int Count>
    void StorePair(void* first, void* second) const {
        Store<Count>(first);
        if constexpr (Count == 8)
            _mm_storeh_pi(static_cast<__m64*>(second), _mm_castsi128_ps(v));
        else
            Skip<Count>().template Store<Count>(second);
    }

    template <int Count>
    Bytes Skip() const {
        return {_mm_srli_si128(v, Count)};
    }

    // Alternating groups of `Group` bytes, from the first halves of `a` and `b` or from their second halves.
    template <int Group>
    static Bytes Interleave(Bytes a, Bytes b) {
        if constexpr (Group == 1) return {_mm_unpacklo_epi8(a.v, b.v)};
        if constexpr (Group == 2) return {_mm_unpacklo_epi16(a.v, b.v)};
        if constexpr (Group == 4) return {_mm_unpacklo_epi32(a.v, b.v)};
        return {_mm_unpacklo_epi64(a.v, b.v)};
    }

    template <int Group>
    static Bytes InterleaveHigh(Bytes a, Bytes b) {
        if constexpr (Group == 1) return {_mm_unpackhi_epi8(a.v, b.v)};
        if constexpr (Group == 2) return {_mm_unpackhi_epi16(a.v, b.v)};
        if constexpr (Group == 4) return {_mm_unpackhi_epi32(a.v, b.v)};
        return {_mm_unpackhi_epi64(a.v, b.v)};
    }

    friend Bytes operator&(Bytes a, Bytes b) { return {_mm_and_si128(a.v, b.v)}; }
    friend Bytes operator|(Bytes a, Bytes b) { return {_mm_or_si128(a.v, b.v)}; }
    friend Bytes operator^(Bytes a, Bytes b) { return {_mm_xor_si128(a.v, b.v)}; }
};

// (a + b + 1) >> 1.
inline Bytes Mean(Bytes a, Bytes b) { return {_mm_avg_epu8(a.v, b.v)}; }

// Stores the first `Count` samples at `to`, or with Store::Averaged their mean with those already there.
template <Store kStore, int Count>
void Put(Bytes samples, void* to) {
    if constexpr (kStore == Store::Averaged) samples = Mean(samples, Bytes::Load<Count>(to));
    samples.Store<Count>(to);
}

// As Put, for `Count` samples at each of two places, side by side.
template <Store kStore, int Count>
void PutPair(Bytes samples, void* first, void* second) {
    if constexpr (kStore == Store::Averaged) samples = Mean(samples, Bytes::LoadPair<Count>(first, second));
    samples.StorePair<Count>(first, second);
}

// Eight signed 16-bit numbers. The operators wrap.
struct Words {
    __m128i v;

    static Words Splat(int value) { return {_mm_set1_epi16(static_cast<int16_t>(value))}; }
    static Words Widen(Bytes bytes) { return {_mm_unpacklo_epi8(bytes.v, _mm_setzero_si128())}; }
    static Words WidenHigh(Bytes bytes) { return {_mm_unpackhi_epi8(bytes.v, _mm_setzero_si128())}; }

    friend Words operator+(Words a, Words b) { return {_mm_add_epi16(a.v, b.v)}; }
    friend Words operator-(Words a, Words b) { return {_mm_sub_epi16(a.v, b.v)}; }
    friend Words operator*(Words a, Words b) { return {_mm_mullo_epi16(a.v, b.v)}; }
    friend Words operator<<(Words a, int bits) { return {_mm_slli_epi16(a.v, bits)}; }
    friend Words operator>>(Words a, int bits) { return {_mm_srai_epi16(a.v, bits)}; }
};

inline Words SaturatingSum(Words a, Words b) { return {_mm_adds_epi16(a.v, b.v)}; }

// (value + 2^(Bits - 1)) >> Bits, where that sum fits 16 bits. A rounding high multiply does it in one step.
template <int Bits>
Words RoundedShift(Words value) {
#ifdef __SSSE3__
    return {_mm_mulhrs_epi16(value.v, Words::Splat(1 << (15 - Bits)).v)};
#else
    return (value + Words::Splat(1 << (Bits - 1))) >> Bits;
#endif
}
inline Bytes Clip1(Words first, Words second) { return {_mm_packus_epi16(first.v, second.v)}; }
inline Bytes Clip1(Words words) { return Clip1(words, words); }

// Four signed 32-bit numbers.
struct Ints {
    __m128i v;

    static Ints Splat(int value) { return {_mm_set1_epi32(value)}; }
    static Ints Widen(Words words) { return Ints{_mm_unpacklo_epi16(words.v, words.v)} >> 16; }
    static Ints WidenHigh(Words words) { return Ints{_mm_unpackhi_epi16(words.v, words.v)} >> 16; }

    Ints operator+(Ints other) const { return {_mm_add_epi32(v, other.v)}; }
    Ints operator-(Ints other) const { return {_mm_sub_epi32(v, other.v)}; }
    Ints operator>>(int bits) const { return {_mm_srai_epi32(v, bits)}; }
};

inline Words Saturate16(Ints first, Ints second) { return {_mm_packs_epi32(first.v, second.v)}; }

}  // namespace
}  // namespace decoder
