// Creation and parameters, and the readers beneath them.

#include <gmock/gmock.h>

#include <array>
#include <utility>
#include <vector>

#include "Decoder/syntax/NalUnit.h"
#include "Decoder/syntax/Sei.h"
#include "tests/Decoder/LiveDecoder.h"
#include "tests/support/StreamDecoder.h"

namespace script {
namespace {

using namespace decoder;
using testing::ElementsAre;

// A refused unit must leave the pointer null, and a call with that null pointer returns
// kErrorNullArgument. A created decoder takes an empty unit without an error.
TEST(DecoderInterface, IsCreatedOnlyFromASoundSequenceParameterSet) {
    const Bytes sps = Write(Sps{});
    // The first three rows are one unit whole, without its first byte and without its first four,
    // as if behind a four-byte start code, a three-byte one or none. The rest are 17 reference
    // frames where the standard allows at most 16, a unit of another type and an empty one.
    const std::pair<Bytes, int> kCases[] = {{sps, 0},
                                            {Bytes(sps.begin() + 1, sps.end()), 0},
                                            {Bytes(sps.begin() + 4, sps.end()), 0},
                                            {Write(Sps{.refFrames = 17}), kErrorInvalidNumRefFrames},
                                            {Write(Pps{}), kErrorInBitstream},
                                            {{}, kErrorInBitstream}};
    for (const auto& [unit, expected] : kCases) {
        H264_OUTPUT_PICTURE_INFO info;
        H264_DECODER_STRUCTURE* created = nullptr;
        EXPECT_EQ(H264DecodeInit(unit, {}, info, created), expected);
        const DecoderHandle handle(created);
        EXPECT_EQ(handle != nullptr, expected == 0);
        EXPECT_EQ(H264DecodeNAL({}, info, created), expected == 0 ? 0 : kErrorNullArgument);
    }
}

TEST(DecoderInterface, ReportsItsBufferAndKeepsItsParameters) {
    LiveDecoder decoder({.level = 41, .widthInMbs = 120, .heightInMbs = 68}, {}, {.threading = true});
    std::array<uint32_t, 10> layout{};
    EXPECT_EQ(H264DecodeGetParam(kParamBufferLayout, layout.data(), decoder.get()), 0);
    // 120 * 68 = 8160 macroblocks, 120 * 16 = 1920 and 68 * 16 = 1088 luma samples, and chroma
    // halves both to 960 and 544.
    EXPECT_THAT(layout, ElementsAre(4, 7, 16, 8160, 1920, 1088, 1920, 960, 544, 960));

    uint32_t value = 0;
    // Gives the error if there is one and the value otherwise. int64_t holds an int code as well
    // as the whole uint32_t range.
    const auto get = [&](int code, H264_DECODER_STRUCTURE* from) -> int64_t {
        const int error = H264DecodeGetParam(code, &value, from);
        return error != 0 ? int64_t{error} : value;
    };
    const uint32_t five = 5, zero = 0;
    EXPECT_EQ(get(kParamDecodeFlags, decoder.get()), kAllDecodeFlags);
    EXPECT_EQ(H264DecodeSetParam(kParamOutputOption, &five, decoder.get()), 0);
    EXPECT_EQ(get(kParamOutputOption, decoder.get()), 5);
    // With a null decoder this code reads and writes a value that belongs to no decoder. The
    // decoder above was created with threading on, so it still reports 1 after that value has
    // become 0.
    EXPECT_EQ(get(kParamThreading, nullptr), 1);
    EXPECT_EQ(H264DecodeSetParam(kParamThreading, &zero, nullptr), 0);
    EXPECT_EQ(get(kParamThreading, nullptr), 0);
    EXPECT_EQ(get(kParamThreading, decoder.get()), 1);

    EXPECT_EQ(H264DecodeSetParam(kParamThreading, &zero, decoder.get()), kErrorUnsupportedParamType);
    EXPECT_EQ(H264DecodeSetParam(kParamDecodeFlags, &five, nullptr), kErrorNullArgument);
    EXPECT_EQ(get(kParamVui, decoder.get()), kErrorVuiParamNotPresent);
    EXPECT_EQ(get(17, decoder.get()), kErrorUnsupportedParamType);
}

// A restart keeps the workers and their slice contexts at another height of the same width, and the stores too at the
// same size: the restarted decoder gives what a new one does, taller or shorter than before, and a picture that lacks
// macroblocks shows nothing of the stream before.
TEST(DecoderInterface, ARestartDecodesAsANewDecoderDoes) {
    // The codes are num_slice_groups_minus1 and slice_group_map_type, both 1: two groups in the
    // dispersed pattern, each with its own slice below. Dropping one slice leaves holes throughout
    // the picture.
    const Pps dispersed{.sliceGroups = [](BitWriter& bits) { bits.Ues({1, 1}); }};
    const DecoderOptions options{.threading = true};
    DecoderHandle decoder;
    // One handle goes through all the rows, while the expected pictures come from a new decoder
    // each time. The incomplete picture follows a whole one of the same height, when old samples
    // would fit and could show through.
    for (const auto& [height, whole] : {std::pair{2, true}, {5, true}, {3, true}, {5, true}, {5, false}, {1, true}}) {
        std::vector<Slice> groups = {Idr(10).Part(0, 2 * height), Idr(20).Part(1, 2 * height)};
        if (!whole) groups.pop_back();
        const Bytes stream = Stream({.profile = 66, .heightInMbs = height}, dispersed, groups);
        const support::DecodedStream decoded = support::DecodeStream(stream, decoder, options);
        ASSERT_NE(decoder, nullptr);
        const support::DecodedStream expected = support::DecodeStream(stream, options);
        ASSERT_EQ(decoded.frames.size(), 1u);
        EXPECT_EQ(decoded.frames[0].height, 16 * height);
        EXPECT_TRUE(decoded.frames == expected.frames) << height;
        EXPECT_EQ(decoded.errors, expected.errors) << height;
    }
}

TEST(DecoderInterface, HandsOutACompleteVuiAndToleratesOneThatEndsAfterItsTiming) {
    const auto upToTiming = [](BitWriter& bits) {
        bits.Flag(true).Bits(8, 255).Bits(16, 4).Bits(16, 3).Flag(false);                 // Aspect ratio, no overscan.
        bits.Flag(true).Bits(3, 5).Flag(true).Flag(true).Bits(24, 0x010203).Flag(false);  // Signal type, no siting.
        bits.Flag(true).Bits(32, 1001).Bits(32, 60000).Flag(true);
    };
    const auto complete = [&](BitWriter& bits) {
        upToTiming(bits);
        // cpb_cnt_minus1 is 1, so two pairs of values follow, each with its flag, and the last 20
        // bits are four lengths of 5 bits.
        bits.Flag(true).Ue(1).Bits(8, 0).Ues({7, 8}).Flag(false).Ues({9, 10}).Flag(true).Bits(20, 0);  // A NAL HRD.
        bits.Flag(false).Flag(true).Flag(true).Flag(true).Flag(true).Ues({2, 1, 11, 9, 1, 3});
    };
    std::array<uint32_t, 32> words{};
    EXPECT_EQ(H264DecodeGetParam(kParamVui, words.data(), LiveDecoder({.vui = upToTiming}, {}).get()),
              kErrorVuiParamNotPresent);
    EXPECT_EQ(H264DecodeGetParam(kParamVui, words.data(), LiveDecoder({.vui = complete}, {}).get()), 0);
    // Fields that are absent from the stream read as 0. Of the HRD only the presence flag appears
    // here, not its contents.
    const std::array<uint32_t, 32> expected = {1, 255,  4,     3, 0, 0, 1, 5, 1, 1, 1, 2, 3,  0, 0, 0,
                                               1, 1001, 60000, 1, 1, 0, 1, 1, 1, 1, 2, 1, 11, 9, 1, 3};
    EXPECT_EQ(words, expected);
}

TEST(NalUnits, LoseExactlyTheirEmulationPreventionBytes) {
    // A 3 goes only after exactly two zeros, and the count starts anew behind it: in 0 0 3 3 the
    // second 3 stays. In 5 0 0 3 0 0 3 both go, even the one that ends the payload, while after
    // three zeros it stays.
    const std::pair<Bytes, Bytes> kCases[] = {{{0, 0, 3, 1}, {0, 0, 1}},
                                              {{0, 0, 3, 3, 0, 3}, {0, 0, 3, 0, 3}},
                                              {{5, 0, 0, 3, 0, 0, 3}, {5, 0, 0, 0, 0}},
                                              {{0, 0, 0, 3}, {0, 0, 0, 3}},
                                              {{}, {}}};
    NALU_PACKET packet;
    for (const auto& [payload, rbsp] : kCases) {
        const std::span<const uint8_t> actual = packet.convertEBSPtoRBSP(payload).RemainingBytes();
        EXPECT_EQ(Bytes(actual.begin(), actual.end()), rbsp);
    }
}

TEST(BitReader, ReadsCodesOfEveryLengthAndNoticesTheEnd) {
    BitWriter writer;
    // (2 << zeros) - 2 is the largest value whose code has that many leading zeros: 14 for three,
    // coded 0001111. For 31 it is 2^32 - 2, which needs the 64-bit shift.
    for (int zeros = 0; zeros < 32; ++zeros) writer.Ue((int64_t{2} << zeros) - 2).Se(-zeros);
    const Bytes unit = writer.NalUnit(0, 1) + Bytes{0, 0, 3};  // With a cabac_zero_word.
    NALU_PACKET packet;
    BITSTREAM_READER bits = packet.convertEBSPtoRBSP(ReadNALUnit(unit).payload);
    for (int zeros = 0; zeros < 32; ++zeros) {
        EXPECT_TRUE(bits.MoreRBSPData());
        EXPECT_EQ(bits.ReadExpGolombUE(), (int64_t{2} << zeros) - 2);
        EXPECT_EQ(bits.ReadExpGolombSE(), -zeros);
    }
    EXPECT_FALSE(bits.MoreRBSPData() || bits.Overran());
    // At most 24 bits are left, the trailing bits and two zero bytes, so the first read of 32
    // overruns. The reader must then go on reporting that, however often it is read.
    for (int i = 0; i < 100; ++i) {
        bits.ReadBits(32);
        bits.ReadExpGolombUE();
        ASSERT_TRUE(bits.Overran() && !bits.MoreRBSPData());
    }
}

TEST(Sei, PictureTimingIsFoundAmongOtherMessages) {
    DECODER_VUI_STRUCTURE vui;
    vui.parameters.vcl_hrd_parameters_present_flag = vui.parameters.pic_struct_present_flag = 1;
    // Lengths in bits of the removal delay, the output delay and the time offset, as the 10, 6 and
    // 4 bits written below.
    vui.hrd = {10, 6, 4};
    const auto read = [&](int claimedSize, DECODER_PIC_TIMING_STRUCTURE& timing) {
        BitWriter bits;
        bits.Bits(16, 0xFF05).Bits(8, 2).Bits(16, 0x0101);  // Type 260, two bytes.
        // This message takes 53 bits, 7 bytes once aligned, so a claimed size of 7 fits and 8
        // reaches one byte too far. Its first timestamp is absent, and the second comes without
        // minutes, which then read as 0.
        bits.Bits(8, 1).Bits(8, claimedSize).Bits(10, 700).Bits(6, 9).Bits(4, 3).Flag(false);
        bits.Flag(true).Bits(11, 0).Bits(8, 24).Flag(true).Bits(6, 59).Flag(false).Bits(4, 5).Align();
        NALU_PACKET packet;
        return ReadSEIMessage(packet.convertEBSPtoRBSP(ReadNALUnit(bits.NalUnit(0, 6)).payload), vui, timing);
    };

    DECODER_PIC_TIMING_STRUCTURE timing;
    EXPECT_EQ(read(8, timing), kErrorInBitstream);
    EXPECT_FALSE(timing.seen);
    EXPECT_EQ(read(7, timing), 0);
    const ClockTimestamp& stamp = timing.timestamps[1];
    EXPECT_THAT((std::array{timing.cpb_removal_delay, timing.dpb_output_delay, timing.pic_struct, stamp.n_frames,
                            stamp.seconds_value, stamp.minutes_value, stamp.time_offset}),
                ElementsAre(700, 9, 3, 24, 59, 0, 5));
}

}  // namespace
}  // namespace script
