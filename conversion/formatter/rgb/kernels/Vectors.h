// Vectors as wide as the including file is compiled for: one 128-bit lane with SSE2, two with AVX2. No operation here
// crosses lanes, so a kernel that is written for one lane serves both. Everything has internal linkage, which keeps
// the two builds of a kernel apart.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace conversion {
namespace {

#ifdef __AVX2__
using Register = __m256i;
using FloatRegister = __m256;
#define INTRINSIC(name) _mm256_##name
#else
using Register = __m128i;
using FloatRegister = __m128;
#define INTRINSIC(name) _mm_##name
#endif

using Levels = uint16_t __attribute__((vector_size(sizeof(Register))));
using Words = int16_t __attribute__((vector_size(sizeof(Register))));
using Longs = int32_t __attribute__((vector_size(sizeof(Register))));

inline constexpr int kLaneBytes = 16;
inline constexpr int kLanes = sizeof(Register) / kLaneBytes;
inline constexpr int kLaneWords = kLaneBytes / 2;
inline constexpr int kVectorWords = kLanes * kLaneWords;

// No access needs alignment.
inline Levels Load(const void* from) {
    Levels value;
    __builtin_memcpy(&value, from, sizeof value);
    return value;
}
inline void Store(void* to, Levels value) { __builtin_memcpy(to, &value, sizeof value); }

// The same for lanes that lie `stride` elements apart.
template <typename Element>
Levels LoadLanes(const Element* from, [[maybe_unused]] ptrdiff_t stride) {
#ifdef __AVX2__
    return Levels(
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(from + stride), reinterpret_cast<const __m128i*>(from)));
#else
    return Load(from);
#endif
}
template <typename Element>
void StoreLanes(Element* to, [[maybe_unused]] ptrdiff_t stride, Levels value) {
#ifdef __AVX2__
    _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(to + stride), reinterpret_cast<__m128i*>(to), Register(value));
#else
    Store(to, value);
#endif
}

inline Levels Repeat(int word) { return Levels{} + static_cast<uint16_t>(word); }

inline Levels ZipLowWords(Levels a, Levels b) { return Levels(INTRINSIC(unpacklo_epi16)(Register(a), Register(b))); }
inline Levels ZipHighWords(Levels a, Levels b) { return Levels(INTRINSIC(unpackhi_epi16)(Register(a), Register(b))); }

template <typename Vector>
Vector ZipLowLongs(Vector a, Vector b) {
    return Vector(INTRINSIC(unpacklo_epi32)(Register(a), Register(b)));
}
template <typename Vector>
Vector ZipHighLongs(Vector a, Vector b) {
    return Vector(INTRINSIC(unpackhi_epi32)(Register(a), Register(b)));
}

// Longs 0 and 2 of `a` and then of `b` for parity 0; longs 1 and 3 for parity 1.
template <int kParity>
Levels EveryOtherLong(Levels a, Levels b) {
    constexpr int kChoice = _MM_SHUFFLE(2 + kParity, kParity, 2 + kParity, kParity);
    return Levels(INTRINSIC(shuffle_ps)(FloatRegister(a), FloatRegister(b), kChoice));
}

// Long `kIndex` of `before`, then the first three of `value`.
template <int kIndex>
Longs ShiftIn(Longs before, Longs value) {
    const FloatRegister rest = FloatRegister(value);
    const FloatRegister start = INTRINSIC(shuffle_ps)(FloatRegister(before), rest, _MM_SHUFFLE(0, 0, kIndex, kIndex));
    return Longs(INTRINSIC(shuffle_ps)(start, rest, _MM_SHUFFLE(2, 1, 2, 0)));
}

// Takes the words as signed, and adds each even product to the odd one after it.
inline Longs MultiplyAdd(Levels a, Levels b) { return Longs(INTRINSIC(madd_epi16)(Register(a), Register(b))); }
inline Levels WeightPair(int even, int odd) { return ZipLowWords(Repeat(even), Repeat(odd)); }

inline Levels MultiplyHigh(Levels a, Levels b) { return Levels(INTRINSIC(mulhi_epu16)(Register(a), Register(b))); }
inline Levels AddSaturated(Levels a, Levels b) { return Levels(INTRINSIC(adds_epu16)(Register(a), Register(b))); }
inline Levels PackSigned(Longs a, Longs b) { return Levels(INTRINSIC(packs_epi32)(Register(a), Register(b))); }

inline Words Clamp(Words value, int lowest, int highest) {
    const Register raised = INTRINSIC(max_epi16)(Register(value), Register(Repeat(lowest)));
    return Words(INTRINSIC(min_epi16)(raised, Register(Repeat(highest))));
}

#undef INTRINSIC

}  // namespace
}  // namespace conversion
