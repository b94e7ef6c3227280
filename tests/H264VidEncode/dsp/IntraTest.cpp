// The plain predictions are checked against the decoder by every round trip; here they are the yardstick.
#include "tests/H264VidEncode/dsp/KernelTest.h"

namespace encoder::test {
namespace {

// The order is the same for each table, so one index names the same predictor in the tested and
// the plain list.
std::vector<PlanePredictor> plane_predictors(const INTRA_DSP_TABLE& table) {
    std::vector<PlanePredictor> all = {table.luma_16x16_dc_left, table.luma_16x16_dc_top, table.luma_16x16_dc_128,
                                       table.chroma_dc_left};
    all.insert(all.end(), table.luma_16x16.begin(), table.luma_16x16.end());
    all.insert(all.end(), table.chroma.begin(), table.chroma.end());
    return all;
}

// Takes the edge from the first bytes of a plane; repeat_ends has to come after the copy, once the
// samples are there.
template <int N>
IntraEdge<N> edge_of(const std::vector<uint8_t>& samples) {
    IntraEdge<N> edge;
    std::copy_n(samples.begin(), edge.samples.size(), edge.samples.begin());
    edge.repeat_ends();
    return edge;
}

class IntraKernels : public KernelTest {
protected:
    // Held alongside dsp, so fetching the tables for one mask must leave those for another valid.
    const EncoderDspTables& plain = init_dsp_tables(kPlainMask);
};

TEST_P(IntraKernels, WholeBlocksEqualThePlainOnesAlsoInPlace) {
    const auto kernels = plane_predictors(dsp.intra), yardsticks = plane_predictors(plain.intra);
    for (int round = 0; round < kRounds; ++round) {
        // Blocks start at row 1, column 1. In round 2 the top edge therefore has black samples in
        // columns 1 to 8 and white ones in 9 to 16, and the left edge likewise.
        auto picture = plane(round);
        // The steepest gradients: an edge that turns from black to white halfway.
        for (size_t i = 0; round == 2 && i < picture.size(); ++i)
            picture[i] = i % kStride > 8 || i / kStride > 8 ? 255 : 0;
        for (size_t i = 0; i < kernels.size(); ++i) {
            auto actual = picture, expected = picture;
            // The kernel reads its neighbours from the picture it writes to, while the yardstick
            // reads an untouched one. Comparing whole planes also shows any change to the edge
            // itself.
            kernels[i](&actual[kStride + 1], kStride, &actual[kStride + 1], kStride);
            yardsticks[i](&picture[kStride + 1], kStride, &expected[kStride + 1], kStride);
            ASSERT_EQ(actual, expected) << "round " << round << ", kernel " << i;
        }
    }
}

TEST_P(IntraKernels, EdgePredictionsAndTheirCostsEqualThePlainOnes) {
    for (int round = 0; round < kRounds; ++round) {
        const auto source = plane(round, 1);
        const IntraEdge<4> edge = edge_of<4>(plane(round));
        std::array<int, kIntraModeCount> expected_costs, costs;
        for (int mode = 0; mode < kIntraModeCount; ++mode) {
            std::array<uint8_t, 16> actual, expected;
            dsp.intra.luma_4x4[mode](edge, actual.data(), 4);
            plain.intra.luma_4x4[mode](edge, expected.data(), 4);
            ASSERT_EQ(actual, expected) << "round " << round << ", mode " << mode;
            // The cost is taken from the plain prediction and the plain metric, so the combined
            // kernel below is judged independently of the tested predictors.
            expected_costs[mode] = plain.pixel.satd[k4x4](source.data(), kStride, expected.data(), 4);
        }
        // This entry may be null in a table, in which case there is nothing to compare.
        if (dsp.intra.satd_of_4x4_modes) {
            dsp.intra.satd_of_4x4_modes(edge, source.data(), kStride, costs.data());
            ASSERT_EQ(costs, expected_costs) << round;
        }

        // The filter works in place, so each version gets its own copy of the same edge.
        IntraEdge<8> actual = edge_of<8>(plane(round)), expected = actual;
        dsp.intra.intra8x8_filter_references(actual);
        plain.intra.intra8x8_filter_references(expected);
        ASSERT_EQ(actual.samples, expected.samples) << round;
    }
}

INSTANTIATE_FOR_EVERY_LEVEL(IntraKernels);

}  // namespace
}  // namespace encoder::test
