/*
 * Checks the deblocking kernels against a scalar version of the H.264 edge filter that handles one
 * position at a time. Each trial draws a small square of samples, thresholds and strengths,
 * filters one copy by definition and one with the kernel, and compares the whole squares, so a
 * write outside the edge's reach fails too. One test covers the uniform edges in both directions,
 * the other the mixed edges whose rows differ in neighbour and strength.
 */
#include <gtest/gtest.h>

#include <random>

#include "H264VidEncode/src/dsp/DspTables.h"
#include "common/H264Tables.h"

namespace encoder {
namespace {

constexpr int kSize = 16;
using Square = std::array<uint8_t, kSize * kSize>;

// The two table indices before clamping; the tests draw them from -12 to 63 so that both ends of
// the clamp to 0..51 are reached.
struct Indices {
    int a, b;
};

// H.264 8.7.2.3 and 8.7.2.4 for one position.
void FilterByDefinition(uint8_t* pix, int step, bool chroma, int bS, Indices indices) {
    const int indexA = std::clamp(indices.a, 0, 51);
    const int alpha = h264::kDeblockAlpha[indexA], beta = h264::kDeblockBeta[std::clamp(indices.b, 0, 51)];
    // All eight samples are read before anything is written, because the formulas below need
    // unfiltered values even after p0 and q0 have been replaced.
    const int p0 = pix[-step], p1 = pix[-2 * step], p2 = pix[-3 * step], p3 = pix[-4 * step];
    const int q0 = pix[0], q1 = pix[step], q2 = pix[2 * step], q3 = pix[3 * step];
    if (bS == 0 || abs(p0 - q0) >= alpha || abs(p1 - p0) >= beta || abs(q1 - q0) >= beta) return;
    const bool ap = !chroma && abs(p2 - p0) < beta, aq = !chroma && abs(q2 - q0) < beta;

    if (bS < 4) {
        // Luma widens the limit by one for each smooth side, chroma by a fixed one. With tc0 = 2
        // and only ap set, luma gets 3; chroma gets 3 whatever its samples.
        const int tc0 = h264::kDeblockTc0[indexA][bS - 1], tc = chroma ? tc0 + 1 : tc0 + ap + aq;
        const int delta = std::clamp(((q0 - p0) * 4 + (p1 - q1) + 4) >> 3, -tc, tc);
        pix[-step] = std::clamp(p0 + delta, 0, 255);
        pix[0] = std::clamp(q0 - delta, 0, 255);
        if (ap) pix[-2 * step] = p1 + std::clamp((p2 + ((p0 + q0 + 1) >> 1) - 2 * p1) >> 1, -tc0, tc0);
        if (aq) pix[step] = q1 + std::clamp((q2 + ((p0 + q0 + 1) >> 1) - 2 * q1) >> 1, -tc0, tc0);
        return;
    }
    // With alpha = 40 the long filters need a step below 12; otherwise only p0 and q0 change, by
    // the short filter.
    const bool close = abs(p0 - q0) < (alpha >> 2) + 2;
    pix[-step] = ap && close ? (p2 + 2 * p1 + 2 * p0 + 2 * q0 + q1 + 4) >> 3 : (2 * p1 + p0 + q1 + 2) >> 2;
    pix[0] = aq && close ? (p1 + 2 * p0 + 2 * q0 + 2 * q1 + q2 + 4) >> 3 : (2 * q1 + q0 + p1 + 2) >> 2;
    if (ap && close) {
        pix[-2 * step] = (p2 + p1 + p0 + q0 + 2) >> 2;
        pix[-3 * step] = (2 * p3 + 3 * p2 + p1 + p0 + q0 + 4) >> 3;
    }
    if (aq && close) {
        pix[step] = (p0 + q0 + q1 + q2 + 2) >> 2;
        pix[2 * step] = (2 * q3 + 3 * q2 + q1 + q0 + p0 + 4) >> 3;
    }
}

class EdgeFilterTest : public testing::Test {
protected:
    int Below(int limit) { return static_cast<int>(random_() >> 8) % limit; }
    Indices AnyIndices() { return {Below(76) - 12, Below(76) - 12}; }

