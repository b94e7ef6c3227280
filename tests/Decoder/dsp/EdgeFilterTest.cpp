/*
 * Checks the deblocking kernels of each table against a scalar model of the filter equations. A
 * trial draws strengths, builds random lines across an edge together with their filtered form,
 * runs the kernel in place and compares the whole block, so samples that had to stay are checked
 * as well. Luma and chroma share the model and the case builder and differ in depth and in how the
 * kernel is called.
 */
#include <array>
#include <cstdlib>

#include "common/H264Tables.h"
#include "tests/Decoder/dsp/Kernels.h"

namespace decoder {
namespace {

using Side = std::array<int, 4>;

// The new p side of one line, by the equations of H.264 8.7.2.3 and 8.7.2.4. The q side has the opposite `sign`.
Side FilteredSide(const Side& p, const Side& q, int sign, int bS, EdgeIndex index, bool chroma) {
    const int alpha = h264::kDeblockAlpha[index.a], beta = h264::kDeblockBeta[index.b];
    Side out = p;
    if (bS == 0 || std::abs(p[0] - q[0]) >= alpha || std::abs(p[1] - p[0]) >= beta || std::abs(q[1] - q[0]) >= beta)
        return out;
    // Chroma leaves both false, which limits its filters to the sample beside the edge.
    const bool ap = !chroma && std::abs(p[2] - p[0]) < beta, aq = !chroma && std::abs(q[2] - q[0]) < beta;
    if (bS < 4) {
        // Each flat side widens the luma limit by one: with tC0 = 2 and only ap set, tC is 3.
        const int tC0 = h264::kDeblockTc0[index.a][bS - 1], tC = chroma ? tC0 + 1 : tC0 + ap + aq;
        // The sign is applied before rounding, so both calls for a line find the same delta, and
        // one adds what the other subtracts. With p at 100 and q at 108, (32 - 8 + 4) >> 3 is 3,
        // giving 103 and 105 if tC allows it.
        const int delta = std::clamp((sign * (4 * (q[0] - p[0]) + (p[1] - q[1])) + 4) >> 3, -tC, tC);
        out[0] = std::clamp(p[0] + sign * delta, 0, 255);
        if (ap) out[1] += std::clamp((p[2] + ((p[0] + q[0] + 1) >> 1) - 2 * p[1]) >> 1, -tC0, tC0);
    } else if (ap && std::abs(p[0] - q[0]) < (alpha >> 2) + 2) {
        out[0] = (p[2] + 2 * p[1] + 2 * p[0] + 2 * q[0] + q[1] + 4) >> 3;
        out[1] = (p[2] + p[1] + p[0] + q[0] + 2) >> 2;
        out[2] = (2 * p[3] + 3 * p[2] + p[1] + p[0] + q[0] + 4) >> 3;
    } else {
        out[0] = (2 * p[1] + p[0] + q[1] + 2) >> 2;
    }
    return out;
}

class EdgeKernelTest : public KernelTest {
protected:
    // One plane's samples on both sides of an edge, before and after filtering.
    struct Case {
        Block block;
        Block expected;
        EdgeIndex index;
        int edgeOffset;

        // The first sample of the q side, which is where the kernels expect their pointer.
        uint8_t* Edge() { return &block.samples[edgeOffset]; }
    };

    // One strength per byte, the lowest byte for the first quarter of the edge.
    uint32_t RandomStrengths() {
        if (Between(0, 3) == 0) return kStrongEdge;
        return Between(0, 3) | Between(0, 3) << 8 | Between(0, 3) << 16 | Between(0, 3) << 24;
    }

    // Sides that are nearly flat, or nothing would be filtered; some at the ends of the range.
    Side RandomSide(int level) {
        const int spread = Between(0, 12);
        Side side;
        for (int& sample : side) sample = Clip1(level + Between(-spread, spread));
        return side;
    }

