#include <immintrin.h>

#include "conversion/resample/VectorLineFilter.h"

namespace conversion {
namespace {

struct Avx2 {
    using Sums = int32_t __attribute__((vector_size(32)));

    static Sums MultiplyPairs(Sums a, Sums b) { return Sums(_mm256_madd_epi16(__m256i(a), __m256i(b))); }

    static __m256i ToBytes(const Sums* values, OutputRule rule) {
        const auto words = [&](int first) {
            return _mm256_packs_epi32(__m256i(values[first]), __m256i(values[first + 1]));
        };
        // Packing leaves the low halves of the four vectors in one lane and their high halves in the other.
        const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words(0), words(2)), order);
        return _mm256_min_epu8(_mm256_max_epu8(bytes, _mm256_set1_epi8(rule.min)), _mm256_set1_epi8(rule.max));
    }
};

}  // namespace

constexpr VectorFilters kAvx2LineFilters = MakeVectorFilters<Avx2>();

}  // namespace conversion
