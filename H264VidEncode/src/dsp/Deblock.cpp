/*
 * Smooths block edges in place with plain kernels, one position at a time. The edge loops only
 * choose addresses, thresholds and strengths; filter_position then decides whether a position is
 * filtered at all and which formulas apply. Vertical and horizontal edges share that code by
 * swapping the two strides. Since an edge reads samples that earlier edges may have written, the
 * order in which a caller filters them affects the result.
 */
#include "H264VidEncode/src/dsp/Deblock.h"

#include <algorithm>
#include <cstdlib>

#include "H264VidEncode/src/dsp/Clip.h"
#include "H264VidEncode/src/dsp/CpuMask.h"
#include "common/H264Tables.h"

namespace encoder {
namespace {

enum class Plane : uint8_t { Luma, Chroma };

constexpr int positions_along(Plane plane) { return plane == Plane::Luma ? 16 : 8; }

// The samples on one side of one position, from the edge outwards. The filter is symmetric, so each formula is written
// once, for one side against the other.
struct Side {
    // These two must stay ahead of s0 and s1, whose initializers call get() and run in declaration
    // order.
    uint8_t* first;
    ptrdiff_t step;
    int s0 = get(0);  // these two as they were before filtering
    int s1 = get(1);

    int get(int i) const { return first[i * step]; }
    void set(int i, int value) const { first[i * step] = static_cast<uint8_t>(value); }
    bool is_smooth(int beta) const { return std::abs(get(2) - s0) < beta; }
};

// Takes the other side only through its saved s0 and s1, so the second call is unaffected by what
// the first wrote. With 10s on this side and 20s on the other, the wide form gives 14, 13, 11 from
// the edge outwards; the narrow one changes only the first sample, to 13.
void filter_strong_side(const Side& own, const Side& other, bool wide) {
    if (!wide) {
        own.set(0, (2 * own.s1 + own.s0 + other.s1 + 2) >> 2);
        return;
    }
    const int s2 = own.get(2);
    const int middle = own.s1 + own.s0 + other.s0;
    own.set(0, (s2 + 2 * middle + other.s1 + 4) >> 3);
    own.set(1, (s2 + middle + 2) >> 2);
    own.set(2, (2 * own.get(3) + 3 * s2 + middle + 4) >> 3);
}

// Moves s1 towards the mean of s2 and the rounded mean of the edge samples, by at most tc0. The
// result lies between s1 and that mean, so it needs no clipping to 0..255.
void filter_second_sample(const Side& own, const Side& other, int tc0) {
    const int change = (own.get(2) + ((own.s0 + other.s0 + 1) >> 1) - 2 * own.s1) >> 1;
    own.set(1, own.s1 + std::clamp(change, -tc0, tc0));
}

// One position of any edge. `across` leads from p0 to q0.
template <Plane kPlane>
void filter_position(uint8_t* pix, ptrdiff_t across, const EdgeThresholds& thresholds, int bS) {
    if (bS == 0) return;
    const Side p{pix - across, -across};
    const Side q{pix, across};
    const int gap = std::abs(p.s0 - q.s0);
    const int beta = thresholds.beta;
    // A step this large is taken for picture content and left alone. An alpha or beta of zero
    // therefore turns the filter off.
    if (gap >= thresholds.alpha || std::abs(p.s1 - p.s0) >= beta || std::abs(q.s1 - q.s0) >= beta) return;

    // Both are settled before any sample is written. For chroma the short circuit also avoids
    // reading a third sample, which is_smooth would do.
    const bool ap = kPlane == Plane::Luma && p.is_smooth(beta);
    const bool aq = kPlane == Plane::Luma && q.is_smooth(beta);
    if (bS == kStrongestEdge) {
        // With alpha 40 the wide filter needs a gap below 12.
        const bool small_gap = gap < (thresholds.alpha >> 2) + 2;
        filter_strong_side(p, q, ap && small_gap);
        filter_strong_side(q, p, aq && small_gap);
        return;
    }

    const int tc0 = thresholds.tc0[bS];
    // Each smooth luma side widens the limit by one. With p1 = p0 = 10, q0 = q1 = 18, tc0 = 2 and
    // both sides smooth, tc is 4 and delta is 28 >> 3 = 3, so the edge becomes 13 and 15.
    const int tc = tc0 + (kPlane == Plane::Luma ? ap + aq : 1);
    const int delta = std::clamp((4 * (q.s0 - p.s0) + p.s1 - q.s1 + 4) >> 3, -tc, tc);
    p.set(0, clip_pixel(p.s0 + delta));
    q.set(0, clip_pixel(q.s0 - delta));
    if (ap) filter_second_sample(p, q, tc0);
    if (aq) filter_second_sample(q, p, tc0);
}

template <Plane kPlane, EdgeDirection kDirection>
void deblock_edge_tc(uint8_t* pix, ptrdiff_t stride, const EdgeThresholds& thresholds, EdgeStrengths bS) {
    const ptrdiff_t across = kDirection == kVerticalEdge ? 1 : stride;
    const ptrdiff_t along = kDirection == kVerticalEdge ? stride : 1;
    for (int i = 0; i < positions_along(kPlane); ++i) {
        // One strength covers four luma or two chroma positions: chroma position 5 takes bS[2].
        filter_position<kPlane>(pix + i * along, across, thresholds, bS[4 * i / positions_along(kPlane)]);
    }
}

template <Plane kPlane, EdgeDirection kDirection>
void deblock_edge_strong(uint8_t* pix, ptrdiff_t stride, const EdgeThresholds& thresholds) {
    constexpr EdgeStrengths kStrong = {kStrongestEdge, kStrongestEdge, kStrongestEdge, kStrongestEdge};
    // filter_position returns from its strong branch before it indexes tc0, which has no entry for
    // a bS of 4.
    deblock_edge_tc<kPlane, kDirection>(pix, stride, thresholds, kStrong);
}

template <Plane kPlane>
constexpr EdgeFilters kPlainFilters = {
    {deblock_edge_tc<kPlane, kVerticalEdge>, deblock_edge_tc<kPlane, kHorizontalEdge>},
    {deblock_edge_strong<kPlane, kVerticalEdge>, deblock_edge_strong<kPlane, kHorizontalEdge>}};

// A chroma row takes the strength of a luma row that meets the same macroblock: by [rows alternate][chroma row].
constexpr uint8_t DEBLOCK_CHROMA_BS_MAP[2][8] = {{0, 2, 4, 6, 8, 10, 12, 14}, {0, 1, 4, 5, 8, 9, 12, 13}};

template <Plane kPlane>
void filter_mixed_edge(uint8_t* pix, ptrdiff_t stride, const MixedEdge& edge, bool rows_alternate) {
    for (int row = 0; row < positions_along(kPlane); ++row) {
        // Alternating rows go by parity, otherwise the edge is split in half. The chroma map
        // agrees with this: alternating chroma row 3 takes luma row 5, also odd, and so the bottom
        // macroblock's strength.
        const int neighbour = rows_alternate ? row % 2 : 2 * row / positions_along(kPlane);
        const int luma_row = kPlane == Plane::Luma ? row : DEBLOCK_CHROMA_BS_MAP[rows_alternate][row];
        filter_position<kPlane>(pix + row * stride, 1, edge.thresholds[neighbour], edge.bS[luma_row]);
    }
}

}  // namespace

// The leading zero in tc0 lets bS 1..3 index it directly.
EdgeThresholds edge_thresholds(int index_a, int index_b) {
    index_a = std::clamp(index_a, 0, h264::kMaxQp);
    const auto& tc0 = h264::kDeblockTc0[index_a];
    return {h264::kDeblockAlpha[index_a],
            h264::kDeblockBeta[std::clamp(index_b, 0, h264::kMaxQp)],
            {0, tc0[0], tc0[1], tc0[2]}};
}

DEBLOCK_DSP_TABLE init_deblock_functions(uint32_t cpu_mask) {
    DEBLOCK_DSP_TABLE table{kPlainFilters<Plane::Luma>, kPlainFilters<Plane::Chroma>};
    // Runs after the plain kernels are in place, as it updates an already complete table.
    if (cpu_mask & kCpuSse2) install_deblock_sse2(table);
    return table;
}

void deblock_luma_edge_mbaff(uint8_t* pix, ptrdiff_t stride, const MixedEdge& edge) {
    filter_mixed_edge<Plane::Luma>(pix, stride, edge, false);
}

void deblock_chroma_edge_mbaff(uint8_t* pix, ptrdiff_t stride, const MixedEdge& edge) {
    filter_mixed_edge<Plane::Chroma>(pix, stride, edge, false);
}

void deblock_luma_edge_field(uint8_t* pix, ptrdiff_t stride, const MixedEdge& edge) {
    filter_mixed_edge<Plane::Luma>(pix, stride, edge, true);
}

void deblock_chroma_edge_field(uint8_t* pix, ptrdiff_t stride, const MixedEdge& edge) {
    filter_mixed_edge<Plane::Chroma>(pix, stride, edge, true);
}

}  // namespace encoder
