/*
 * Checks which settings an encoder object accepts, how it completes them, and what it allows
 * before and after opening. The tests set values through the setters or directly in params(), then
 * compare return codes, GetLastError() and the derived core parameters. A setting meets two
 * checks: its setter judges the value alone, while opening judges the combination and derives
 * profile, level and coded height. The CpuInfo test stands apart and feeds invented CPUID answers
 * to the feature detection.
 */
#include <gmock/gmock.h>

#include <climits>
#include <cstring>
#include <functional>

#include "H264VidEncode/src/object/CpuInfo.h"
#include "tests/H264VidEncode/support/TestEncoder.h"

namespace encoder {
namespace {

using support::TestEncoder;
using Encoder = CH264VidEncodeIf;

TEST(EncoderSettings, SettersKeepToTheirRangesAndFreezeAtOpen) {
    struct Case {
        int (Encoder::*set)(int);
        int lowest, highest;  // INT_MAX for no limit
        int out_of_range;
        // Two setters depart from this default: SetComplexityMode still succeeds on an open
        // object, and SetRefFrameCount answers kErrorAlreadyInitialized.
        int after_open = kErrorNoChangeAfterInitialization;
    };
    const Case cases[] = {
        {&Encoder::SetAspectRatioIdc, 0, 255, -101},
        {&Encoder::SetVideoFormat, 0, 7, -102},
        {&Encoder::SetKeyFramePeriod, 0, INT_MAX, -103},
        {&Encoder::SetComplexityMode, 0, 4, -104, kSuccessful},
        {&Encoder::SetQuant, 0, 51, -109},
        {&Encoder::SetBFrameCount, 0, 3, -110},
        {&Encoder::SetLevel, -1, 15, -113},
        {&Encoder::SetIntraRefreshPeriod, 0, INT_MAX, -114},
        {&Encoder::SetIdrFramePeriod, 0, INT_MAX, -118},
        {&Encoder::SetRefFrameCount, 1, 16, -119, kErrorAlreadyInitialized},
        {&Encoder::SetSliceCount, 1, 64, -124},
        {&Encoder::SetSliceSize, 0, INT_MAX, -97},
    };
    TestEncoder open(16, 16);
    ASSERT_EQ(open.Start(), kSuccessful);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out_of_range);
        const VidEncodePtr fresh = CreateH264VidEncode();
        const auto set = [&](int value) { return (*fresh.*c.set)(value); };
        EXPECT_EQ(set(c.lowest), kSuccessful);
        EXPECT_EQ(set(c.highest), kSuccessful);
        EXPECT_EQ(set(c.lowest - 1), c.out_of_range);
        // Adding 1 to INT_MAX would overflow, so a setter without an upper limit is tried with
        // INT_MIN instead.
        EXPECT_EQ(set(c.highest == INT_MAX ? INT_MIN : c.highest + 1), c.out_of_range);
        EXPECT_EQ(fresh->GetLastError(), c.out_of_range);

        // The cases share this open object, so an error left by the previous case would hide what
        // this call stores.
        open.ClearLastError();
        EXPECT_EQ((open.*c.set)(c.lowest), c.after_open);
        // kErrorAlreadyInitialized is returned but not stored, so the cleared state must survive
        // that call.
        EXPECT_EQ(open.GetLastError(), c.after_open == kErrorAlreadyInitialized ? kSuccessful : c.after_open);
    }
}

TEST(EncoderSettings, ARateIsCompletedOrRefusedAsAWhole) {
    const VidEncodePtr encoder = CreateH264VidEncode();
    const auto stored = [&] {
        const ENC_RATE_RECORD rate = encoder->GetBitRate();
        return std::array{rate.bit_rate, rate.peak_bit_rate, rate.vbv_size, rate.initial_fullness};
    };
    encoder->SetBitRate(20'000'000, 0, 0, 0, false);
    // A zero peak takes the rate, and a zero initial fullness takes the whole buffer. The buffer
    // stops at 23,500,000 here, whereas the 6,000,000 peak below gets twice its value, 12,000,000.
    EXPECT_THAT(stored(), testing::ElementsAre(20'000'000, 20'000'000, 23'500'000, 23'500'000));
    encoder->SetBitRate(5'000'000, 6'000'000, 0, 7, false);
    // In turn: a negative rate, a peak below the rate, a rate that is too high, a buffer one above
    // the limit, and an initial fullness of 11 in a buffer of 10.
    for (const auto& [rate, peak, buffer, initial] :
         {std::array{-1, 0, 0, 0}, {1000, 500, 0, 0}, {INT_MAX, 0, 0, 0}, {1000, 0, 23'500'001, 0}, {1000, 0, 10, 11}})
        EXPECT_EQ(encoder->SetBitRate(rate, peak, buffer, initial, false), kErrorUnsupportedBitrate);
    // The values of the last accepted call must remain, so a refused call may not store even the
    // arguments that were valid.
    EXPECT_THAT(stored(), testing::ElementsAre(5'000'000, 6'000'000, 12'000'000, 7));
}

