/*
 * Blends 8-bit rows linearly in two passes. Horizontal weighs pairs of neighbouring source bytes
 * into 16-bit values that keep kLinearU8ExtraBits fraction bits, and Vertical mixes two such rows
 * and rounds those bits away. Both take whole blocks and return how many values they finished, so
 * the caller must complete the row from there.
 */
#include <emmintrin.h>

#include <cstring>

#include "rescale/kernels/LinearU8.h"

namespace rescale {
namespace {

__m128i Load(const void* from) { return _mm_loadu_si128(static_cast<const __m128i*>(from)); }

// The copy through memcpy is needed because the pair may start at an odd address. The first tap
// lands in the low byte.
int16_t BothTaps(const uint8_t* first) {
    int16_t taps;
    std::memcpy(&taps, first, sizeof(taps));
    return taps;
}

__m128i BlendFourColumns(__m128i taps, const WeightPair* weights) {
    constexpr int kShift = WeightPair::kBits - kLinearU8ExtraBits;
    return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(taps, Load(weights)), _mm_set1_epi32(1 << (kShift - 1))),
                          kShift);
}

int Horizontal(const uint8_t* src, int /*srcWidth*/, const int32_t* indices, const WeightPair* weights, uint16_t* out,
               int count) {
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const auto at = [&](int i) { return BothTaps(src + indices[x + i]); };
        // Interleaving with zero widens each byte pair to two 16-bit words, first tap first, which
        // is the layout the multiply-add needs against the weights.
        const __m128i taps = _mm_setr_epi16(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
        const __m128i low = BlendFourColumns(_mm_unpacklo_epi8(taps, _mm_setzero_si128()), weights + x);
        const __m128i high = BlendFourColumns(_mm_unpackhi_epi8(taps, _mm_setzero_si128()), weights + x + 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packs_epi32(low, high));
    }
    return x;
}

// upper + (lower - upper) * weight, in 16 bits. Dropping the product's fraction early is exact, since all that is added
// to it afterwards is whole; doubling both factors makes the high word of the product its whole part.
__m128i BlendRows(__m128i upper, __m128i lower, __m128i doubledWeight) {
    const __m128i difference = _mm_sub_epi16(lower, upper);
    // With a difference of -3 and a lowerWeight of 8192, -6 * 16384 has the high word -2, the
    // floor of -1.5.
    const __m128i blended = _mm_add_epi16(upper, _mm_mulhi_epi16(_mm_add_epi16(difference, difference), doubledWeight));
    return _mm_srli_epi16(_mm_add_epi16(blended, _mm_set1_epi16(1 << (kLinearU8ExtraBits - 1))), kLinearU8ExtraBits);
}

int Vertical(const uint16_t* upper, const uint16_t* lower, int lowerWeight, uint8_t* dst, int count) {
    // The doubled weight must fit a signed 16-bit lane, so lowerWeight has to stay below 16384.
    const __m128i weight = _mm_set1_epi16(2 * lowerWeight);
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i low = BlendRows(Load(upper + x), Load(lower + x), weight);
        const __m128i high = BlendRows(Load(upper + x + 8), Load(lower + x + 8), weight);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(low, high));
    }
    return x;
}

}  // namespace

constexpr LinearU8Kernels kLinearU8Sse2{Horizontal, Vertical};

}  // namespace rescale
