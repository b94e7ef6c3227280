/*
 * Supplies the 16-byte operations from which the SSE2 line filters are built.
 */
#include <emmintrin.h>

#include "conversion/resample/VectorLineFilter.h"

namespace conversion {
namespace {

struct Sse2 {
    using Sums = int32_t __attribute__((vector_size(16)));

    static Sums MultiplyPairs(Sums a, Sums b) { return Sums(_mm_madd_epi16(__m128i(a), __m128i(b))); }

    // Both packs saturate, so a value below 0 or above 255 is already 0 or 255 before the rule's
    // limits narrow it.
    static __m128i ToBytes(const Sums* values, OutputRule rule) {
        const auto words = [&](int first) {
            return _mm_packs_epi32(__m128i(values[first]), __m128i(values[first + 1]));
        };
        const __m128i bytes = _mm_packus_epi16(words(0), words(2));
        return _mm_min_epu8(_mm_max_epu8(bytes, _mm_set1_epi8(rule.min)), _mm_set1_epi8(rule.max));
    }
};

}  // namespace

constexpr VectorFilters kSse2LineFilters = MakeVectorFilters<Sse2>();

}  // namespace conversion
