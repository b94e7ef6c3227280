// The filters for bS below 4, on eight positions at a time in 16-bit lanes. A vertical edge is transposed to get there.
#include <emmintrin.h>

#include <cstring>

#include "H264VidEncode/src/dsp/Deblock.h"

namespace encoder {
namespace {

constexpr int kLanes = 8;

// Each vector holds one sample of every position. Chroma has no p2 and q2.
struct Samples {
    __m128i p2, p1, p0, q0, q1, q2;
};

__m128i widen_low(__m128i bytes) { return _mm_unpacklo_epi8(bytes, _mm_setzero_si128()); }
__m128i widen_high(__m128i bytes) { return _mm_unpackhi_epi8(bytes, _mm_setzero_si128()); }

template <int kBytes>
__m128i load_bytes(const uint8_t* p) {
    int64_t bytes = 0;
    std::memcpy(&bytes, p, kBytes);
    return _mm_cvtsi64_si128(bytes);
}

template <bool kLuma>
Samples load_rows(const uint8_t* pix, ptrdiff_t stride) {
    const auto row = [&](int y) { return widen_low(load_bytes<kLanes>(pix + y * stride)); };
    const __m128i none = _mm_setzero_si128();
    return {kLuma ? row(-3) : none, row(-2), row(-1), row(0), row(1), kLuma ? row(2) : none};
}

void store_rows(uint8_t* pix, ptrdiff_t stride, const Samples& s) {
    const auto store = [&](int y, __m128i v) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pix + y * stride), _mm_packus_epi16(v, v));
    };
    store(-2, s.p1);
    store(-1, s.p0);
    store(0, s.q0);
    store(1, s.q1);
}

template <bool kLuma>
Samples load_columns(const uint8_t* pix, ptrdiff_t stride) {
    constexpr int kReach = kLuma ? 4 : 2;
    const auto two_rows = [&](int y) {
        const uint8_t* row = pix + y * stride - kReach;
        return _mm_unpacklo_epi8(load_bytes<2 * kReach>(row), load_bytes<2 * kReach>(row + stride));
    };
    const __m128i rows01 = two_rows(0), rows23 = two_rows(2), rows45 = two_rows(4), rows67 = two_rows(6);

    const __m128i upper_left = _mm_unpacklo_epi16(rows01, rows23), lower_left = _mm_unpacklo_epi16(rows45, rows67);
    const __m128i columns01 = _mm_unpacklo_epi32(upper_left, lower_left);
    const __m128i columns23 = _mm_unpackhi_epi32(upper_left, lower_left);
    if (!kLuma) {
        const __m128i none = _mm_setzero_si128();
        return {none, widen_low(columns01), widen_high(columns01), widen_low(columns23), widen_high(columns23), none};
    }
    const __m128i upper_right = _mm_unpackhi_epi16(rows01, rows23), lower_right = _mm_unpackhi_epi16(rows45, rows67);
    const __m128i columns45 = _mm_unpacklo_epi32(upper_right, lower_right);
    const __m128i columns67 = _mm_unpackhi_epi32(upper_right, lower_right);
    return {widen_high(columns01), widen_low(columns23),  widen_high(columns23),
            widen_low(columns45),  widen_high(columns45), widen_low(columns67)};
}

void store_columns(uint8_t* pix, ptrdiff_t stride, const Samples& s) {
    const __m128i first = _mm_packus_epi16(s.p1, s.q0), second = _mm_packus_epi16(s.p0, s.q1);
    const __m128i p_pairs = _mm_unpacklo_epi8(first, second), q_pairs = _mm_unpackhi_epi8(first, second);
    alignas(16) uint32_t rows[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(rows), _mm_unpacklo_epi16(p_pairs, q_pairs));
    _mm_store_si128(reinterpret_cast<__m128i*>(rows + 4), _mm_unpackhi_epi16(p_pairs, q_pairs));
    for (int y = 0; y < kLanes; ++y) std::memcpy(pix + y * stride - 2, &rows[y], sizeof rows[y]);
}

// All ones where |a - b| < limit.
__m128i is_within(__m128i a, __m128i b, __m128i limit) {
    return _mm_cmplt_epi16(_mm_sub_epi16(_mm_max_epi16(a, b), _mm_min_epi16(a, b)), limit);
}

