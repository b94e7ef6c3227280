/*
 * Computes the same rounded means as the scalar row loops, 8 reduced samples or 16 half-sample
 * positions at a time. The reduction widens bytes to words so that it rounds once; the
 * interpolation stays in bytes and corrects the double rounding of averaged averages.
 */
#include <emmintrin.h>

#include "H264VidEncode/src/lookahead/LowResKernels.h"

namespace encoder {
namespace {

__m128i Load(const uint8_t* samples) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples)); }
void Store(uint8_t* samples, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(samples), value); }

// Eight words, each the sum of two neighbouring bytes.
__m128i PairSums(__m128i bytes) {
    return _mm_add_epi16(_mm_and_si128(bytes, _mm_set1_epi16(0xFF)), _mm_srli_epi16(bytes, 8));
}

// (a + b + c + d + 2) >> 2. A mean of means rounds up twice, and is one too high when both roundings took effect.
__m128i MeanOfFour(__m128i a, __m128i b, __m128i c, __m128i d) {
    const __m128i ab = _mm_avg_epu8(a, b);
    const __m128i cd = _mm_avg_epu8(c, d);
    const __m128i first_rounded = _mm_or_si128(_mm_xor_si128(a, b), _mm_xor_si128(c, d));
    const __m128i both_rounded = _mm_and_si128(first_rounded, _mm_xor_si128(ab, cd));
    // For samples 0, 1, 0, 0 the pair means are 1 and 0 and their mean is 1; the low bit of
    // both_rounded is set and takes that back to 0, which is (1 + 2) >> 2.
    return _mm_sub_epi8(_mm_avg_epu8(ab, cd), _mm_and_si128(both_rounded, _mm_set1_epi8(1)));
}

}  // namespace

void lowres_fpel_row_sse2(const uint8_t* upper, const uint8_t* lower, uint8_t* out, int width) {
    for (int x = 0; x < width; x += 8) {
        const __m128i sums = _mm_add_epi16(PairSums(Load(upper + 2 * x)), PairSums(Load(lower + 2 * x)));
        const __m128i means = _mm_srli_epi16(_mm_add_epi16(sums, _mm_set1_epi16(2)), 2);
        // Both halves of the packed register hold the same eight bytes, so storing the low half
        // writes the eight outputs and nothing past them.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(means, means));
    }
}

void lowres_hpel_row_sse2(const uint8_t* upper, const uint8_t* lower, uint8_t* horizontal, uint8_t* vertical,
                          uint8_t* diagonal, int width) {
    for (int x = 0; x < width; x += 16) {
        const __m128i here = Load(upper + x);
        const __m128i right = Load(upper + x + 1);
        const __m128i below = Load(lower + x);
        Store(horizontal + x, _mm_avg_epu8(here, right));
        Store(vertical + x, _mm_avg_epu8(here, below));
        Store(diagonal + x, MeanOfFour(here, right, below, Load(lower + x + 1)));
    }
}

}  // namespace encoder
