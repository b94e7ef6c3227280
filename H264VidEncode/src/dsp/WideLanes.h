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

}  // namespace encoder::wide
