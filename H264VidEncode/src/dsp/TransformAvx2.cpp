// The upper two 4x4 blocks of an 8x8 quad sit in the low lane of each vector and the lower two in the high lane, so
// that one pass of the SSE2 arithmetic transforms all four.
#include <array>

#include "H264VidEncode/src/dsp/Butterflies.h"
#include "H264VidEncode/src/dsp/Transform.h"
#include "H264VidEncode/src/dsp/WideLanes.h"

namespace encoder {
namespace {

using namespace wide;

// Row y of the upper blocks, and row y of the lower ones, as words.
__m256i row_pair(const uint8_t* samples, ptrdiff_t stride, int y) {
    const __m128i upper = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + y * stride));
    const __m128i lower = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + (y + 4) * stride));
    return _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(upper, lower));
}

// Transposes each 4x4 block of each lane.
void transpose_4x4_blocks(std::array<Words, 4>& rows) {
    const __m256i a01 = _mm256_unpacklo_epi16(bits(rows[0]), bits(rows[1]));
    const __m256i b01 = _mm256_unpackhi_epi16(bits(rows[0]), bits(rows[1]));
    const __m256i a23 = _mm256_unpacklo_epi16(bits(rows[2]), bits(rows[3]));
    const __m256i b23 = _mm256_unpackhi_epi16(bits(rows[2]), bits(rows[3]));
    const __m256i a_left = _mm256_unpacklo_epi32(a01, a23), a_right = _mm256_unpackhi_epi32(a01, a23);
    const __m256i b_left = _mm256_unpacklo_epi32(b01, b23), b_right = _mm256_unpackhi_epi32(b01, b23);
    rows = {words(_mm256_unpacklo_epi64(a_left, b_left)), words(_mm256_unpackhi_epi64(a_left, b_left)),
            words(_mm256_unpacklo_epi64(a_right, b_right)), words(_mm256_unpackhi_epi64(a_right, b_right))};
}

void forward_transform_quad_avx2(const uint8_t* source, ptrdiff_t source_stride, const uint8_t* prediction,
                                 ptrdiff_t prediction_stride, int16_t* coefficients) {
    std::array<Words, 4> rows;
    for (int y = 0; y < 4; ++y)
        rows[y] = words(row_pair(source, source_stride, y)) - words(row_pair(prediction, prediction_stride, y));
    for (int pass = 0; pass < 2; ++pass) {
        forward_butterfly(rows);
        transpose_4x4_blocks(rows);
    }
    // Rows 0 and 1, and rows 2 and 3, of the left blocks, then of the right ones.
    const __m256i left01 = _mm256_unpacklo_epi64(bits(rows[0]), bits(rows[1]));
    const __m256i left23 = _mm256_unpacklo_epi64(bits(rows[2]), bits(rows[3]));
    const __m256i right01 = _mm256_unpackhi_epi64(bits(rows[0]), bits(rows[1]));
    const __m256i right23 = _mm256_unpackhi_epi64(bits(rows[2]), bits(rows[3]));
    constexpr int kLowLanes = 0x20, kHighLanes = 0x31;
    store(coefficients, _mm256_permute2x128_si256(left01, left23, kLowLanes));
    store(coefficients + 16, _mm256_permute2x128_si256(right01, right23, kLowLanes));
    store(coefficients + 32, _mm256_permute2x128_si256(left01, left23, kHighLanes));
    store(coefficients + 48, _mm256_permute2x128_si256(right01, right23, kHighLanes));
}

}  // namespace

void install_transform_avx2(TRANSFORM_DSP_TABLE& table) { table.forward_transform_quad = forward_transform_quad_avx2; }

}  // namespace encoder
