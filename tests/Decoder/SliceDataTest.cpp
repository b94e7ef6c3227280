// Slice data spelt out bit by bit, for what no valid stream contains.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Decoder/dsp/DecoderDsp.h"
#include "Decoder/macroblock/SliceData.h"
#include "Decoder/syntax/BitstrmReader.h"
#include "common/ErrorCodes.h"

namespace decoder {
namespace {

// Fills the luma plane before decoding, so a macroblock that still reads 1 was never written.
constexpr uint8_t kUntouched = 1;
// Every reference sample has this value, so inter prediction without residual gives 77 whatever
// the motion vector or index.
constexpr uint8_t kReferenceSample = 77;

// A frame of 2 x 2 macroblocks, and a slice whose references are all one flat picture.
class SmallPicture {
public:
    // The slice gets raw pointers into the vectors of this object, so those must not be resized
    // and a copy would still point at the original's buffers.
    explicit SmallPicture(SliceType type) {
        CodedPicture& picture = slice.picture = {kSizeInMbs, kSizeInMbs, true};
        picture.planes = {luma_.data(), cb_.data(), cr_.data()};
        picture.deblock_records = records_.data();
        picture.frame_motion = motion_.data();
        MarkMacroblocksUndecoded(picture);
        slice.slice_type = type;
        slice.SliceQPY = 26;
        slice.colocated.frame_motion = colocated_.data();

        ReconstructionParameters& parameters = slice.reconstruction;
        parameters.dsp = &DecoderDspTable();
        // Single-list and bi-predictive prediction share one set of kernels.
        parameters.single_list_kernels = parameters.bi_predictive_kernels = &parameters.dsp->prediction.LumaInterp;
        parameters.scaling = &scaling_;
        // All entries are filled, not just the one that is counted, because the noise test raises
        // the counts. The luma-sized reference also serves as both chroma planes, which need only
        // a quarter of it.
        for (ReferenceLists& lists : parameters.references) {
            lists.count = {1, 1};
            for (auto& list : lists.entries) list.fill({{reference_.data(), reference_.data(), reference_.data()}});
        }
    }

    // The padding lets the reader fetch past the end, while the size it is given covers the real
    // data only. Neighbour data is new for each call, but the picture and its records persist, so
    // successive calls act as slices of one picture.
    SliceResult Decode(std::vector<uint8_t> rbsp) {
        const size_t size = rbsp.size();
        rbsp.resize(size + kRbspPadding);
        std::vector<DECODER_MB_CONTEXT> neighbours(NeighbourBufferSize(kSizeInMbs));
        return DecodeSliceData(slice, BITSTREAM_READER({rbsp.data(), size}), neighbours);
    }

    // Spaces are ignored; the stop bit is added.
    SliceResult Decode(std::string bits) {
        // Packs the bits from the most significant end: "011" becomes 0111 with the stop bit, then
        // the byte 0x70.
        std::erase(bits, ' ');
        bits += '1';
        std::vector<uint8_t> rbsp((bits.size() + 7) / 8);
        for (size_t i = 0; i < bits.size(); ++i) rbsp[i / 8] |= (bits[i] - '0') << (7 - i % 8);
        return Decode(rbsp);
    }

    int FirstSample(int mb) const {
        return luma_[kMbSize * (mb / kSizeInMbs * kSizeInMbs * kMbSize + mb % kSizeInMbs)];
    }

    SliceParameters slice;

private:
    static constexpr int kSizeInMbs = 2;
    static constexpr int kMbs = kSizeInMbs * kSizeInMbs;

