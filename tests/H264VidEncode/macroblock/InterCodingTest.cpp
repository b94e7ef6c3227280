// Which levels of an inter macroblock are worth their bits. A decoder agrees with any answer, so the cases are worked
// by hand from the run costs.
#include <gtest/gtest.h>

#include "H264VidEncode/src/macroblock/InterCoding.h"
#include "H264VidEncode/src/macroblock/Residual.h"
#include "common/H264Tables.h"
#include "tests/H264VidEncode/roundtrip/CoreDriver.h"

namespace encoder::test {
namespace {

constexpr int kQp = 28;  // Also its own chroma QP.
constexpr uint8_t kGrey = 128;
constexpr int kCb = kChromaAcBlock, kCr = kChromaAcBlock + 4;

// A level of 1.
struct Level {
    int block, scan_position;
};

struct Case {
    const char* name;
    bool transform_8x8;
    std::vector<Level> levels;
    uint32_t kept_blocks;
    bool skippable;  // In a P slice.
};

// Adds to the source what the level stands for, so that it quantises back to just that.
void AddToSource(MB_WORK_RECORD& work, Level level, bool transform_8x8) {
    const TRANSFORM_DSP_TABLE& transform = work.dsp->transform;
    Coefficients<64> levels{};
    levels[transform_8x8 ? h264::kZigzagScan8x8[level.scan_position] : h264::kZigzagScan4x4[level.scan_position]] = 1;
    const auto add = transform_8x8 ? transform.dequant_idct8x8_add : transform.dequant_idct4x4_add_tab;
    if (level.block < kLumaBlocks) {
        add(levels.data(), &work.src_y[block_offset(level.block)], kMbSize, kQp % 6, kQp / 6);
    } else {
        ChromaSamples& plane = work.src_chroma[(level.block - kCb) / 4];
        add(levels.data(), &plane[block_offset((level.block - kCb) % 4, kChromaMbSize)], kChromaMbSize, kQp % 6,
            kQp / 6);
    }
}

// Codes the last macroblock of the slice again, away from the picture. It was skipped, and is predicted flat grey.
void Check(const PICTURE_CODER& coder, const Case& test) {
    SLICE_CONTEXT slice = coder.slice;
    slice.transform_8x8_mode_flag = test.transform_8x8;
    MB_WORK_RECORD& work = slice.mb_work[0];
    MACROBLOCK_RECORD mb = *work.cur_mb;
    work.cur_mb = &mb;
    LumaSamples y;
    ChromaSamples cb, cr;
    work.recon = {y.data(), {cb.data(), cr.data()}, kMbSize, kChromaMbSize};
    for (const Level level : test.levels) AddToSource(work, level, test.transform_8x8);

    // At the finer step of a B slice's test every one of these levels is a 2.
    const bool skippable = slice.slice_type == SliceType::B ? test.levels.empty() : test.skippable;
    EXPECT_EQ(mb_skip_test(slice, work, coder), skippable) << test.name;
    encode_inter_mb_residual(slice, work);
    EXPECT_EQ(mb.nonzero_block_mask, test.kept_blocks) << test.name;
    EXPECT_EQ(mb.transform_size_8x8_flag, test.transform_8x8 && test.kept_blocks != 0) << test.name;
}

TEST(InterCoding, SmallIsolatedLevelsAreDroppedAndDoNotPreventASkip) {
    const Case cases[] = {
        {"nothing", false, {}, 0, true},
        {"luma worth 5", false, {{0, 0}, {1, 1}}, 0, true},
        {"luma worth 6 in one quadrant", false, {{0, 0}, {1, 0}}, 0x3, false},
        {"two quadrants worth 3", false, {{0, 0}, {4, 0}}, 0, false},
        {"quadrants worth 4 and 3", false, {{0, 1}, {1, 1}, {4, 0}}, 0x3, false},
        {"an 8x8 block worth 5", true, {{4, 3}, {4, 8}}, 0, true},
        {"8x8 blocks worth 4 and 5", true, {{0, 4}, {0, 9}, {4, 3}, {4, 8}}, 0xF0, false},
        {"each chroma plane worth 6", false, {{kCb, 1}, {kCb + 1, 1}, {kCr, 1}, {kCr + 1, 1}}, 0, true},
        {"a chroma plane worth 7", false, {{kCb, 1}, {kCr, 1}, {kCr + 1, 1}, {kCr + 2, 4}}, 0x7U << kCr, false},
        {"chroma DC", false, {{kCb, 0}, {kCb + 1, 0}, {kCb + 2, 0}, {kCb + 3, 0}}, 1U << kChromaDcBlock, false},
    };
    CoreSetup setup;
    setup.qp = kQp;
    setup.b_run = 1;
    int inter_slices = 0;
    setup.after_slice = [&](const NAL_UNIT_BUFFER&, const PICTURE_CODER& coder) {
        if (coder.slice.slice_type == SliceType::I) return;
        ++inter_slices;
        ASSERT_EQ(coder.slice.mb_work[0].quantiser.qp, kQp);
        for (const Case& test : cases) Check(coder, test);
    };
    EncodeWithCore(setup, std::vector(3, Frame(32, 32, kGrey)));
    EXPECT_EQ(inter_slices, 2);
}

}  // namespace
}  // namespace encoder::test
