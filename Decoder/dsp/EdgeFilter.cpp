// The deblocking edge filters, line by line (H.264 8.7.2.3, 8.7.2.4).

#include <algorithm>
#include <cstdlib>

#include "Decoder/dsp/Clip.h"
#include "Decoder/dsp/KernelForms.h"
#include "common/H264Tables.h"

namespace decoder {
namespace {

// Filters one edge a line at a time, in place. The table function at the end hands out instances
// of one template for plane, direction and length; these walk the lines, pick each line's strength
// from a packed word and pass it to the line filter. That decides from the unfiltered samples
// whether to act, then either smooths strongly or shifts the samples by a clipped amount. Both
// sides of the edge run through the same code, told apart by the sign of a step.
constexpr int kStrongBs = 4;

enum class Plane { Luma, Chroma };
enum class Edge { Horizontal, Vertical };

// One side of an edge on one line; sample 0 touches the edge.
struct Side {
    uint8_t* first;
    // Negative on the p side and positive on the q side, so index 1 lies one sample further from
    // the edge on both.
    ptrdiff_t outwards;

    uint8_t& operator[](int i) const { return first[i * outwards]; }
};

// The two samples of the other side that filtering needs, as they were before.
struct Opposite {
    int s0;
    int s1;
};

// The old p0, p1 and p2 are read before the writes, as later formulas need them. With p all 10 and
// q all 20, smoothing gives p0 = 114 >> 3 = 14, p1 = 13 and p2 = 11; otherwise p0 alone becomes 52
// >> 2 = 13.
void FilterStrongSide(Side p, Opposite q, bool smooth) {
    const int p0 = p[0], p1 = p[1];
    if (!smooth) {
        p[0] = (2 * p1 + p0 + q.s1 + 2) >> 2;
        return;
    }
    const int p2 = p[2];
    const int inner = p1 + p0 + q.s0;
    p[0] = (p2 + 2 * inner + q.s1 + 4) >> 3;
    p[1] = (p2 + inner + 2) >> 2;
    p[2] = (2 * p[3] + 3 * p2 + inner + 4) >> 3;
}

// Moves p1 towards the mean of p2 and edgeMean without passing it, so the result needs no clipping
// to a byte.
void FilterSecondSample(Side p, int edgeMean, int tC0) {
    p[1] += std::clamp((p[2] + edgeMean - 2 * p[1]) >> 1, -tC0, tC0);
}

template <Plane plane>
void FilterLine(uint8_t* q0, ptrdiff_t across, int bS, EdgeIndex index) {
    const Side p{q0 - across, -across};
    const Side q{q0, across};
    const Opposite oldP{p[0], p[1]};
    const Opposite oldQ{q[0], q[1]};
    const int alpha = h264::kDeblockAlpha[index.a];
    const int beta = h264::kDeblockBeta[index.b];
    const int step = std::abs(p[0] - q[0]);
    // Leaving at bS 0 also keeps the index bS - 1 below from going negative.
    if (bS == 0 || step >= alpha || std::abs(p[1] - p[0]) >= beta || std::abs(q[1] - q[0]) >= beta) return;

    // Chroma never reads the third sample, and with both flags false its strong filter changes p0
    // and q0 alone.
    const bool ap = plane == Plane::Luma && std::abs(p[2] - p[0]) < beta;
    const bool aq = plane == Plane::Luma && std::abs(q[2] - q[0]) < beta;
    if (bS == kStrongBs) {
        const bool smallStep = step < (alpha >> 2) + 2;
        FilterStrongSide(p, oldQ, ap && smallStep);
        FilterStrongSide(q, oldP, aq && smallStep);
        return;
    }

    const int tC0 = h264::kDeblockTc0[index.a][bS - 1];
    const int tC = plane == Plane::Luma ? tC0 + ap + aq : tC0 + 1;
    // Taken before the second samples change, as it reads p1 and q1. For p at 10, q at 20 and tC =
    // 3: 34 >> 3 = 4, clipped to 3, giving 13 and 17.
    const int delta = std::clamp((4 * (q[0] - p[0]) + p[1] - q[1] + 4) >> 3, -tC, tC);
    const int edgeMean = (p[0] + q[0] + 1) >> 1;
    if (ap) FilterSecondSample(p, edgeMean, tC0);
    if (aq) FilterSecondSample(q, edgeMean, tC0);
    p[0] = Clip1(p[0] + delta);
    q[0] = Clip1(q[0] - delta);
}

template <Plane plane, Edge edge, int Lines>
void FilterEdgePlain(uint8_t* first, ptrdiff_t stride, uint32_t strengths, EdgeIndex index) {
    const ptrdiff_t along = edge == Edge::Vertical ? stride : 1;
    const ptrdiff_t across = edge == Edge::Vertical ? 1 : stride;
    for (int line = 0; line < Lines; ++line) {
        const int quarter = line * 4 / Lines;
        FilterLine<plane>(first + line * along, across, static_cast<uint8_t>(strengths >> (8 * quarter)), index);
    }
}

template <Edge edge, int Lines>
void FilterChromaEdgePlain(uint8_t* cb, uint8_t* cr, ptrdiff_t stride, uint32_t strengths, EdgeIndex cbIndex,
                           EdgeIndex crIndex) {
    FilterEdgePlain<Plane::Chroma, edge, Lines>(cb, stride, strengths, cbIndex);
    FilterEdgePlain<Plane::Chroma, edge, Lines>(cr, stride, strengths, crIndex);
}

}  // namespace

EdgeKernels PlainEdgeKernels() {
    return {FilterEdgePlain<Plane::Luma, Edge::Horizontal, 16>, FilterEdgePlain<Plane::Luma, Edge::Vertical, 16>,
            FilterChromaEdgePlain<Edge::Horizontal, 8>,         FilterChromaEdgePlain<Edge::Vertical, 8>,
            FilterEdgePlain<Plane::Luma, Edge::Vertical, 8>,    FilterChromaEdgePlain<Edge::Vertical, 4>};
}

}  // namespace decoder
