#include <immintrin.h>

#include "conversion/formatter/walks/TenBitReduction.h"

namespace conversion {
namespace {

__m256i Load(const int16_t* from) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)); }

// `load(x)` gives the 16 samples from x on.
template <typename LoadSamples>
int ReduceVectors(LoadSamples load, int count, const SampleLimits& limits, uint8_t* codes) {
    constexpr int kLanes = 16;
    const __m256i two = _mm256_set1_epi16(2);
    const __m256i max = _mm256_set1_epi16(limits.Maximum());
    const __m256i min = _mm256_set1_epi16(limits.Minimum());
    const __m256i levelShift = _mm256_set1_epi16(limits.LevelShift());
    // As SampleLimits::Apply: a sample above the maximum becomes the maximum, any other the larger of itself and the
    // minimum. The limits keep every result a byte, so packing does not saturate.
    const auto reduce = [&](__m256i samples) {
        const __m256i reduced = _mm256_srai_epi16(_mm256_add_epi16(samples, two), 2);
        const __m256i held = _mm256_blendv_epi8(_mm256_max_epi16(reduced, min), max, _mm256_cmpgt_epi16(reduced, max));
        return _mm256_sub_epi16(held, levelShift);
    };
    int x = 0;
    for (; x + 2 * kLanes <= count; x += 2 * kLanes) {
        // Packing works within lanes, so the quarters are put back in order after it.
        const __m256i packed = _mm256_packus_epi16(reduce(load(x)), reduce(load(x + kLanes)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(codes + x), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    return x;
}

}  // namespace

int ReduceRowAvx2(const int16_t* samples, int count, const SampleLimits& limits, uint8_t* codes) {
    return ReduceVectors([=](int x) { return Load(samples + x); }, count, limits, codes);
}

int ReduceMeanRowAvx2(const int16_t* a, const int16_t* b, int count, const SampleLimits& limits, uint8_t* codes) {
    const __m256i one = _mm256_set1_epi16(1);
    const auto mean = [=](int x) {
        return _mm256_srai_epi16(_mm256_add_epi16(_mm256_add_epi16(Load(a + x), Load(b + x)), one), 1);
    };
    return ReduceVectors(mean, count, limits, codes);
}

}  // namespace conversion
