// Unaligned loads and stores for the formatters' vector kernels.
#pragma once

#include <emmintrin.h>

namespace conversion::sse2 {

inline __m128i Load(const void* from) { return _mm_loadu_si128(static_cast<const __m128i*>(from)); }
// Reads eight bytes only and zeroes the upper half, so a row may end right after them.
inline __m128i LoadLow(const void* from) { return _mm_loadl_epi64(static_cast<const __m128i*>(from)); }
inline void Store(void* to, __m128i value) { _mm_storeu_si128(static_cast<__m128i*>(to), value); }
inline void StoreLow(void* to, __m128i value) { _mm_storel_epi64(static_cast<__m128i*>(to), value); }
// Moves the upper half down first, because StoreLow writes the lower eight bytes.
inline void StoreHigh(void* to, __m128i value) { StoreLow(to, _mm_unpackhi_epi64(value, value)); }

}  // namespace conversion::sse2
