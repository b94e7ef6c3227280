/*
 * Predicts intra blocks in portable C++ and assembles the table of predictors. 16x16 and chroma
 * kernels read their neighbours from the picture around `origin`, while 4x4 and 8x8 kernels read a
 * prepared edge line, which for 8x8 can first be smoothed by the reference filter.
 * init_intra_functions fills the table with these versions and then lets the SSE2 and AVX2
 * installers overwrite entries. Chroma goes through intra_pred_chroma, which handles absent
 * neighbours for DC before it turns to the table.
 */
#include "H264VidEncode/src/dsp/Intra.h"

#include <cstring>
#include <utility>

#include "H264VidEncode/src/dsp/Clip.h"
#include "H264VidEncode/src/dsp/CpuMask.h"
#include "H264VidEncode/src/dsp/IntraTaps.h"

namespace encoder {
namespace {

constexpr int kMidGrey = 128;

int sum_samples(const uint8_t* first, ptrdiff_t step, int count) {
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += first[i * step];
    return sum;
}

template <int N>
void fill_block(uint8_t* dst, ptrdiff_t stride, int value) {
    for (int y = 0; y < N; ++y) std::memset(dst + y * stride, value, N);
}

template <int N>
void intra_pred_v(const uint8_t* origin, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dst_stride) {
    for (int y = 0; y < N; ++y) std::memcpy(dst + y * dst_stride, origin - stride, N);
}

template <int N>
void intra_pred_h(const uint8_t* origin, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dst_stride) {
    for (int y = 0; y < N; ++y) std::memset(dst + y * dst_stride, origin[y * stride - 1], N);
}

template <int N>
void intra_pred_plane(const uint8_t* origin, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dst_stride) {
    // The gradient is complete before the first store, and the neighbours lie outside the block,
    // so `dst` may be `origin`.
    const PlaneGradient plane = intra_plane_gradient(origin, stride, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) dst[y * dst_stride + x] = clip_pixel((plane.base + plane.b * x + plane.c * y) >> 5);
}

template <bool Top, bool Left>
void intra_pred_16x16_dc(const uint8_t* origin, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dst_stride) {
    int value = kMidGrey;
    // An absent side is not read at all. With one side the mean is (sum + 8) / 16, with both (sum
    // + 16) / 32.
    if constexpr (Top || Left) {
        constexpr int kCount = Top && Left ? 32 : 16;
        const int sum =
            (Top ? sum_samples(origin - stride, 1, 16) : 0) + (Left ? sum_samples(origin - 1, stride, 16) : 0);
        value = (sum + kCount / 2) / kCount;
    }
    fill_block<16>(dst, dst_stride, value);
}

inline void predict_chroma_dc(const uint8_t* origin, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dst_stride,
                              ChromaNeighbours present) {
    for (int quarter = 0; quarter < 4; ++quarter) {
        const int x = quarter % 2 * 4, y = quarter / 2 * 4;
        // The left column is judged by halves, so the upper quarters can have a left neighbour
        // while the lower ones have none.
        const bool has_left = y == 0 ? present.upper_left : present.lower_left;
        // The quarters off the diagonal use one neighbour only: the adjoining one, if it exists.
        const bool use_top = present.top && !(y > x && has_left);
        const bool use_left = has_left && !(x > y && present.top);
        const int sum = (use_top ? sum_samples(origin - stride + x, 1, 4) : 0) +
                        (use_left ? sum_samples(origin + y * stride - 1, stride, 4) : 0);
        // Two sides give eight samples and one side four. With neither, the quarter becomes 128.
        const int value = use_top && use_left ? (sum + 4) >> 3 : use_top || use_left ? (sum + 2) >> 2 : kMidGrey;
        fill_block<4>(dst + y * dst_stride + x, dst_stride, value);
    }
}

template <bool Top>
void intra_pred_chroma_dc(const uint8_t* origin, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dst_stride) {
    predict_chroma_dc(origin, stride, dst, dst_stride, {Top, true, true});
}

// `tap.index` counts from `edge`, which is the corner for the predictors but the start of the line
// for the reference filter. The default case also reads the sample before it.
[[gnu::always_inline]] inline uint8_t sample_at(const uint8_t* edge, IntraTap tap) {
    const uint8_t* at = edge + tap.index;
    switch (tap.filter) {
        case IntraTap::kCopy: return at[0];
        case IntraTap::kBetween: return (at[0] + at[1] + 1) >> 1;
        default: return (at[-1] + 2 * at[0] + at[1] + 2) >> 2;
    }
}

template <int N, IntraMode Mode>
void intra_pred_nxn(const IntraEdge<N>& edge, uint8_t* dst, ptrdiff_t dst_stride) {
    const IntraEdge<N> local = edge;  // No store to `dst` can change this copy, so shared terms are computed once.
    if constexpr (Mode == kIntraDc) {
        // The left column is stored bottom up, so left(N - 1) has its lowest address and a step of
        // 1 covers the column.
        const int sum = sum_samples(&local.above(0), 1, N) + sum_samples(&local.left(N - 1), 1, N);
        fill_block<N>(dst, dst_stride, (sum + N) / (2 * N));
    } else {
#pragma GCC unroll 8
        for (int y = 0; y < N; ++y) {
#pragma GCC unroll 8
            for (int x = 0; x < N; ++x)
                dst[y * dst_stride + x] = sample_at(&local.samples[IntraEdge<N>::kCorner], intra_tap(N, Mode, x, y));
        }
    }
}

template <int N>
constexpr EdgePredictors<N> edge_predictors() {
    // Expands to one instance per mode in enum order, so an IntraMode indexes its own predictor.
    return []<size_t... Mode>(std::index_sequence<Mode...>) {
        return EdgePredictors<N>{intra_pred_nxn<N, static_cast<IntraMode>(Mode)>...};
    }
    (std::make_index_sequence<kIntraModeCount>{});
}

void intra8x8_filter_references(IntraEdge<8>& edge) {
    // The filter needs unfiltered neighbours, so it reads from a copy. The two end entries are
    // inputs only; repeat_ends must have set them before.
    const IntraEdge<8> unfiltered = edge;
    for (int i = 1; i < IntraEdge<8>::kLength - 1; ++i)
        edge.samples[i] = sample_at(unfiltered.samples.data(), {IntraTap::kAround, i});
}

}  // namespace

// At the last i both differences reach the corner sample, at above[-1] and left[-stride], so it
// must exist too.
PlaneGradient intra_plane_gradient(const uint8_t* origin, ptrdiff_t stride, int size) {
    const int centre = size / 2 - 1;
    const uint8_t* above = origin - stride;
    const uint8_t* left = origin - 1;
    int horizontal = 0, vertical = 0;
    for (int i = 1; i <= size / 2; ++i) {
        horizontal += i * (above[centre + i] - above[centre - i]);
        vertical += i * (left[(centre + i) * stride] - left[(centre - i) * stride]);
    }
    // Both scales give 32 times the slope. A row above that rises by 2 a sample sums to 816 for
    // size 16 and 120 for size 8; times 5 or 34 that is 4080, and b = 4112 >> 6 = 64.
    const int scale = size == 16 ? 5 : 34;
    const int b = (scale * horizontal + 32) >> 6, c = (scale * vertical + 32) >> 6;
    // Moves the origin of the plane from the centre to sample (0, 0) and includes the 16 that
    // rounds the later shift by 5.
    return {16 * (left[(size - 1) * stride] + above[size - 1]) - centre * (b + c) + 16, b, c};
}

void intra_pred_chroma(const INTRA_DSP_TABLE& table, IntraChromaMode mode, const uint8_t* origin, ptrdiff_t stride,
                       uint8_t* dst, ptrdiff_t dst_stride, ChromaNeighbours present) {
    // A missing left half is tested first, because chroma_dc_left takes both halves as present.
    // The other modes ignore `present`.
    if (mode == kChromaDc && !(present.upper_left && present.lower_left))
        predict_chroma_dc(origin, stride, dst, dst_stride, present);
    else if (mode == kChromaDc && !present.top)
        table.chroma_dc_left(origin, stride, dst, dst_stride);
    else
        table.chroma[mode](origin, stride, dst, dst_stride);
}

INTRA_DSP_TABLE init_intra_functions(uint32_t cpu_mask) {
    INTRA_DSP_TABLE table = {
        .luma_16x16 = {intra_pred_v<16>, intra_pred_h<16>, intra_pred_16x16_dc<true, true>, intra_pred_plane<16>},
        .luma_16x16_dc_left = intra_pred_16x16_dc<false, true>,
        .luma_16x16_dc_top = intra_pred_16x16_dc<true, false>,
        .luma_16x16_dc_128 = intra_pred_16x16_dc<false, false>,
        .chroma = {intra_pred_chroma_dc<true>, intra_pred_h<8>, intra_pred_v<8>, intra_pred_plane<8>},
        .chroma_dc_left = intra_pred_chroma_dc<false>,
        .luma_4x4 = edge_predictors<4>(),
        .luma_8x8 = edge_predictors<8>(),
        .intra8x8_filter_references = intra8x8_filter_references,
        .satd_of_4x4_modes = nullptr,
    };
    // The installers replace single entries, so the table must already be full and their order
    // decides which version stays.
    if (cpu_mask & kCpuSse2) install_intra_sse2(table);
    if (admits_avx2(cpu_mask)) install_intra_avx2(table);
    return table;
}

}  // namespace encoder