    // indexA and indexB vary apart, as they do with filter offsets.
    Case MakeCase(bool chroma, bool vertical, int lines, uint32_t strengths) {
        const int depth = chroma ? 2 : 4;
        const Block blank = vertical ? RandomBlock(2 * depth, lines) : RandomBlock(lines, 2 * depth);
        // Capping at 51 after drawing up to 56 makes the highest index, with the widest
        // thresholds, come up more often.
        const EdgeIndex index{static_cast<uint8_t>(std::min(Between(12, 56), 51)),
                              static_cast<uint8_t>(Between(12, 51))};
        Case c{blank, blank, index, vertical ? depth : depth * lines};
        for (int line = 0; line < lines; ++line) {
            const int level = Between(-20, 275);
            // The random shift spreads the steps across the edge from as much as 255 down to a few
            // units, so both sides of the alpha threshold are met.
            const Side p = RandomSide(level), q = RandomSide(level + (Between(-255, 255) >> Between(0, 6)));
            // Each strength covers a quarter of the lines: of 16 lines, 8 to 11 read byte 2. The
            // number of lines must be a multiple of 4.
            const int bS = (strengths >> 8 * (line / (lines / 4))) & 0xFF;
            const auto put = [&](Block& block, const Side& before, const Side& after) {
                // The p side is stored mirrored, with p[0] next to the edge. At depth 4, i = 3
                // takes before[0] and i = 4 takes after[0]; at depth 2 the outer two samples are
                // dropped.
                for (int i = 0; i < 2 * depth; ++i)
                    (vertical ? block(i, line) : block(line, i)) = i < depth ? before[depth - 1 - i] : after[i - depth];
            };
            put(c.block, p, q);
            put(c.expected, FilteredSide(p, q, 1, bS, index, chroma), FilteredSide(q, p, -1, bS, index, chroma));
        }
        return c;
    }

    void ExpectLuma(LumaEdgeKernel kernel, bool vertical, int lines) {
        const uint32_t strengths = RandomStrengths();
        Case c = MakeCase(false, vertical, lines, strengths);
        kernel(c.Edge(), c.block.width, strengths, c.index);
        EXPECT_EQ(c.block.samples, c.expected.samples)
            << "luma " << vertical << ' ' << lines << ' ' << std::hex << strengths;
    }

    void ExpectChroma(ChromaEdgeKernel kernel, bool vertical, int lines) {
        const uint32_t strengths = RandomStrengths();
        Case cb = MakeCase(true, vertical, lines, strengths), cr = MakeCase(true, vertical, lines, strengths);
        // Both planes share strengths and stride, but each has its own thresholds, so a kernel
        // that mixes them up fails.
        kernel(cb.Edge(), cr.Edge(), cb.block.width, strengths, cb.index, cr.index);
        for (const Case* c : {&cb, &cr})
            EXPECT_EQ(c->block.samples, c->expected.samples)
                << "chroma " << vertical << ' ' << lines << ' ' << std::hex << strengths;
    }
};

TEST_F(EdgeKernelTest, EveryFilterFollowsTheEquations) {
    for (const Form& form : forms_) {
        SCOPED_TRACE(form.name);
        const EdgeKernels& kernels = form.table.edge;
        // A mismatch does not end the test by itself, so the loop stops after the first bad trial
        // to keep the log short.
        for (int trial = 0; trial < 1000 && !HasFailure(); ++trial) {
            ExpectLuma(kernels.FilterLumaHorzEdge, false, 16);
            ExpectLuma(kernels.FilterLumaVertEdge, true, 16);
            ExpectLuma(kernels.FilterLumaVertEdgeMbaff, true, 8);
            ExpectChroma(kernels.FilterChromaHorzEdge, false, 8);
            ExpectChroma(kernels.FilterChromaVertEdge, true, 8);
            ExpectChroma(kernels.FilterChromaVertEdgeMbaff, true, 4);
        }
    }
}

}  // namespace
}  // namespace decoder
