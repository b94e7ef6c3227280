// What the SSE2 and the AVX2 merges into a YCbCr stream write with: the 128-bit stores of its codes, the choice of a
// merge for the pair order and the stores of a line, and the prefetch of the rows below.
//
// Everything here is private to each file that includes it, because those files are compiled for different
// instruction sets.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "conversion/formatter/yuv/Interleave.h"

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

// Runs `merge.template operator()<kChromaFirst, kStreams>()` for the pair order of a line, streaming its codes where
// they may be: bytes to an aligned stream.
template <typename Sample, typename Merge>
int MergeAs(PairOrder order, Stores stores, const Sample* stream, Merge merge) {
    const auto inOrder = [&]<bool kStreams>() {
        return order == PairOrder::CbYCrY ? merge.template operator()<true, kStreams>()
                                          : merge.template operator()<false, kStreams>();
    };
    if constexpr (sizeof(Sample) == 1)
        if (stores == Stores::Streamed && CanStream(stream)) return inOrder.template operator()<true>();
    return inOrder.template operator()<false>();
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
