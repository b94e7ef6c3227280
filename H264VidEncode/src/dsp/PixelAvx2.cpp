// A vector holds row y of a macroblock in its low half and row y + 8 in its high half, so that no step crosses the
// halves.
#include "H264VidEncode/src/dsp/Pixel.h"
#include "H264VidEncode/src/dsp/WideLanes.h"

namespace encoder {
namespace {

using namespace wide;

struct Rows {
    __m256i operator[](int y) const { return load_halves(first + y * stride, first + (y + 8) * stride); }

    const uint8_t* first;
    ptrdiff_t stride;
};

struct AveragedRows {
    __m256i operator[](int y) const { return _mm256_avg_epu8(a[y], b[y]); }

    Rows a, b;
};

// For 8x8 blocks a vector holds the same row four times over, or that row of four blocks.
struct RepeatedRows {
    __m256i operator[](int y) const {
        return _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first + y * stride)));
    }

    const uint8_t* first;
    ptrdiff_t stride;
};

struct RowsOfFour {
    __m256i operator[](int y) const {
        const auto row = [&](int block) { return RepeatedRows{blocks[block], stride}[y]; };
        return _mm256_blend_epi32(_mm256_blend_epi32(row(0), row(1), 0x0C), _mm256_blend_epi32(row(2), row(3), 0xC0),
                                  0xF0);
    }

    const uint8_t* const* blocks;
    ptrdiff_t stride;
};

// Completes the Hadamard transform of four rows whose neighbouring columns have been added or subtracted. Since
// |p + q| + |p - q| is 2 max(|p|, |q|), a maximum replaces the last butterflies and the halving. The result is in the
// low word of each pair.
[[gnu::always_inline]] inline Words finish_satd(const Words (&rows)[4]) {
    const Words s01 = rows[0] + rows[1], d01 = rows[0] - rows[1], s23 = rows[2] + rows[3], d23 = rows[2] - rows[3];
    const auto larger_of_pair = [](Words value) {
        return max(magnitude(value), words(_mm256_srli_epi32(bits(magnitude(value)), 16)));
    };
    return (larger_of_pair(s01 + s23) + larger_of_pair(s01 - s23)) +
           (larger_of_pair(d01 + d23) + larger_of_pair(d01 - d23));
}

// One 32-bit lane for each 4x4 block of the rows `top` to `top` + 3.
template <class A, class B>
[[gnu::always_inline]] inline __m256i satd_of_band(const A& a, const B& b, int top) {
    const __m256i add = _mm256_set1_epi8(1), subtract = _mm256_set1_epi16(-255);  // The bytes 1 and -1.
    Words sums[4], differences[4];
    for (int y = 0; y < 4; ++y) {
        const __m256i row_a = a[top + y], row_b = b[top + y];
        sums[y] = words(_mm256_maddubs_epi16(row_a, add)) - words(_mm256_maddubs_epi16(row_b, add));
        differences[y] = words(_mm256_maddubs_epi16(row_a, subtract)) - words(_mm256_maddubs_epi16(row_b, subtract));
    }
    return _mm256_and_si256(bits(finish_satd(sums) + finish_satd(differences)), _mm256_set1_epi32(0xFFFF));
}

template <class A, class B>
[[gnu::always_inline]] inline __m256i sad_of_band(const A& a, const B& b, int top) {
    Words left{}, right{};
    for (int y = top; y < top + 4; y += 2) {
        const __m256i a0 = a[y], a1 = a[y + 1], b0 = b[y], b1 = b[y + 1];
        left += words(_mm256_sad_epu8(_mm256_unpacklo_epi32(a0, a1), _mm256_unpacklo_epi32(b0, b1)));
        right += words(_mm256_sad_epu8(_mm256_unpackhi_epi32(a0, a1), _mm256_unpackhi_epi32(b0, b1)));
    }
    return _mm256_packus_epi32(bits(left), bits(right));
}

void store_costs(BlockCosts& costs, __m256i upper_band, __m256i lower_band) {
    store(&costs, _mm256_shuffle_epi32(_mm256_packus_epi32(upper_band, lower_band), _MM_SHUFFLE(3, 1, 2, 0)));
}

void satd_of_blocks_avx2(const uint8_t* source, const uint8_t* a, const uint8_t* b, ptrdiff_t stride,
                         BlockCosts& costs) {
    const Rows original = {source, 16};
    const AveragedRows prediction = {{a, stride}, {b, stride}};
    store_costs(costs, satd_of_band(original, prediction, 0), satd_of_band(original, prediction, 4));
}

void sad_of_blocks_whole_avx2(const uint8_t* source, const uint8_t* a, const uint8_t* /*b*/, ptrdiff_t stride,
                              BlockCosts& costs) {
    const Rows original = {source, 16}, prediction = {a, stride};
    store_costs(costs, sad_of_band(original, prediction, 0), sad_of_band(original, prediction, 4));
}

int satd_16x16_avx2(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride) {
    const Rows rows_a = {a, a_stride}, rows_b = {b, b_stride};
    const __m256i columns = _mm256_add_epi32(satd_of_band(rows_a, rows_b, 0), satd_of_band(rows_a, rows_b, 4));
    __m128i total = _mm_add_epi32(_mm256_castsi256_si128(columns), _mm256_extracti128_si256(columns, 1));
    total = _mm_add_epi32(total, _mm_srli_si128(total, 8));
    return _mm_cvtsi128_si32(total) + _mm_extract_epi32(total, 1);
}

void satd_x4_8x8_avx2(const uint8_t* source, ptrdiff_t source_stride, const uint8_t* const* candidates,
                      ptrdiff_t candidate_stride, int* results) {
    const RepeatedRows original = {source, source_stride};
    const RowsOfFour predictions = {candidates, candidate_stride};
    const __m256i columns =
        _mm256_add_epi32(satd_of_band(original, predictions, 0), satd_of_band(original, predictions, 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(results),
                     _mm_hadd_epi32(_mm256_castsi256_si128(columns), _mm256_extracti128_si256(columns, 1)));
}

}  // namespace

void install_pixel_avx2(PIXEL_DSP_TABLE& table) {
    table.satd[k16x16] = satd_16x16_avx2;
    table.satd_x4_8x8 = satd_x4_8x8_avx2;
    table.satd_of_blocks = satd_of_blocks_avx2;
    table.sad_of_blocks_whole = sad_of_blocks_whole_avx2;
}

}  // namespace encoder
