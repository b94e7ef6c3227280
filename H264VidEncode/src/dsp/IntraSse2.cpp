/*
 * Replaces part of the intra predictor table with SSE2 kernels. The 16x16 and chroma kernels
 * reduce the neighbours to a row vector, or to a value spread over one, and store it line by line.
 * The diagonal 4x4 modes filter the whole edge line once and cut their rows out of it at shifting
 * offsets. They depend on the layout of IntraEdge, with the left column bottom up before the
 * corner, and on its ends having been repeated.
 */
#include "H264VidEncode/src/dsp/Intra.h"
#include "H264VidEncode/src/dsp/Lanes.h"

namespace encoder {
namespace {

using namespace lanes;

__m128i repeat(int sample) { return _mm_set1_epi8(static_cast<char>(sample)); }

template <int W, int H = W>
void fill_rows(uint8_t* dst, ptrdiff_t stride, __m128i row) {
    for (int y = 0; y < H; ++y) store<W>(dst + y * stride, row);
}

template <int N>
int sum_row(const uint8_t* row) {
    // The sum of absolute differences from zero adds up the bytes, with one total per 64-bit half;
    // these are Ints 0 and 2. For N of 4 the bytes after the fourth must be zero.
    const Ints sums = ints(_mm_sad_epu8(load<N>(row), _mm_setzero_si128()));
    return N == 16 ? sums[0] + sums[2] : sums[0];
}

template <int N>
int sum_column(const uint8_t* column, ptrdiff_t stride) {
    int total = 0;
    for (int y = 0; y < N; ++y) total += column[y * stride];
    return total;
}

template <int N>
void intra_pred_v_sse2(const uint8_t* origin, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dst_stride) {
    fill_rows<N>(dst, dst_stride, load<N>(origin - stride));
}

template <int N>
void intra_pred_h_sse2(const uint8_t* origin, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dst_stride) {
    for (int y = 0; y < N; ++y) store<N>(dst + y * dst_stride, repeat(origin[y * stride - 1]));
}

// Whatever the neighbours, the sums stay between -12179 and 20371.
template <int N>
void intra_pred_plane_sse2(const uint8_t* origin, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dst_stride) {
    const PlaneGradient plane = intra_plane_gradient(origin, stride, N);
    // The sums fit 16-bit lanes, as the range above shows. `left` holds columns 0 to 7 and gains c
    // per row instead of multiplying by y.
    Words left = splat(plane.base) + splat(plane.b) * Words{0, 1, 2, 3, 4, 5, 6, 7};
    for (int y = 0; y < N; ++y, left += splat(plane.c)) {
        const Words right = N == 16 ? left + splat(8 * plane.b) : left;
        // The unsigned saturating pack does the clipping to 0..255. For N of 8 both halves are the
        // same and the low one is stored.
        store<N>(dst + y * dst_stride, _mm_packus_epi16(bits(left >> 5), bits(right >> 5)));
    }
}

void intra_pred_16x16_dc_sse2(const uint8_t* origin, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dst_stride) {
    fill_rows<16>(dst, dst_stride,
                  repeat((sum_row<16>(origin - stride) + sum_column<16>(origin - 1, stride) + 16) >> 5));
}

void intra_pred_16x16_dc_left_sse2(const uint8_t* origin, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dst_stride) {
    fill_rows<16>(dst, dst_stride, repeat((sum_column<16>(origin - 1, stride) + 8) >> 4));
}

void intra_pred_16x16_dc_top_sse2(const uint8_t* origin, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dst_stride) {
    fill_rows<16>(dst, dst_stride, repeat((sum_row<16>(origin - stride) + 8) >> 4));
}

void intra_pred_16x16_dc_128_sse2(const uint8_t*, ptrdiff_t, uint8_t* dst, ptrdiff_t dst_stride) {
    fill_rows<16>(dst, dst_stride, repeat(128));
}

void intra_pred_chroma_dc_sse2(const uint8_t* origin, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dst_stride) {
    // t0 and t1 are the halves of the row above, l0 and l1 those of the left column. The upper
    // right quarter uses t1 alone and the lower left l1 alone; the other two average eight
    // samples.
    const int t0 = sum_row<4>(origin - stride), t1 = sum_row<4>(origin - stride + 4);
    const int l0 = sum_column<4>(origin - 1, stride), l1 = sum_column<4>(origin + 4 * stride - 1, stride);
    const auto halves = [](int left, int right) { return _mm_unpacklo_epi32(repeat(left), repeat(right)); };
    fill_rows<8, 4>(dst, dst_stride, halves((t0 + l0 + 4) >> 3, (t1 + 2) >> 2));
    fill_rows<8, 4>(dst + 4 * dst_stride, dst_stride, halves((l1 + 2) >> 2, (t1 + l1 + 4) >> 3));
}

// (a + 2b + c + 2) >> 2 in bytes: the first average must round down for the second to round right.
__m128i three_taps(__m128i a, __m128i b, __m128i c) {
    // _mm_avg_epu8 rounds up, so one is taken off where a + c is odd. For a 1, b 1, c 2 the first
    // average becomes 1 and the result 1, as in 7 >> 2; uncorrected it would be 2.
    const __m128i odd = _mm_and_si128(_mm_xor_si128(a, c), repeat(1));
    return _mm_avg_epu8(_mm_sub_epi8(_mm_avg_epu8(a, c), odd), b);
}

void intra8x8_filter_references_sse2(IntraEdge<8>& edge) {
    // kLength is 27, so the tail starts at 10. The two vectors write samples 1 to 16 and 10 to 25,
    // which leaves both ends alone.
    constexpr int kTail = IntraEdge<8>::kLength - 17;
    uint8_t* samples = edge.samples.data();
    const auto sixteen_from = [](const uint8_t* first) {
        return three_taps(load<16>(first - 1), load<16>(first), load<16>(first + 1));
    };
    // Both results are computed before either store. Otherwise the tail would filter samples the
    // head had already replaced.
    const __m128i head = sixteen_from(samples + 1), tail = sixteen_from(samples + kTail);
    store<16>(samples + 1, head);
    store<16>(samples + kTail, tail);
}

// The edge of a 4x4 block fits one vector. Byte i of `between` lies between samples i and i + 1, byte i of `around` at
// i.
struct FilteredEdge {
    // The line has 15 samples, 0 to 14. The shifts bring in zeros, so `around` is meaningful from
    // 1 to 13, and 13 relies on the repeated end at 14.
    explicit FilteredEdge(const IntraEdge<4>& edge) {
        const __m128i samples = load<16>(edge.samples.data());
        const __m128i next = _mm_srli_si128(samples, 1);
        between = _mm_avg_epu8(samples, next);
        around = three_taps(_mm_slli_si128(samples, 1), samples, next);
    }
    __m128i between, around;
};

constexpr int kCorner = IntraEdge<4>::kCorner;

// The four bytes from `First` on, as a row.
template <int First>
uint32_t row_at(__m128i line) {
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(line, First)));
}

