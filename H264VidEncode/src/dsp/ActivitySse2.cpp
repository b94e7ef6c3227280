/*
 * Vector kernels that measure texture, or count smooth neighbours, row by row. Each pairs a row
 * with itself shifted by one sample for the horizontal neighbours, and with the row above for the
 * vertical ones.
 */
#include <bit>

#include "H264VidEncode/src/dsp/Activity.h"
#include "H264VidEncode/src/dsp/Lanes.h"

namespace encoder {
namespace {

using namespace lanes;

constexpr int kRows = 8;

// One bit for each of the eight low lanes in which the two rows are smooth.
unsigned smooth_lanes(__m128i a, __m128i b) {
    constexpr char kSmoothBelow = 10;
    // One of the two saturating subtractions is zero in each lane, so their OR is the absolute
    // difference.
    const __m128i difference = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
    return _mm_movemask_epi8(_mm_cmplt_epi8(difference, _mm_set1_epi8(kSmoothBelow))) & 0xFF;
}

}  // namespace

uint32_t pixel_activity_u8_mmxext(const uint8_t* block, ptrdiff_t pitch) {
    const __m128i first_seven = _mm_set_epi64x(0, 0x00FF'FFFF'FFFF'FFFF);
    __m128i above = load<8>(block);
    __m128i total = _mm_setzero_si128();
    for (int y = 0; y < kRows; ++y) {
        const __m128i row = load<8>(block + y * pitch);
        // The shift brings a zero into lane 7, so the last sample is masked out to keep it from
        // counting against that zero.
        total = _mm_add_epi32(total, _mm_sad_epu8(_mm_and_si128(row, first_seven), _mm_srli_epi64(row, 8)));
        total = _mm_add_epi32(total, _mm_sad_epu8(row, above));
        above = row;
    }
    return _mm_cvtsi128_si32(total) / 2 + 1;
}

uint32_t pixel_activity_s16_sse2(const int16_t* block, ptrdiff_t pitch) {
    const Words first_seven = {-1, -1, -1, -1, -1, -1, -1, 0};
    Words above = words(load<16>(block));
    Words across{};
    Words down{};
    for (int y = 0; y < kRows; ++y) {
        const Words row = words(load<16>(block + y * pitch));
        across += magnitude(row - words(_mm_srli_si128(bits(row), 2)));
        down += magnitude(row - above);
        above = row;
    }
    // The false eighth pair is dropped once, after summing. With inputs within -255..255 a lane
    // reaches at most 15 * 510 = 7650, which fits 16 bits.
    return sum(sum_pairs((across & first_seven) + down)) / 2 + 1;
}

uint32_t smooth_pair_count_8xn_mmxext(const uint8_t* block, ptrdiff_t pitch, int rows) {
    constexpr unsigned kFirstSeven = 0x7F;
    uint32_t count = 0;
    for (int y = 0; y < rows; ++y) {
        const __m128i row = load<8>(block + y * pitch);
        count += std::popcount(smooth_lanes(row, _mm_srli_epi64(row, 8)) & kFirstSeven);
        // Row 0 has no row above within the block.
        if (y > 0) count += std::popcount(smooth_lanes(row, load<8>(block + (y - 1) * pitch)));
    }
    return count;
}

}  // namespace encoder
