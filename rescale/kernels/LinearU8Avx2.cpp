#include <immintrin.h>

#include "rescale/kernels/LinearU8.h"

namespace rescale {
namespace {

constexpr int kLaneBytes = 16;
constexpr int kWidestSpan = 12;

__m256i Load(const void* from) { return _mm256_loadu_si256(static_cast<const __m256i*>(from)); }

// Packing works lane by lane; this puts its 64-bit quarters back in order.
void StorePacked(void* to, __m256i packed) {
    _mm256_storeu_si256(static_cast<__m256i*>(to), _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
}

// Each lane loads the 16 bytes from its first column's index on, and a shuffle picks the taps of four columns from
// them.
__m256i BlendEightColumns(const uint8_t* src, const int32_t* indices, const WeightPair* weights) {
    constexpr int kShift = WeightPair::kBits - kLinearU8ExtraBits;
    const __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(src + indices[4]),
                                              reinterpret_cast<const __m128i*>(src + indices[0]));
    const __m256i columns = Load(indices);
    const __m256i offsets = _mm256_sub_epi32(columns, _mm256_shuffle_epi32(columns, 0));
    // Per column the byte selectors (offset, zero, offset + 1, zero); one with its top bit set gives zero.
    const __m256i selectors = _mm256_add_epi32(_mm256_or_si256(offsets, _mm256_slli_epi32(offsets, 16)),
                                               _mm256_set1_epi32(static_cast<int>(0x80018000)));
    const __m256i sums = _mm256_madd_epi16(_mm256_shuffle_epi8(bytes, selectors), Load(weights));
    return _mm256_srai_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(1 << (kShift - 1))), kShift);
}

int Horizontal(const uint8_t* src, int srcWidth, const int32_t* indices, const WeightPair* weights, uint16_t* out,
               int count) {
    // Indices are rounded multiples of one step, so any four span at most two pixels more than the first four do.
    // Up to a reduction of 4 to 1 their taps therefore lie within a lane.
    if (count < 16 || indices[3] - indices[0] > kWidestSpan) return 0;
    int x = 0;
    for (; x + 16 <= count && indices[x + 12] + kLaneBytes <= srcWidth; x += 16) {
        StorePacked(out + x, _mm256_packs_epi32(BlendEightColumns(src, indices + x, weights + x),
                                                BlendEightColumns(src, indices + x + 8, weights + x + 8)));
    }
    return x;
}

// The arithmetic of the SSE2 form, with its rounding addition and shift as one multiplication.
__m256i BlendRows(__m256i upper, __m256i lower, __m256i doubledWeight) {
    const __m256i difference = _mm256_sub_epi16(lower, upper);
    const __m256i step = _mm256_mulhi_epi16(_mm256_add_epi16(difference, difference), doubledWeight);
    return _mm256_mulhrs_epi16(_mm256_add_epi16(upper, step), _mm256_set1_epi16(1 << (15 - kLinearU8ExtraBits)));
}

int Vertical(const uint16_t* upper, const uint16_t* lower, int lowerWeight, uint8_t* dst, int count) {
    const __m256i weight = _mm256_set1_epi16(2 * lowerWeight);
    int x = 0;
    for (; x + 32 <= count; x += 32) {
        StorePacked(dst + x, _mm256_packus_epi16(BlendRows(Load(upper + x), Load(lower + x), weight),
                                                 BlendRows(Load(upper + x + 16), Load(lower + x + 16), weight)));
    }
    return x;
}

}  // namespace

constexpr LinearU8Kernels kLinearU8Avx2{Horizontal, Vertical};

}  // namespace rescale
