// A progressive picture keeps the vertical place of its chroma through the module. Its 4:2:0 chroma rows belong to
// the frame, a row to each pair of lines, as the encoder side made them; read as the rows of two fields, they would
// turn a horizontal chroma edge into lines that alternate between its two sides.
#include <algorithm>

#include "tests/codec/ModuleFixture.h"

namespace {

using namespace support;

class ProgressiveChroma : public ModuleFixture, public testing::WithParamInterface<uint32_t> {};

TEST_P(ProgressiveChroma, AHorizontalEdgeComesBackAsOneEdge) {
    const host::Format format = Format(GetParam());
    const host::RawFormat raw = Raw(format);  // 8-bit Cb Y Cr Y, progressive
    const int width = int(raw.size.width), lines = int(raw.size.height);
    const size_t pitch = 2 * size_t(width);
    // Cb 64 on lines 0 to 15, 192 on lines 16 to 31, and so on; luma and Cr flat.
    constexpr int kStripe = 16;
    Bytes frame(raw.frameBytes);
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < width / 2; ++x) {
            uint8_t* pair = &frame[y * pitch + 4 * x];
            pair[0] = (y / kStripe) % 2 ? 192 : 64;
            pair[1] = pair[2] = pair[3] = 128;
        }
    const Bytes decoded = Play(format, raw,
                               Encode(
                                   format, raw, [&](int) { return frame; }, 1))
                              .at(0);

    const size_t cb = 2 * size_t(width / 4 * 2);  // a pixel pair in the middle of the line
    std::vector<int> edge;
    for (int y = kStripe - 3; y < kStripe + 3; ++y) edge.push_back(decoded[y * pitch + cb]);
    // Lines 13 to 18: above the edge 64, below it 192, and at most one line in between.
    EXPECT_EQ(edge[0], 64);
    EXPECT_EQ(edge[1], 64);
    EXPECT_TRUE(std::is_sorted(edge.begin(), edge.end())) << testing::PrintToString(edge);
    EXPECT_EQ(edge[4], 192);
    EXPECT_EQ(edge[5], 192);
}

INSTANTIATE_TEST_SUITE_P(Module, ProgressiveChroma, testing::Values(3463u, 3466u, 3453u));

}  // namespace
