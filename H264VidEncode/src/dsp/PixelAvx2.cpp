// A vector holds row y of a macroblock in its low half and row y + 8 in its high half, so that no step crosses the
// halves.
#include "H264VidEncode/src/dsp/Pixel.h"
#include "H264VidEncode/src/dsp/WideLanes.h"

namespace encoder {
namespace {

using namespace wide;

// The index runs from 0 to 7; row 3, for example, comes together with row 11. Two bands of four
// indices therefore cover all sixteen rows.
struct Rows {
    __m256i operator[](int y) const { return load_halves(first + y * stride, first + (y + 8) * stride); }

    const uint8_t* first;
    ptrdiff_t stride;
};

// The average rounds up, so samples 10 and 13 give 12. If `a` and `b` are the same rows, they come
// back unchanged.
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
        // The masks choose 32-bit lanes: 0x0C takes lanes 2 and 3 from block 1, 0xC0 takes lanes 6
        // and 7 from block 3, and 0xF0 joins the two halves. Quarter i thus holds block i.
        return _mm256_blend_epi32(_mm256_blend_epi32(row(0), row(1), 0x0C), _mm256_blend_epi32(row(2), row(3), 0xC0),
                                  0xF0);
    }

    const uint8_t* const* blocks;
    ptrdiff_t stride;
};

// The first butterflies of row `y` of all sixteen 4x4 blocks. Each block has a lane of its own, so that the rest of the
// transform needs no shuffle.
struct RowTerms {
    template <class Block>
    [[gnu::always_inline]] RowTerms(const Block& rows, int y) {
        const __m256i upper = rows[y], lower = rows[y + 4];
        // Each 32-bit lane gets the first two samples of row `y` in its low word and those of row
        // `y` + 4 in its high word; `right` does the same with the last two samples. Sixteen words
        // result, one for each block.
        const __m256i left = _mm256_blend_epi16(upper, _mm256_slli_epi32(lower, 16), 0xAA);
        const __m256i right = _mm256_blend_epi16(_mm256_srli_epi32(upper, 16), lower, 0xAA);
        terms[0] = add_pairs(left);
        terms[1] = add_pairs(right);
        terms[2] = subtract_pairs(left);
        terms[3] = subtract_pairs(right);
    }

    Words terms[4];
};

// Rows `y` and `y` + 1 with each block's eight samples together: the left two blocks, and the right two.
struct RowPair {
    RowPair(const Rows& rows, int y)
        : left(_mm256_unpacklo_epi32(rows[y], rows[y + 1])), right(_mm256_unpackhi_epi32(rows[y], rows[y + 1])) {}

    __m256i left, right;
};

// In PreparedSource::terms the four RowPairs follow the four RowTerms.
constexpr int kFirstRowPair = 16;

// Computes once what the kernels below need of the source for every prediction. Rows 4 and 5, for
// instance, go to terms 20 and 21, where sad_of_blocks_whole_avx2 finds them. Only the pointer to
// the samples is kept, so they must stay valid as long as `source` is in use.
void prepare_source_avx2(const uint8_t* samples, PreparedSource& source) {
    source.samples = samples;
    const Rows rows = {samples, 16};
    for (int y = 0; y < 4; ++y) {
        const RowTerms row(rows, y);
        for (int i = 0; i < 4; ++i) store(source.terms[4 * y + i], bits(row.terms[i]));
        const RowPair pair(rows, 2 * y);
        store(source.terms[kFirstRowPair + 2 * y], pair.left);
        store(source.terms[kFirstRowPair + 2 * y + 1], pair.right);
    }
}

void satd_of_blocks_avx2(const PreparedSource& source, const uint8_t* a, const uint8_t* b, ptrdiff_t stride,
                         BlockCosts& costs) {
    const AveragedRows prediction = {{a, stride}, {b, stride}};
    Words rows[4][4];  // Transformed horizontally.
#pragma GCC unroll 4
    for (int y = 0; y < 4; ++y) {
        RowTerms row(prediction, y);
        // The butterflies are linear, so subtracting the source's terms here equals transforming
        // the difference.
        for (int i = 0; i < 4; ++i) row.terms[i] -= words(load(source.terms[4 * y + i]));
        for (int i = 0; i < 4; i += 2) {
            rows[y][i] = row.terms[i] + row.terms[i + 1];
            rows[y][i + 1] = row.terms[i] - row.terms[i + 1];
        }
    }
    Words total{};
    for (int x = 0; x < 4; ++x) {
        // This is the vertical pass, with a maximum in place of the last butterflies and the
        // halving. A block's cost is at most 8160, so its 16-bit lane cannot overflow.
        total += max(magnitude(rows[0][x] + rows[1][x]), magnitude(rows[2][x] + rows[3][x])) +
                 max(magnitude(rows[0][x] - rows[1][x]), magnitude(rows[2][x] - rows[3][x]));
    }
    // With blocks numbered in raster order, the low half holds 0, 4, 1, 5, 2, 6, 3, 7. Swapping
    // the middle words of each four gives 0, 1, 4, 5, 2, 3, 6, 7, which is one 8x8 quarter after
    // the other.
    constexpr int kSwapMiddle = _MM_SHUFFLE(3, 1, 2, 0);
    store(&costs, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(bits(total), kSwapMiddle), kSwapMiddle));
}

void sad_of_blocks_whole_avx2(const PreparedSource& source, const uint8_t* a, const uint8_t* /*b*/, ptrdiff_t stride,
                              BlockCosts& costs) {
    const auto band = [&](int top) {
        Words left{}, right{};
        for (int y = top; y < top + 4; y += 2) {
            const RowPair pair({a, stride}, y);
            left += words(_mm256_sad_epu8(pair.left, load(source.terms[kFirstRowPair + y])));
            right += words(_mm256_sad_epu8(pair.right, load(source.terms[kFirstRowPair + y + 1])));
        }
        // Each 64-bit lane holds one block's sum, at most 16 * 255 = 4080, so packing loses
        // nothing and leaves four block sums in each half.
        return _mm256_packus_epi32(bits(left), bits(right));
    };
    store(&costs, _mm256_shuffle_epi32(_mm256_packus_epi32(band(0), band(4)), _MM_SHUFFLE(3, 1, 2, 0)));
}

int satd_16x16_avx2(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride) {
    const Rows rows_a = {a, a_stride}, rows_b = {b, b_stride};
    // Bands 0 and 4 take in rows 0 to 7 and, through the high halves, rows 8 to 15.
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
    // Each candidate owns two neighbouring 32-bit lanes, so one horizontal addition yields the
    // four results in candidate order.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(results),
                     _mm_hadd_epi32(_mm256_castsi256_si128(columns), _mm256_extracti128_si256(columns, 1)));
}

}  // namespace

// There is no CPU check here; the caller must have made it. The two block kernels read the terms
// that prepare_source_avx2 stores, so these three entries belong together.
void install_pixel_avx2(PIXEL_DSP_TABLE& table) {
    table.satd[k16x16] = satd_16x16_avx2;
    table.satd_x4_8x8 = satd_x4_8x8_avx2;
    table.prepare_source = prepare_source_avx2;
    table.satd_of_blocks = satd_of_blocks_avx2;
    table.sad_of_blocks_whole = sad_of_blocks_whole_avx2;
}

}  // namespace encoder