__m128i clip_to(__m128i value, __m128i limit) {
    return _mm_max_epi16(_mm_min_epi16(value, limit), _mm_sub_epi16(_mm_setzero_si128(), limit));
}

// `tc0` is negative at the positions without strength. Returns whether any position was filtered.
template <bool kLuma>
bool filter_lanes(Samples& s, const EdgeThresholds& thresholds, __m128i tc0) {
    const __m128i beta = _mm_set1_epi16(thresholds.beta);
    __m128i active = _mm_andnot_si128(_mm_srai_epi16(tc0, 15), is_within(s.p0, s.q0, _mm_set1_epi16(thresholds.alpha)));
    active = _mm_and_si128(active, _mm_and_si128(is_within(s.p1, s.p0, beta), is_within(s.q1, s.q0, beta)));
    if (_mm_movemask_epi8(active) == 0) return false;

    const __m128i step = _mm_add_epi16(_mm_slli_epi16(_mm_sub_epi16(s.q0, s.p0), 2), _mm_sub_epi16(s.p1, s.q1));
    __m128i tc = kLuma ? tc0 : _mm_add_epi16(tc0, _mm_set1_epi16(1));
    if (kLuma) {
        const __m128i middle = _mm_avg_epu16(s.p0, s.q0);
        const auto filter_second_sample = [&](__m128i s0, __m128i& s1, __m128i s2) {
            const __m128i smooth = _mm_and_si128(active, is_within(s2, s0, beta));
            const __m128i change = _mm_sub_epi16(_mm_srai_epi16(_mm_add_epi16(s2, middle), 1), s1);
            s1 = _mm_add_epi16(s1, _mm_and_si128(smooth, clip_to(change, tc0)));
            tc = _mm_sub_epi16(tc, smooth);
        };
        filter_second_sample(s.p0, s.p1, s.p2);
        filter_second_sample(s.q0, s.q1, s.q2);
    }
    const __m128i delta = _mm_and_si128(active, clip_to(_mm_srai_epi16(_mm_add_epi16(step, _mm_set1_epi16(4)), 3), tc));
    s.p0 = _mm_add_epi16(s.p0, delta);
    s.q0 = _mm_sub_epi16(s.q0, delta);
    return true;
}

template <bool kLuma, EdgeDirection kDirection>
void filter_eight(uint8_t* pix, ptrdiff_t stride, const EdgeThresholds& thresholds, __m128i tc0) {
    constexpr bool kVertical = kDirection == kVerticalEdge;
    Samples samples = kVertical ? load_columns<kLuma>(pix, stride) : load_rows<kLuma>(pix, stride);
    if (filter_lanes<kLuma>(samples, thresholds, tc0)) (kVertical ? store_columns : store_rows)(pix, stride, samples);
}

template <bool kLuma, EdgeDirection kDirection>
void deblock_edge_tc_sse2(uint8_t* pix, ptrdiff_t stride, const EdgeThresholds& thresholds, EdgeStrengths bS) {
    const auto tc0_of = [&](int quarter) { return static_cast<short>(bS[quarter] ? thresholds.tc0[bS[quarter]] : -1); };
    const __m128i quarters = _mm_setr_epi16(tc0_of(0), tc0_of(1), tc0_of(2), tc0_of(3), 0, 0, 0, 0);
    const __m128i doubled = _mm_unpacklo_epi16(quarters, quarters);
    if (kLuma) {
        uint8_t* second_half = pix + kLanes * (kDirection == kVerticalEdge ? stride : 1);
        filter_eight<kLuma, kDirection>(pix, stride, thresholds, _mm_unpacklo_epi32(doubled, doubled));
        filter_eight<kLuma, kDirection>(second_half, stride, thresholds, _mm_unpackhi_epi32(doubled, doubled));
    } else {
        filter_eight<kLuma, kDirection>(pix, stride, thresholds, doubled);
    }
}

}  // namespace

void install_deblock_sse2(DEBLOCK_DSP_TABLE& table) {
    table.luma.normal = {deblock_edge_tc_sse2<true, kVerticalEdge>, deblock_edge_tc_sse2<true, kHorizontalEdge>};
    table.chroma.normal = {deblock_edge_tc_sse2<false, kVerticalEdge>, deblock_edge_tc_sse2<false, kHorizontalEdge>};
}

}  // namespace encoder