void store_rows(uint8_t* dst, ptrdiff_t stride, const std::array<uint32_t, 4>& rows) {
    for (int y = 0; y < 4; ++y) std::memcpy(dst + y * stride, &rows[y], 4);
}

void intra_pred_4x4_v_sse2(const IntraEdge<4>& edge, uint8_t* dst, ptrdiff_t stride) {
    fill_rows<4>(dst, stride, load<4>(&edge.above(0)));
}

void intra_pred_4x4_h_sse2(const IntraEdge<4>& edge, uint8_t* dst, ptrdiff_t stride) {
    for (int y = 0; y < 4; ++y) store<4>(dst + y * stride, repeat(edge.left(y)));
}

void intra_pred_4x4_ddl_sse2(const IntraEdge<4>& edge, uint8_t* dst, ptrdiff_t stride) {
    // Sample (x, y) is `around` at above(x + y + 1). The last one, (3, 3), is centred on above(7)
    // and uses the repeated end.
    const __m128i line = _mm_srli_si128(FilteredEdge(edge).around, kCorner + 2);
    store_rows(dst, stride, {row_at<0>(line), row_at<1>(line), row_at<2>(line), row_at<3>(line)});
}

void intra_pred_4x4_ddr_sse2(const IntraEdge<4>& edge, uint8_t* dst, ptrdiff_t stride) {
    // Sample (x, y) is `around` at kCorner + x - y, so row 0 starts at the corner and each row
    // below starts one byte earlier.
    const __m128i line = _mm_srli_si128(FilteredEdge(edge).around, kCorner - 3);
    store_rows(dst, stride, {row_at<3>(line), row_at<2>(line), row_at<1>(line), row_at<0>(line)});
}

void intra_pred_4x4_vl_sse2(const IntraEdge<4>& edge, uint8_t* dst, ptrdiff_t stride) {
    const FilteredEdge filtered(edge);
    // Even rows come from `between` and odd rows from `around`. The start moves right by one
    // sample every two rows.
    store_rows(dst, stride,
               {row_at<kCorner + 1>(filtered.between), row_at<kCorner + 2>(filtered.around),
                row_at<kCorner + 2>(filtered.between), row_at<kCorner + 3>(filtered.around)});
}

}  // namespace

// Expects a filled table. chroma_dc_left, the luma_8x8 predictors and the 4x4 modes not named here
// keep their earlier entries.
void install_intra_sse2(INTRA_DSP_TABLE& table) {
    table.luma_16x16 = {intra_pred_v_sse2<16>, intra_pred_h_sse2<16>, intra_pred_16x16_dc_sse2,
                        intra_pred_plane_sse2<16>};
    table.luma_16x16_dc_left = intra_pred_16x16_dc_left_sse2;
    table.luma_16x16_dc_top = intra_pred_16x16_dc_top_sse2;
    table.luma_16x16_dc_128 = intra_pred_16x16_dc_128_sse2;
    table.chroma = {intra_pred_chroma_dc_sse2, intra_pred_h_sse2<8>, intra_pred_v_sse2<8>, intra_pred_plane_sse2<8>};
    table.luma_4x4[kIntraVertical] = intra_pred_4x4_v_sse2;
    table.luma_4x4[kIntraHorizontal] = intra_pred_4x4_h_sse2;
    table.luma_4x4[kIntraDiagonalDownLeft] = intra_pred_4x4_ddl_sse2;
    table.luma_4x4[kIntraDiagonalDownRight] = intra_pred_4x4_ddr_sse2;
    table.luma_4x4[kIntraVerticalLeft] = intra_pred_4x4_vl_sse2;
    table.intra8x8_filter_references = intra8x8_filter_references_sse2;
}

}  // namespace encoder
