#include <emmintrin.h>

#include <bit>

#include "H264VidEncode/src/dsp/Activity.h"

namespace encoder {
namespace {

constexpr int kRows = 8;

__m128i load_row(const uint8_t* row) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)); }
__m128i load_row(const int16_t* row) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row)); }

__m128i abs_diff_s16(__m128i a, __m128i b) { return _mm_sub_epi16(_mm_max_epi16(a, b), _mm_min_epi16(a, b)); }

// One bit for each of the eight low lanes in which the two rows are smooth.
unsigned smooth_lanes(__m128i a, __m128i b) {
    constexpr char kSmoothBelow = 10;
    const __m128i difference = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
    return _mm_movemask_epi8(_mm_cmplt_epi8(difference, _mm_set1_epi8(kSmoothBelow))) & 0xFF;
}

}  // namespace

uint32_t pixel_activity_u8_mmxext(const uint8_t* block, ptrdiff_t pitch) {
    const __m128i first_seven = _mm_set_epi64x(0, 0x00FF'FFFF'FFFF'FFFF);
    __m128i above = load_row(block);
    __m128i sum = _mm_setzero_si128();
    for (int y = 0; y < kRows; ++y) {
        const __m128i row = load_row(block + y * pitch);
        sum = _mm_add_epi32(sum, _mm_sad_epu8(_mm_and_si128(row, first_seven), _mm_srli_epi64(row, 8)));
        sum = _mm_add_epi32(sum, _mm_sad_epu8(row, above));
        above = row;
    }
    return _mm_cvtsi128_si32(sum) / 2 + 1;
}

uint32_t pixel_activity_s16_sse2(const int16_t* block, ptrdiff_t pitch) {
    __m128i above = load_row(block);
    __m128i across = _mm_setzero_si128();
    __m128i down = _mm_setzero_si128();
    for (int y = 0; y < kRows; ++y) {
        const __m128i row = load_row(block + y * pitch);
        across = _mm_add_epi16(across, abs_diff_s16(row, _mm_srli_si128(row, 2)));
        down = _mm_add_epi16(down, abs_diff_s16(row, above));
        above = row;
    }
    // The last column has no neighbour to its right: shift its lane out.
    __m128i sum = _mm_madd_epi16(_mm_add_epi16(_mm_slli_si128(across, 2), down), _mm_set1_epi16(1));
    sum = _mm_add_epi32(sum, _mm_srli_si128(sum, 8));
    sum = _mm_add_epi32(sum, _mm_srli_si128(sum, 4));
    return _mm_cvtsi128_si32(sum) / 2 + 1;
}

uint32_t smooth_pair_count_8xn_mmxext(const uint8_t* block, ptrdiff_t pitch, int rows) {
    constexpr unsigned kFirstSeven = 0x7F;
    uint32_t count = 0;
    for (int y = 0; y < rows; ++y) {
        const __m128i row = load_row(block + y * pitch);
        count += std::popcount(smooth_lanes(row, _mm_srli_epi64(row, 8)) & kFirstSeven);
        if (y > 0) count += std::popcount(smooth_lanes(row, load_row(block + (y - 1) * pitch)));
    }
    return count;
}

}  // namespace encoder