TEST(EncoderSettings, ComplexityModesSelectToolsOnlyOnceSet) {
    const VidEncodePtr encoder = CreateH264VidEncode();
    EXPECT_EQ(encoder->GetToolMask(), 0u);
    int mode = 0;
    // The masks stand in the order of modes 0 to 4. Mode 0 has a mask of its own, so the 0 read
    // before the loop means that no mode was set.
    for (const uint32_t mask : {0xEE197D, 0xCE085C, 0xCE0840, 0x400800, 0x100000}) {
        encoder->SetComplexityMode(mode++);
        EXPECT_EQ(encoder->GetToolMask(), mask);
    }
}

TEST(EncoderSettings, OpenChoosesTheLowestProfileAndLevelThatFit) {
    struct Case {
        const char* name;
        FrameSize size;
        std::function<void(Encoder&)> configure;
        int profile_idc, level_idc, coded_height;
    };
    // Coded heights are whole macroblock rows, and pairs of rows for MBAFF and fields: 144 lines
    // are 9 rows, so MBAFF codes 160. A width of 2048 is 128 macroblocks, whose square may not
    // exceed 8 times the level's frame size: level 3 allows 8 * 1620 = 12,960, level 3.1 allows
    // 28,800. Four references of 8160 macroblocks alone would fit level 4 (32,640 of 32,768), but
    // with a B picture level 5 is needed. Beyond the highest level, 51 is still reported as a
    // success.
    const Case cases[] = {
        {"plain", {176, 144}, [](Encoder&) {}, 66, 11, 144},
        {"level 1b", {64, 48}, [](Encoder& e) { e.SetBitRate(100'000, 0, 0, 0, false); }, 66, kLevel1b, 48},
        {"a long side", {2048, 16}, [](Encoder& e) { e.SetEntropyMode(EntropyMode::Cabac); }, 77, 31, 16},
        {"B pictures", {1920, 1080}, [](Encoder& e) { e.SetBFrameCount(2); }, 77, 40, 1088},
        {"references", {1920, 1080}, [](Encoder& e) { e.SetRefFrameCount(5); }, 66, 50, 1088},
        {"references and B",
         {1920, 1080},
         [](Encoder& e) { e.SetRefFrameCount(4), e.SetBFrameCount(1); },
         77,
         50,
         1088},
        {"8x8", {1280, 720}, [](Encoder& e) { e.SetTransform8x8(true); }, 100, 31, 720},
        {"MBAFF", {176, 144}, [](Encoder& e) { e.SetMbaff(true); }, 77, 21, 160},
        {"fields", {1280, 720}, [](Encoder& e) { e.SetFieldCoding(FieldCodingMode::Fields); }, 77, 31, 736},
        {"beyond every level", {2048, 2048}, [](Encoder& e) { e.SetPictureDuration(750, true); }, 66, 51, 2048},
    };
    for (const Case& c : cases) {
        TestEncoder encoder(c.size.width, c.size.height);
        c.configure(encoder);
        // Completing the settings directly, without Open, is enough to derive the core parameters.
        ASSERT_EQ(CompleteSettings(encoder.params()), kSuccessful) << c.name;
        const H264_ENC_PARAMS& core = encoder.params().core;
        EXPECT_EQ(std::tuple(core.profile_idc, core.level_idc, core.geometry.coded_height),
                  std::tuple(c.profile_idc, c.level_idc, c.coded_height))
            << c.name;
    }
}

TEST(EncoderSettings, OpenRefusesConflicts) {
    // Each setter call here passes its own range check, and only the combination fails: an IDR
    // period of 30 is no multiple of the key frame period 12, for example. SetLevel counts from -1
    // to 15, so its argument is not a level_idc. The empty frame size is written straight into
    // params().
    const std::pair<int, std::function<void(TestEncoder&)>> cases[] = {
        {kErrorWrongImageSize, [](auto& e) { e.params().frame_size = {}; }},
        {kErrorWrongImageSize, [](auto& e) { e.SetFrameSize(64, 62), e.SetMbaff(true); }},
        {kErrorWrongImageSize,
         [](auto& e) {
             e.SetCropRectangle({0, 64, 2, 60}), e.SetFieldCoding(FieldCodingMode::Fields);
         }},
        {kErrorUnsupportedResizeValue,
         [](auto& e) {
             e.SetCropRectangle({2, 64, 0, 64});
         }},
        {kErrorUnsupportedResizeValue,
         [](auto& e) {
             e.SetCropRectangle({0, 64, -2, 64});
         }},
        {kErrorInvalidProfile, [](auto& e) { e.SetKeyFramePeriod(12), e.SetIdrFramePeriod(30); }},
        {kErrorInvalidProfile, [](auto& e) { e.SetProfile(Profile::Main), e.SetTransform8x8(true); }},
        {kErrorInvalidLevel, [](auto& e) { e.SetLevel(13), e.SetMbaff(true); }},
        {kErrorInvalidLevel, [](auto& e) { e.SetLevel(0), e.SetBitRate(76'801, 0, 1000, 0, false); }},
        {kErrorInvalidSliceNumberSliceSize, [](auto& e) { e.SetSliceCount(2), e.SetSliceSize(500); }},
        {kErrorNoSecondPassStatsFile, [](auto& e) { e.SetMultipassMode(PassMode::SecondPass, nullptr); }},
    };
    for (const auto& [error, configure] : cases) {
        // A new object for each case keeps one conflict from masking the next.
        TestEncoder encoder(64, 64);
        configure(encoder);
        EXPECT_EQ(encoder.Open(false), error);
        EXPECT_EQ(encoder.GetLastError(), error);
        EXPECT_FALSE(encoder.IsOpen());
    }
}

TEST(EncoderSettings, PinsAndCodingNeedAnOpenObjectWhichOpensOnce) {
    TestEncoder encoder(16, 16);
    CInStrmPin2 pin;
    uint32_t size = 0;
    EXPECT_EQ(encoder.AttachInputPin(&pin, 0), kErrorAttachPin);
    EXPECT_EQ(encoder.Run(1), kErrorNoInitialization);
    EXPECT_EQ(encoder.GetAvcConfigRecord(nullptr, size), kErrorNoInitialization);
    ASSERT_EQ(encoder.Open(false), kSuccessful);
    EXPECT_EQ(encoder.Open(false), kErrorAlreadyInitialized);
    EXPECT_EQ(encoder.Run(0), kSuccessful);
    // Index 3 is the last input pin, and an occupied one refuses a second attachment, even of the
    // same pin.
    EXPECT_EQ(encoder.AttachInputPin(&pin, 4), kErrorAttachPin);
    EXPECT_EQ(encoder.AttachInputPin(&pin, 3), kSuccessful);
    EXPECT_EQ(encoder.AttachInputPin(&pin, 3), kErrorAttachPin);
    EXPECT_EQ(encoder.GetInputPin(3), &pin);
}

TEST(CpuInfo, ExtendedMmxComesWithSseExceptOnAmd) {
    // Static storage lets the lambda read the vendor without a capture.
    static std::array<uint32_t, 3> vendor;
    const auto sse3_processor = [](uint32_t leaf, uint32_t) -> platform::CpuidResult {
        // CPUID spreads the vendor name over EBX, EDX and ECX in that order, while the result
        // lists ECX before EDX, hence the swapped indices 2 and 1.
        if (leaf == 0) return {1, vendor[0], vendor[2], vendor[1]};
        return leaf == 1 ? platform::CpuidResult{0, 0, 1, 1 << 23 | 1 << 25 | 1 << 26} : platform::CpuidResult{};
    };
    vendor = {};
    EXPECT_EQ(CpuInfo(sse3_processor).EncoderCpuMask(), 0x13Cu);
    std::memcpy(vendor.data(), "AuthenticAMD", sizeof vendor);
    // The masks differ in bit 0x08 alone. The fake answers zero for leaves above 1, so an AMD
    // processor shows no extended MMX flag of its own and SSE may not stand in for it.
    EXPECT_EQ(CpuInfo(sse3_processor).EncoderCpuMask(), 0x134u);
}

}  // namespace
}  // namespace encoder
