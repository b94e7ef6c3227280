// The filters for bS below 4, on eight positions at a time in 16-bit lanes. A vertical edge is transposed to get there.
#include "H264VidEncode/src/dsp/Deblock.h"
#include "H264VidEncode/src/dsp/Lanes.h"

namespace encoder {
namespace {

using namespace lanes;

constexpr int kLanes = 8;

// Each vector holds one sample of every position. Chroma has no p2 and q2.
struct Samples {
    // The edge runs between p0 and q0. `pix` addresses q0 and the p samples lie before it, so p2
    // is at -3 and q2 at 2.
    Words p2, p1, p0, q0, q1, q2;
};

template <bool kLuma>
Samples load_rows(const uint8_t* pix, ptrdiff_t stride) {
    const auto row = [&](int y) { return widen(load<kLanes>(pix + y * stride)); };
    return {kLuma ? row(-3) : Words{}, row(-2), row(-1), row(0), row(1), kLuma ? row(2) : Words{}};
}

// p2 and q2 are read but never changed, so they are not stored. For chroma, p1 and q1 go back with
// the values they came with.
void store_rows(uint8_t* pix, ptrdiff_t stride, const Samples& s) {
    store<kLanes>(pix - 2 * stride, to_samples(s.p1));
    store<kLanes>(pix - stride, to_samples(s.p0));
    store<kLanes>(pix, to_samples(s.q0));
    store<kLanes>(pix + stride, to_samples(s.q1));
}

template <bool kLuma>
Samples load_columns(const uint8_t* pix, ptrdiff_t stride) {
    // Luma takes eight bytes a line, one more on each side than the filter uses; chroma takes the
    // four from p1 to q1. After the transpose p0 is at index kReach - 1: 3 for luma, 1 for chroma.
    constexpr int kReach = kLuma ? 4 : 2;
    std::array<Words, kLanes> lines;
    for (int y = 0; y < kLanes; ++y) lines[y] = widen(load<2 * kReach>(pix + y * stride - kReach));
    transpose8x8_s16_sse2(lines);
    const auto column = [&](int x) { return lines[kReach + x]; };
    return {kLuma ? column(-3) : Words{}, column(-2), column(-1), column(0), column(1), kLuma ? column(2) : Words{}};
}

void store_columns(uint8_t* pix, ptrdiff_t stride, const Samples& s) {
    std::array<Words, 4> lines = {s.p1, s.p0, s.q0, s.q1};
    transpose_4x4_pair(lines);
    for (int y = 0; y < 4; ++y) {
        // The low half holds p1 p0 q0 q1 of row y and the high half those of row y + 4, hence the
        // shift by four bytes.
        const __m128i two_rows = to_samples(lines[y]);
        store<4>(pix + y * stride - 2, two_rows);
        store<4>(pix + (y + 4) * stride - 2, _mm_srli_si128(two_rows, 4));
    }
}

// -1 where it holds, else 0.
Words is_within(Words a, Words b, int limit) { return magnitude(a - b) < splat(limit); }

// Clamps to -limit..limit. A limit of -1 yields 1, not 0, so the callers must mask the result with
// the active positions.
Words clip_to(Words value, Words limit) { return max(words(_mm_min_epi16(bits(value), bits(limit))), -limit); }

// `tc0` is negative at the positions without strength. Returns whether any position was filtered.
template <bool kLuma>
bool filter_lanes(Samples& s, const EdgeThresholds& thresholds, Words tc0) {
    const int beta = thresholds.beta;
    const Words active = (tc0 >= 0) & is_within(s.p0, s.q0, thresholds.alpha) & is_within(s.p1, s.p0, beta) &
                         is_within(s.q1, s.q0, beta);
    if (_mm_movemask_epi8(bits(active)) == 0) return false;

    // Must be taken before p1 and q1 change below. With p1 60, p0 62, q0 70 and q1 72 it is (32 -
    // 12 + 4) >> 3 = 3.
    const Words step = (4 * (s.q0 - s.p0) + s.p1 - s.q1 + 4) >> 3;
    Words tc = kLuma ? tc0 : tc0 + 1;
    if (kLuma) {
        const Words middle = (s.p0 + s.q0 + 1) >> 1;
        const auto filter_second_sample = [&](Words s0, Words& s1, Words s2) {
            const Words smooth = active & is_within(s2, s0, beta);
            s1 += smooth & clip_to(((s2 + middle) >> 1) - s1, tc0);
            // `smooth` is -1 where it holds, so subtracting it raises the limit by one. With both
            // sides smooth and a tc0 of 1, p0 and q0 may move by up to 3.
            tc -= smooth;
        };
        filter_second_sample(s.p0, s.p1, s.p2);
        filter_second_sample(s.q0, s.q1, s.q2);
    }
    const Words delta = active & clip_to(step, tc);
    s.p0 += delta;
    s.q0 -= delta;
    return true;
}

template <bool kLuma, EdgeDirection kDirection>
void filter_eight(uint8_t* pix, ptrdiff_t stride, const EdgeThresholds& thresholds, __m128i tc0) {
    constexpr bool kVertical = kDirection == kVerticalEdge;
    Samples samples = kVertical ? load_columns<kLuma>(pix, stride) : load_rows<kLuma>(pix, stride);
    if (filter_lanes<kLuma>(samples, thresholds, words(tc0)))
        (kVertical ? store_columns : store_rows)(pix, stride, samples);
}

template <bool kLuma, EdgeDirection kDirection>
void deblock_edge_tc_sse2(uint8_t* pix, ptrdiff_t stride, const EdgeThresholds& thresholds, EdgeStrengths bS) {
    // -1 marks a quarter with bS 0. A tc0 of 0 still filters: the chroma limit is then 1.
    const auto tc0_of = [&](int quarter) {
        return static_cast<int16_t>(bS[quarter] ? thresholds.tc0[bS[quarter]] : -1);
    };
    const __m128i quarters = bits(Words{tc0_of(0), tc0_of(1), tc0_of(2), tc0_of(3)});
    // Quarters a b c d become aabbccdd, two chroma positions each. Luma has four positions a
    // quarter, so the 32-bit unpacks below make aaaabbbb and ccccdddd.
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
