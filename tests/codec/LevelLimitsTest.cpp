// Streams keep the motion limits of the level they declare (H.264 Table A-1, A.3.3): from level 3.1 on, no
// bi-predicted partition is smaller than 8x8, and two consecutive macroblocks carry at most 16 motion vectors.
//
// The vectors are counted from what the project's decoder parsed. It keeps no sub_mb_type, so an 8x8 block counts
// with the fewest partitions that its vectors allow: two partitions of one vector would count as one. A direct 8x8
// block counts one vector for each list it uses, as direct_8x8_inference_flag makes it one sub-macroblock.
#include <random>

#include "Decoder/native/NativePictureBlock.h"
#include "tests/codec/ModuleFixture.h"
#include "tests/support/NativeDecoder.h"

namespace {

using namespace support;
using decoder::DECODER_MB_STRUCTURE;
using decoder::NATIVE_PICTURE_BLOCK;

constexpr uint32_t kFirstLevelWithLimits = 31;
constexpr int kMaxMvsPer2Mb = 16;

std::vector<uint32_t> AllFormatIds() {
    std::vector<uint32_t> ids;
    for (uint32_t id = 3450; id <= 3492; ++id)
        if (id != 3469) ids.push_back(id);
    return ids;
}

// A mosaic of flat tiles of 16x16 samples, seen through cells of the same size that each slide one sample a picture
// their own way. The tile edges cross the cells at every offset, so that blocks below 8x8 want vectors of their own,
// and the pictures on both sides of a B picture predict it alike.
FrameSource Patchwork(host::FrameSize size) {
    constexpr int kCell = 16;
    struct Cell {
        int dx, dy;
    };
    const int width = int(size.width), height = int(size.height), columns = width / kCell + 1;
    auto cells = std::make_shared<std::vector<Cell>>();
    std::mt19937 random(48);
    std::uniform_int_distribution<int> step(-1, 1);
    for (int i = 0; i < columns * (height / kCell + 1); ++i) cells->push_back({step(random), step(random)});
    return [=](int frame) {
        const auto tile = [](int x, int y) {
            const uint32_t hash = (uint32_t(x) * 73856093U) ^ (uint32_t(y) * 19349663U);
            return uint8_t(48 + (hash >> 7) % 160);
        };
        Bytes pixels(size_t(width) * height * 2, 128);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Cell& cell = (*cells)[y / kCell * columns + x / kCell];
                pixels[(size_t(y) * width + x) * 2 + 1] =
                    tile((x + cell.dx * frame + 1024) / kCell, (y + cell.dy * frame + 1024) / kCell);
            }
        }
        return pixels;
    };
}

uint32_t DeclaredLevel(ByteSpan stream) {
    RbspBits sps(SplitNalUnits(stream).front());
    sps.Read(16);  // profile_idc and the constraint flags
    return sps.Read(8);
}

// The fewest sub-macroblock partitions whose vectors explain those of the 8x8 block in every list it uses: 1, 2 or 4.
int FewestSubPartitions(const DECODER_MB_STRUCTURE& mb, int quadrant) {
    bool whole = true, rows = true, columns = true;
    for (int list = 0; list < 2; ++list) {
        if (mb.ref_idx[list][4 * quadrant] < 0) continue;
        const auto* mv = &mb.mv[list][4 * quadrant];  // upper left, upper right, lower left, lower right
        whole &= mv[0] == mv[1] && mv[0] == mv[2] && mv[0] == mv[3];
        rows &= mv[0] == mv[1] && mv[2] == mv[3];
        columns &= mv[0] == mv[2] && mv[1] == mv[3];
    }
    return whole ? 1 : rows || columns ? 2 : 4;
}

int ListsOf(const DECODER_MB_STRUCTURE& mb, int quadrant) {
    return (mb.ref_idx[0][4 * quadrant] >= 0) + (mb.ref_idx[1][4 * quadrant] >= 0);
}

struct MotionCount {
    int vectors = 0;
    bool bipredicts_below_8x8 = false;
};

MotionCount CountMotion(const DECODER_MB_STRUCTURE& mb, bool bSlice) {
    if ((mb.mb_kind & decoder::kIntraKinds) != 0) return {};
    const int type = mb.mb_type;
    const bool quadrants = bSlice ? type == 0 || type == 22 : type == 3 || type == 4;
    MotionCount count;
    if (quadrants) {
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            const int parts = FewestSubPartitions(mb, quadrant);
            count.vectors += parts * ListsOf(mb, quadrant);
            count.bipredicts_below_8x8 |= parts > 1 && ListsOf(mb, quadrant) == 2;
        }
        return count;
    }
    // 16x16: the first quadrant; 16x8: the first and the third; 8x16: the first and the second.
    const bool whole = bSlice ? type <= 3 : type == 0;
    const bool rows = bSlice ? type % 2 == 0 : type == 1;
    count.vectors = ListsOf(mb, 0) + (whole ? 0 : ListsOf(mb, rows ? 2 : 1));
    return count;
}

class LevelLimits : public ModuleFixture, public testing::WithParamInterface<uint32_t> {};

TEST_P(LevelLimits, StreamsKeepTheMotionLimitsOfTheirLevel) {
    constexpr int kFrames = 10;  // an I picture, then P and B pictures
    const host::Format format = Format(GetParam());
    const Bytes stream = Concatenate(Encode(format, Raw(format), Patchwork(format.frame), kFrames));
    if (DeclaredLevel(stream) < kFirstLevelWithLimits) GTEST_SKIP() << "the level sets no limit that can bind";

    int pictures = 0, worstPair = 0, bipredictedBelow8x8 = 0;
    const auto check = [&](NATIVE_PICTURE_BLOCK& block) {
        if (block.frame.header_only) return;
        ++pictures;
        int previous = 0;  // consecutive in decoding order, across the slices of the picture
        for (int slice = 0; slice < block.coding.slice_count; ++slice) {
            const bool bSlice = block.slices[slice].slice_type % 5 == 1;
            for (int index = block.slices[slice].first_mb_raster; index >= 0;) {
                const DECODER_MB_STRUCTURE& mb = block.Records()[index];
                const MotionCount count = CountMotion(mb, bSlice);
                worstPair = std::max(worstPair, previous + count.vectors);
                bipredictedBelow8x8 += count.bipredicts_below_8x8;
                previous = count.vectors;
                index = mb.next_mb_addr;
            }
        }
    };
    const DecodedStream decoded = DecodeThroughNativeBlocks(stream, {}, check);
    EXPECT_TRUE(decoded.errors.empty());
    EXPECT_GT(pictures, kFrames - 1);
    EXPECT_LE(worstPair, kMaxMvsPer2Mb);
    EXPECT_EQ(bipredictedBelow8x8, 0);
}

INSTANTIATE_TEST_SUITE_P(Module, LevelLimits, testing::ValuesIn(AllFormatIds()), testing::PrintToStringParamName());

}  // namespace
