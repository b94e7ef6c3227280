#include <immintrin.h>

#include "conversion/formatter/layouts/YuvKernels.h"

namespace conversion {

// As the SSE2 form, in twice the lanes. Every step stays within its 128-bit lane, so the samples keep their order.
int yuv2_14::UnpackAvx2(const uint8_t* source, int samples, const Alternating<ToLevel>& scales, uint16_t* stream) {
    constexpr int kLanes = 16;
    const auto pair = [](int even, int odd) {
        return _mm256_set1_epi32(static_cast<int>((uint32_t(odd) << 16) | uint16_t(even)));
    };
    const __m256i gains = pair(scales.even.gain, scales.odd.gain);
    const __m256i offsets =
        _mm256_setr_epi32(scales.even.offset, scales.odd.offset, scales.even.offset, scales.odd.offset,
                          scales.even.offset, scales.odd.offset, scales.even.offset, scales.odd.offset);
    const auto level = [&](__m256i products) {
        return _mm256_srai_epi32(_mm256_add_epi32(products, offsets), ToLevel::kShift);
    };
    int i = 0;
    for (; i + kLanes <= samples; i += kLanes) {
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i * sizeof(int16_t)));
        const __m256i low = _mm256_mullo_epi16(words, gains);
        const __m256i high = _mm256_mulhi_epi16(words, gains);
        // Unsigned saturation holds each level to 16 bits, as the plain loop does.
        const __m256i levels =
            _mm256_packus_epi32(level(_mm256_unpacklo_epi16(low, high)), level(_mm256_unpackhi_epi16(low, high)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(stream + i), levels);
    }
    return i;
}

}  // namespace conversion
