// What the SSE2 and the AVX2 merges into a YCbCr stream write with: the 128-bit stores of its codes and the prefetch
// of the rows below.
//
// Everything here is private to each file that includes it, because those files are compiled for different
// instruction sets.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace conversion {
namespace {

inline void StoreCodes(uint8_t* stream, __m128i codes) { _mm_storeu_si128(reinterpret_cast<__m128i*>(stream), codes); }

// As the high byte of each 16-bit code.
inline void StoreCodes(uint16_t* stream, __m128i codes) {
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(stream), _mm_unpacklo_epi8(zero, codes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(stream + 8), _mm_unpackhi_epi8(zero, codes));
}

inline bool CanStream(const uint8_t* stream) { return reinterpret_cast<uintptr_t>(stream) % sizeof(__m128i) == 0; }
inline void StreamCodes(uint8_t* stream, __m128i codes) { _mm_stream_si128(reinterpret_cast<__m128i*>(stream), codes); }

template <bool kStreams, typename Sample>
void PutCodes(Sample* stream, __m128i codes) {
    if constexpr (kStreams)
        StreamCodes(stream, codes);
    else
        StoreCodes(stream, codes);
}

// A field written on its own skips every other row, which defeats the processor's own prefetching; where both fields
// are written a line of each in turn, the row two down is the next but one. Where the rows are not packed this guess is
// wrong, and harmless.
template <typename Sample>
void PrefetchTwoRowsDown(const Sample* position, int rowSamples) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(position) + 2 * sizeof(Sample) * rowSamples;
    __builtin_prefetch(reinterpret_cast<const void*>(address));  // NOLINT(performance-no-int-to-ptr): may lie outside
}

}  // namespace
}  // namespace conversion
