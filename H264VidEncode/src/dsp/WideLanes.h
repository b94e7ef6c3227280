// Small building blocks of the AVX2 kernels. Only files that are compiled for AVX2 may include this.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace encoder::wide {

using Words = int16_t __attribute__((vector_size(32)));

static inline __m256i bits(Words value) { return reinterpret_cast<__m256i>(value); }
static inline Words words(__m256i value) { return reinterpret_cast<Words>(value); }

static inline __m128i load_half(const void* from) { return _mm_loadu_si128(static_cast<const __m128i*>(from)); }
static inline __m256i load(const void* from) { return _mm256_loadu_si256(static_cast<const __m256i*>(from)); }
static inline void store(void* to, __m256i value) { _mm256_storeu_si256(static_cast<__m256i*>(to), value); }

static inline __m256i load_halves(const void* low, const void* high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(load_half(low)), load_half(high), 1);
}

static inline Words magnitude(Words value) { return words(_mm256_abs_epi16(bits(value))); }
static inline Words max(Words a, Words b) { return words(_mm256_max_epi16(bits(a), bits(b))); }

// The sums, and the differences, of neighbouring bytes.
static inline Words add_pairs(__m256i samples) {
    return words(_mm256_maddubs_epi16(samples, _mm256_set1_epi16(0x0101)));
}
static inline Words subtract_pairs(__m256i samples) {
    return words(_mm256_maddubs_epi16(samples, _mm256_set1_epi16(static_cast<int16_t>(0xFF01))));
}

// Completes the Hadamard transform of four rows whose neighbouring columns have been added or subtracted. Since
// |p + q| + |p - q| is 2 max(|p|, |q|), a maximum replaces the last butterflies and the halving. The result is in the
// low word of each pair.
[[gnu::always_inline]] static inline Words finish_satd(const Words (&rows)[4]) {
    const Words s01 = rows[0] + rows[1], d01 = rows[0] - rows[1], s23 = rows[2] + rows[3], d23 = rows[2] - rows[3];
    const auto larger_of_pair = [](Words value) {
        return max(magnitude(value), words(_mm256_srli_epi32(bits(magnitude(value)), 16)));
    };
    return (larger_of_pair(s01 + s23) + larger_of_pair(s01 - s23)) +
           (larger_of_pair(d01 + d23) + larger_of_pair(d01 - d23));
}

// The SATD of eight 4x4 blocks side by side, one in each 32-bit lane. `a` and `b` yield their rows, from `top` on.
template <class A, class B>
[[gnu::always_inline]] static inline __m256i satd_of_band(const A& a, const B& b, int top) {
    Words sums[4], differences[4];
    for (int y = 0; y < 4; ++y) {
        const __m256i row_a = a[top + y], row_b = b[top + y];
        sums[y] = add_pairs(row_a) - add_pairs(row_b);
        differences[y] = subtract_pairs(row_a) - subtract_pairs(row_b);
    }
    return _mm256_and_si256(bits(finish_satd(sums) + finish_satd(differences)), _mm256_set1_epi32(0xFFFF));
}

}  // namespace encoder::wide