    // Flat enough to be filtered often, and often near black or white.
    Square AnySamples() {
        // The level runs from -20 to 275, so some squares are pinned wholly or partly to 0 or 255
        // and test the clamps.
        const int level = Below(296) - 20, roughness = 1 + Below(30);
        Square samples;
        for (uint8_t& sample : samples) sample = std::clamp(level + Below(roughness), 0, 255);
        return samples;
    }

private:
    std::minstd_rand random_;
};

TEST_F(EdgeFilterTest, EdgesMatchTheDefinition) {
    for (int trial = 0; trial < 8000; ++trial) {
        // The low four bits of the trial number pick plane type, strength, direction and CPU mask,
        // so each of the 16 combinations gets 500 trials.
        const bool chroma = trial & 1, strong = trial & 2;
        const EdgeDirection direction = trial & 4 ? kVerticalEdge : kHorizontalEdge;
        const DEBLOCK_DSP_TABLE table = init_deblock_functions(trial & 8 ? kCpuSse2 : 0);
        // One step is 1 and the other 16, so their product is always kSize. The edge lies at 8 *
        // across, with eight samples on either side.
        const int across = direction == kVerticalEdge ? 1 : kSize, along = kSize / across, length = chroma ? 8 : 16;
        const Indices indices = AnyIndices();
        EdgeStrengths bS;
        for (uint8_t& strength : bS) strength = strong ? 4 : Below(4);

        Square expected = AnySamples(), filtered = expected;
        // Four strengths are spread over the edge: each covers four luma or two chroma positions.
        for (int i = 0; i < length; ++i)
            FilterByDefinition(&expected[8 * across + i * along], across, chroma, bS[4 * i / length], indices);
        const EdgeFilters& filters = chroma ? table.chroma : table.luma;
        const EdgeThresholds thresholds = edge_thresholds(indices.a, indices.b);
        if (strong) {
            filters.strong[direction](&filtered[8 * across], kSize, thresholds);
        } else {
            filters.normal[direction](&filtered[8 * across], kSize, thresholds, bS);
        }
        ASSERT_EQ(filtered, expected) << "trial " << trial;
    }
}

TEST_F(EdgeFilterTest, MixedEdgesGiveEachRowItsNeighbourAndStrength) {
    const struct {
        void (*filter)(uint8_t*, ptrdiff_t, const MixedEdge&);
        std::string_view neighbours;  // by row
        std::string_view strengths;   // the luma row whose bS a row takes, as a letter
    } cases[] = {
        {deblock_luma_edge_mbaff, "0000000011111111", "abcdefghijklmnop"},
        {deblock_luma_edge_field, "0101010101010101", "abcdefghijklmnop"},
        {deblock_chroma_edge_mbaff, "00001111", "acegikmo"},
        {deblock_chroma_edge_field, "01010101", "abefijmn"},
    };
    for (int trial = 0; trial < 1000; ++trial) {
        const auto& kind = cases[trial % std::size(cases)];
        const std::array indices = {AnyIndices(), AnyIndices()};
        MixedEdge edge{{edge_thresholds(indices[0].a, indices[0].b), edge_thresholds(indices[1].a, indices[1].b)}, {}};
        // Strengths 0 to 4 are mixed within one edge, so the kernel has to choose between no,
        // normal and strong filtering row by row.
        for (uint8_t& strength : edge.bS) strength = Below(5);

        Square expected = AnySamples(), filtered = expected;
        for (size_t row = 0; row < kind.neighbours.size(); ++row) {
            // A digit selects the thresholds and a letter the strength: in the chroma field case
            // row 2 has '0' and 'e', hence the first thresholds and bS[4]. Eight rows mean chroma.
            FilterByDefinition(&expected[row * kSize + 8], 1, kind.neighbours.size() == 8,
                               edge.bS[kind.strengths[row] - 'a'], indices[kind.neighbours[row] - '0']);
        }
        kind.filter(&filtered[8], kSize, edge);
        ASSERT_EQ(filtered, expected) << "trial " << trial;
    }
}

}  // namespace
}  // namespace encoder
