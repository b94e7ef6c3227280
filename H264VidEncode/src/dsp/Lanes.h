// Small building blocks of the SSE2 kernels.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace encoder::lanes {

// Vectors with arithmetic operators, so that they fit the butterflies.
using Bytes = uint8_t __attribute__((vector_size(16)));
using Words = int16_t __attribute__((vector_size(16)));
using Ints = int32_t __attribute__((vector_size(16)));

// Only the type changes here and in the three casts below: the 128 bits stay as they are and no
// lane is converted.
template <class Vector>
inline __m128i bits(Vector value) {
    return reinterpret_cast<__m128i>(value);
}
inline Bytes bytes(__m128i value) { return reinterpret_cast<Bytes>(value); }
inline Words words(__m128i value) { return reinterpret_cast<Words>(value); }
inline Ints ints(__m128i value) { return reinterpret_cast<Ints>(value); }

// Move exactly `Bytes` bytes, at any alignment. A load clears the rest of the vector.
template <int Bytes>
inline __m128i load(const void* from) {
    if constexpr (Bytes == 16) return _mm_loadu_si128(static_cast<const __m128i*>(from));
    if constexpr (Bytes == 8) return _mm_loadl_epi64(static_cast<const __m128i*>(from));
    // Short loads pass through a zeroed integer, so no byte past the requested ones is read. The
    // 16 and 8 byte instantiations return earlier but still compile this part, and the minimum
    // keeps their copy within the four bytes of the integer.
    int32_t value = 0;
    std::memcpy(&value, from, std::min(Bytes, 4));
    return _mm_cvtsi32_si128(value);
}

template <int Bytes>
inline void store(void* to, __m128i value) {
    std::memcpy(to, &value, Bytes);
}

// Interleaving with zero bytes extends without sign, so a sample of 200 stays 200 and does not
// become -56.
inline Words widen(__m128i low_bytes) { return words(_mm_unpacklo_epi8(low_bytes, _mm_setzero_si128())); }
inline Words widen_upper(__m128i high_bytes) { return words(_mm_unpackhi_epi8(high_bytes, _mm_setzero_si128())); }
// Pairing a word with itself puts it in the upper half of an int, and the arithmetic shift brings
// it down with its sign: -3 becomes 0xFFFDFFFD, then -3 again.
inline Ints widen_low(Words value) { return ints(_mm_unpacklo_epi16(bits(value), bits(value))) >> 16; }
inline Ints widen_high(Words value) { return ints(_mm_unpackhi_epi16(bits(value), bits(value))) >> 16; }
// Saturates: 40000 becomes 32767.
inline Words narrow(Ints low, Ints high) { return words(_mm_packs_epi32(bits(low), bits(high))); }
// Clamps to 0..255. The eight results fill the low half and are repeated in the high half, so a
// store may take at most eight distinct samples.
inline __m128i to_samples(Words value) { return _mm_packus_epi16(bits(value), bits(value)); }

inline Words splat(int value) { return words(_mm_set1_epi16(static_cast<int16_t>(value))); }
inline Words max(Words a, Words b) { return words(_mm_max_epi16(bits(a), bits(b))); }
// Needs values above -32768, whose negation does not fit in 16 bits.
inline Words magnitude(Words value) { return max(value, -value); }

// Adds neighbouring words into 32 bits, so 30000 + 30000 gives 60000 without overflow.
inline Ints sum_pairs(Words value) { return ints(_mm_madd_epi16(bits(value), _mm_set1_epi16(1))); }
inline int sum(Ints value) {
    // Adds the swapped halves, after which lanes 0 and 1 hold v0 + v2 and v1 + v3.
    value += ints(_mm_shuffle_epi32(bits(value), _MM_SHUFFLE(1, 0, 3, 2)));
    return value[0] + value[1];
}

// Transposes the 4x4 block in the low halves of the rows, and the one in the high halves.
inline void transpose_4x4_pair(std::array<Words, 4>& rows) {
    const __m128i a01 = _mm_unpacklo_epi16(bits(rows[0]), bits(rows[1]));
    const __m128i b01 = _mm_unpackhi_epi16(bits(rows[0]), bits(rows[1]));
    const __m128i a23 = _mm_unpacklo_epi16(bits(rows[2]), bits(rows[3]));
    const __m128i b23 = _mm_unpackhi_epi16(bits(rows[2]), bits(rows[3]));
    const __m128i a_left = _mm_unpacklo_epi32(a01, a23), a_right = _mm_unpackhi_epi32(a01, a23);
    const __m128i b_left = _mm_unpacklo_epi32(b01, b23), b_right = _mm_unpackhi_epi32(b01, b23);
    // Each left vector holds columns 0 and 1 of its block, each right one columns 2 and 3. Joining
    // a with b keeps the first block in the low halves and the second in the high ones.
    rows = {words(_mm_unpacklo_epi64(a_left, b_left)), words(_mm_unpackhi_epi64(a_left, b_left)),
            words(_mm_unpacklo_epi64(a_right, b_right)), words(_mm_unpackhi_epi64(a_right, b_right))};
}

// Transposes the four 4x4 quadrants, then exchanges the top right one with the bottom left one.
// The word at row 1, column 6 moves to upper[2], high half, word 1, and so ends in row 6, column
// 1.
inline void transpose8x8_s16_sse2(std::array<Words, 8>& rows) {
    std::array<Words, 4> upper = {rows[0], rows[1], rows[2], rows[3]};
    std::array<Words, 4> lower = {rows[4], rows[5], rows[6], rows[7]};
    transpose_4x4_pair(upper);
    transpose_4x4_pair(lower);
    for (int i = 0; i < 4; ++i) {
        rows[i] = words(_mm_unpacklo_epi64(bits(upper[i]), bits(lower[i])));
        rows[i + 4] = words(_mm_unpackhi_epi64(bits(upper[i]), bits(lower[i])));
    }
}

}  // namespace encoder::lanes