    // Later members are initialised from earlier ones, cb_ from luma_ and colocated_ from motion_,
    // so the order of declaration matters.
    std::vector<uint8_t> luma_ = std::vector<uint8_t>(kMbs * kMbSize * kMbSize, kUntouched);
    std::vector<uint8_t> cb_ = std::vector<uint8_t>(luma_.size() / 4);
    std::vector<uint8_t> cr_ = cb_;
    std::vector<uint8_t> reference_ = std::vector<uint8_t>(luma_.size(), kReferenceSample);
    std::vector<DeblockRecord> records_ = std::vector<DeblockRecord>(kMbs);
    std::vector<DECODER_MB_MOTION_STRUCTURE> motion_ = std::vector(kMbs, kIntraMotion);
    std::vector<DECODER_MB_MOTION_STRUCTURE> colocated_ = motion_;
    ScalingTables scaling_{};
};

// Intra_16x16 with DC prediction, up to its DC block and up to its first AC block; and complete without residual.
const std::string kBeforeDcBlock = "00100 1 1 ";
// 000010000 is ue(v) 15, the DC-predicted type that also codes luma AC; the last 1 is an empty DC
// block.
const std::string kBeforeAcBlock = "000010000 1 1 1 ";
// The added 1 is the coeff_token for no coefficients, so nothing changes the DC prediction.
const std::string kGreyMb = kBeforeDcBlock + "1 ";

TEST(SliceData, ADamagedMacroblockEndsAnISliceWithItsCode) {
    // In "run beyond the zeros", 001 announces two trailing ones, 00 their signs, 0011 seven zeros
    // and 00001 a run of eight, one more than remain. In the AC cases the block holds 15
    // coefficients, so 16 levels, or one level after 15 zeros, do not fit.
    const struct {
        const char* fault;
        std::string bits;
        int code;
    } cases[] = {
        {"no coeff_token", kBeforeDcBlock + "0000000000000000", kErrorInvalidCoeffToken},
        {"no total_zeros", kBeforeDcBlock + "01 0 000000000", kErrorInvalidTotalZero},
        {"no run_before", kBeforeDcBlock + "001 00 0011 00000000000", kErrorInvalidRunBefore},
        {"run beyond the zeros", kBeforeDcBlock + "001 00 0011 00001", kErrorInBitstream},
        {"16 AC levels", kBeforeAcBlock + "0000000000000100", kErrorInBitstream},
        {"AC level beyond the block", kBeforeAcBlock + "01 0 000000001", kErrorInBitstream},
        {"endless level_prefix", kBeforeDcBlock + "000101" + std::string(40, '0'), kErrorInBitstream},
        {"chroma mode 4", "00100 00101 1 1", kErrorInvalidPredictionMode},
        {"short I_PCM", "000011010 000000 1010101010101010", kErrorInBitstream},
    };
    for (const auto& [fault, bits, code] : cases) {
        SmallPicture picture(SliceType::I);
        // An intact macroblock goes first, so the expected count of 1 places the fault in
        // macroblock 1, whose samples must stay unwritten.
        const SliceResult result = picture.Decode(kGreyMb + bits);
        EXPECT_EQ(result.code, code) << fault;
        EXPECT_EQ(result.mbs_decoded, 1) << fault;
        EXPECT_EQ(picture.FirstSample(1), kUntouched) << fault;
    }
}

// Each value is one past its range: sub_mb_type ends at 3 in P and 12 in B slices, and the chroma
// mode at 3. The damaged macroblock still counts, so with the run of 3 the picture is complete.
TEST(SliceData, ADamagedMacroblockOfAnInterSliceBecomesASkip) {
    const struct {
        const char* fault;
        SliceType type;
        std::string bits;
    } cases[] = {{"sub_mb_type 4", SliceType::P, "00100 00101"},
                 {"intra with chroma mode 4", SliceType::P, "0001001 00101"},
                 {"sub_mb_type 13", SliceType::B, "000010111 0001110"}};
    for (const auto& [fault, type, bits] : cases) {
        SmallPicture picture(type);
        const SliceResult result = picture.Decode("1 " + bits + " 00100");  // Between skip runs of 0 and 3.
        EXPECT_EQ(result.code, kSuccessful) << fault;
        EXPECT_EQ(result.mbs_decoded, 4) << fault;
        EXPECT_EQ(picture.FirstSample(0), kReferenceSample) << fault;
    }
}

TEST(SliceData, ASkipRunEndsWithThePicture) {
    // Six zeros, a one and six zeros code a skip run of 63, far more than the 4 macroblocks of the
    // picture.
    const SliceResult result = SmallPicture(SliceType::P).Decode("0000001000000");
    EXPECT_EQ(result.code, kSuccessful);
    EXPECT_EQ(result.mbs_decoded, 4);
}

TEST(SliceData, ASliceStopsAtAMacroblockThatAnotherHasCovered) {
    SmallPicture picture(SliceType::P);
    picture.slice.first_mb_in_slice = 2;
    // 011 is a skip run of 2, which covers macroblocks 2 and 3.
    ASSERT_EQ(picture.Decode("011").code, kSuccessful);

    picture.slice.first_mb_in_slice = 0;
    picture.slice.slice_index = 1;
    picture.slice.slice_type = SliceType::I;
    // Macroblocks 0 and 1 decode; the third would land on 2, which must keep the sample of the
    // first slice.
    const SliceResult result = picture.Decode(kGreyMb + kGreyMb + kGreyMb);
    EXPECT_EQ(result.code, kErrorInBitstream);
    EXPECT_EQ(result.mbs_decoded, 2);
    EXPECT_EQ(picture.FirstSample(2), kReferenceSample);
}

// Beside a field pair, the lines of a frame macroblock face both of its macroblocks.
TEST(SliceData, ConstrainedIntraPredictionNeedsBothFieldsOnTheLeftToBeIntra) {
    for (bool constrained : {false, true}) {
        SmallPicture picture(SliceType::P);
        picture.slice.picture.MbaffFrameFlag = true;
        picture.slice.constrained_intra_pred_flag = constrained;
        const std::string grey = "0001001 1 1 1 ";
        // The left pair is field coded (flag 1), with a grey intra macroblock and, by the skip run
        // 010, a skipped one. The right pair is frame coded (flag 0) in the same pattern.
        const SliceResult result = picture.Decode("1 1 " + grey + "010 0 " + grey + "010");
        ASSERT_EQ(result.code, kSuccessful);
        ASSERT_EQ(result.mbs_decoded, 4);
        // Raster macroblock 1 is the top of the right pair. Its left neighbours alternate between
        // 128 and 77, so the DC is (128 + 77 + 1) / 2 = 103. Under the constraint the inter lines
        // rule out the left edge, and with nothing above, the prediction is mid grey.
        EXPECT_EQ(picture.FirstSample(1), constrained ? kMidGrey : (kMidGrey + kReferenceSample + 1) / 2);
    }
}

TEST(SliceData, CabacDataThatEndsTooSoonIsAnError) {
    for (SliceType type : {SliceType::I, SliceType::P, SliceType::B}) {
        SmallPicture picture(type);
        picture.slice.entropy_coding_mode_flag = true;
        // Arithmetic decoding starts by reading 9 bits, more than this one byte holds. The vector
        // overload is used so that no stop bit is added.
        EXPECT_EQ(picture.Decode(std::vector<uint8_t>{0x80}).code, kErrorInBitstream);
    }
}

// The planes are no larger than the picture, so the sanitizers see any access outside.
TEST(SliceData, NoiseIsSafeWithEveryCodingTool) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(1);
    const auto flag = [&] { return random() % 2 == 0; };
    for (int round = 0; round < 20000; ++round) {
        SmallPicture picture(static_cast<SliceType>(round % 3));
        SliceParameters& slice = picture.slice;
        slice.picture.structure = flag() ? kFrameMb : kBottomFieldMb;
        // MBAFF exists only in frame pictures, so the structure has to be chosen first.
        slice.picture.MbaffFrameFlag = !slice.picture.IsField() && flag();
        slice.picture.has_chroma = flag();
        slice.entropy_coding_mode_flag = flag();
        slice.transform_8x8_mode_flag = flag();
        slice.constrained_intra_pred_flag = flag();
        slice.direct_spatial_mv_pred_flag = flag();
        slice.direct_8x8_inference_flag = flag();
        slice.reconstruction.weighting = static_cast<Weighting>(random() % 3);
        // These are the H.264 limits, 16 references for frames and 32 for fields, so large indices
        // in the noise count as valid and reach prediction.
        for (MbStructure structure : {kFrameMb, kTopFieldMb, kBottomFieldMb})
            slice.reconstruction.references[structure].count.fill(structure == kFrameMb ? 16 : 32);

        std::vector<uint8_t> noise(random() % 600);
        const bool sparse = flag();  // Long codes, and so large values.
        // The AND of two draws leaves each bit set one time in four, which gives the long runs of
        // zeros that begin large Exp-Golomb codes.
        std::ranges::generate(noise, [&] { return static_cast<uint8_t>(sparse ? random() & random() : random()); });
        const SliceResult result = picture.Decode(noise);
        // Noise has no expected picture, so only the bounds are checked: no more macroblocks than
        // the picture holds, and no success without at least one.
        ASSERT_LE(result.mbs_decoded, slice.picture.MbCount());
        ASSERT_TRUE(result.code != kSuccessful || result.mbs_decoded > 0);
    }
}

}  // namespace
}  // namespace decoder
