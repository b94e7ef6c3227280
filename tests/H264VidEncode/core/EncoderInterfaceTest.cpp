/*
 * Drives the encoder core through its C-style interface: open, set parameters, begin a picture,
 * put NAL units, end the picture, close. Core wraps one instance with a small noise frame and
 * returns units as hex, so headers can be compared byte by byte. The error tests check the code
 * returned for a bad parameter, picture, quantiser or call order, and for output or memory that
 * runs out. A last test checks the quantiser tables on their own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "H264VidEncode/src/core/Encoder.h"
#include "H264VidEncode/src/core/EncoderInstance.h"
#include "H264VidEncode/src/lookahead/LowResResult.h"
#include "common/ErrorCodes.h"
#include "tests/H264VidEncode/roundtrip/CoreDriver.h"

namespace encoder::test {
namespace {

using testing::ElementsAre;

// Two by two macroblocks, the size that Core's frame and hints are built for.
H264_ENC_PARAMS SmallParams() {
    H264_ENC_PARAMS params;
    params.geometry = {32, 32, 0, 0, 32, 32};
    params.level_idc = 30;
    return params;
}

class Core {
public:
    explicit Core(const H264_ENC_PARAMS& params, bool simple_headers = false) {
        H264_ENCODER_INSTANCE* instance = nullptr;
        // ASSERT_EQ returns from its function and cannot be used in a constructor, so a failed
        // open is only recorded here.
        EXPECT_EQ(H264EncOpen(nullptr, nullptr, params, instance, simple_headers), 0);
        encoder_.reset(instance);
        // One entry for each macroblock of a 32x32 picture; a larger geometry would need more.
        hints_.macroblocks.resize(4);
        // The generator has its default seed, so each Core codes the same picture. Noise
        // compresses badly, which the tests of slice size and overflow rely on.
        std::generate(frame_.samples.begin(), frame_.samples.end(), std::minstd_rand());
    }

    int Set(int code, const void* value) { return H264EncSetParameter(code, value, encoder_.get()); }
    int Begin(const PICTURE_REQUEST& request) {
        return H264EncBeginPicture(request, frame_.planes(), encoder_.get(), hints_);
    }
    int Put(const NAL_UNIT_REQUEST& request) { return H264EncPutNalUnit(request, unit_, encoder_.get()); }
    int End(PICTURE_RESULT result = {}) { return H264EncEndPicture(encoder_.get(), {}, result, 0); }

    // Swaps the output buffer that opening allocated for a smaller one, so that a slice can run
    // out of room. Call it before Begin.
    void ShrinkBitstream(size_t bytes) {
        encoder_->bitstream = Allocator(nullptr, nullptr).NewArrayForOverwrite<uint8_t>(bytes, "ShrinkBitstream()");
    }

    // Puts one unit and returns its bytes as lower-case hex. The buffer is shared between calls,
    // yet the text holds only the latest unit.
    std::string Hex(const NAL_UNIT_REQUEST& request) {
        EXPECT_EQ(Put(request), 0);
        std::string text;
        for (uint8_t byte : unit_.data) text += {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 15]};
        return text;
    }

private:
    EncoderPtr encoder_;
    Frame frame_{32, 32};
    LOWRES_RESULT hints_;
    NAL_UNIT_BUFFER unit_;
};

PICTURE_REQUEST IdrRequest(PictureStructure structure = PictureStructure::Frame) {
    PICTURE_REQUEST request;
    request.type = PictureType::I;
    request.structure = structure;
    return request;
}

TEST(CoreUnits, SimpleHeadersAndLevel1b) {
    H264_ENC_PARAMS params = SmallParams();
    params.level_idc = kLevel1b;
    params.vui.present = true;
    params.vui.aspect_ratio_idc = 1;
    // Constraint flags 1 and 3, level 1.1, four bits of frame_num, order count type 2, and pic_struct alone in the VUI.
    // constraint_set2_flag would claim the Extended profile, which only a Baseline stream obeys.
    EXPECT_EQ(
        Core(params, true).Hex({.code = UnitCode::SequenceParameterSet, .slice_index = kNoSlice, .start_code = true}),
        "00000001"
        "674d500b"
        "da25b01028");

    // Baseline sets constraint flags 0 to 3, hence f0, and still states level 1b as 11 (0b) with
    // flag 3.
    params.profile_idc = kProfileBaseline;
    EXPECT_THAT(Core(params, true).Hex({.code = UnitCode::SequenceParameterSet}), testing::StartsWith("6742f00b"));
    // High has no such use for constraint flag 3 and states level 1b as level_idc 9, with or
    // without simple headers.
    params.profile_idc = kProfileHigh;
    EXPECT_THAT(Core(params).Hex({.code = UnitCode::SequenceParameterSet}), testing::StartsWith("67640009"));
    EXPECT_THAT(Core(params, true).Hex({.code = UnitCode::SequenceParameterSet}), testing::StartsWith("67640009"));
}

TEST(CoreUnits, SupplementalUnits) {
    H264_ENC_PARAMS params = SmallParams();
    // Without a VUI no timing message can be formed, and the unit is its header byte alone.
    EXPECT_EQ(Core(params).Hex({.code = UnitCode::PictureTimingSei}), "06") << "no VUI";
    params.vui.present = params.vui.pic_struct_present = params.mbaff = params.field_coding = true;
    params.entropy_mode = EntropyMode::Cabac;
    Core core(params);

    std::vector<std::string> timing;
    for (auto structure : {PictureStructure::Frame, PictureStructure::TopField, PictureStructure::BottomField}) {
        // Begin is accepted again although the previous picture was not ended.
        ASSERT_EQ(core.Begin(IdrRequest(structure)), 0);
        timing.push_back(core.Hex({.code = UnitCode::PictureTimingSei}));
    }
    // After type 1 and size 1 comes pic_struct in four bits: 3 for a frame, 1 for a top field, 2
    // for a bottom field. A frame then has two zero clock flags and a field one, followed by a 1
    // and zeros up to the byte. So a frame gives 0011 00 10 = 32.
    EXPECT_THAT(timing, ElementsAre("0601013280", "0601011480", "0601012480"));
    EXPECT_EQ(core.Hex({.code = UnitCode::BufferingPeriodSei}), "060001c080");
    EXPECT_EQ(core.Hex({.code = UnitCode::AccessUnitDelimiter, .slice_index = kNoSlice, .start_code = true}),
              "0000010910");
    EXPECT_EQ(core.Hex({.code = UnitCode::FillerData}), "0c80");

    const std::vector<uint8_t> bytes(300, 0x11);
    const std::span<const uint8_t> user_data = bytes;
    ASSERT_EQ(core.Set(kParamUserData, &user_data), 0);
    // Only 255 of the 300 bytes are sent. The size is 16 for the identifier, 1 for the length byte
    // ff, 255 for the data and 1 for the closing 08, in total 273, which is coded as ff 12 because
    // 255 + 18 = 273.
    EXPECT_EQ(core.Hex({.code = UnitCode::UserDataSei}),
              "0605ff12"
              "027b92808e7d11daa72b0800200c9a66"
              "ff" +
                  std::string(2 * 255, '1') + "0880");
}

TEST(CoreUnits, FrameNumCountsReferencesAndIdrPicturesDiffer) {
    CoreSetup setup;
    setup.b_run = 2;
    setup.idr_period = 7;
    std::vector<int> frame_nums;
    setup.after_slice = [&](const NAL_UNIT_BUFFER&, const PICTURE_CODER& coder) {
        frame_nums.push_back(coder.picture.marking.numbering.frame_num);
    };
    EncodeWithCore(setup, std::vector(9, Frame(16, 16)));
    // In coding order: the IDR, a P, two B pictures, a P, two B pictures, then a new IDR and a P.
    // A picture takes the number after the last reference, and the B pictures are not references,
    // so the P behind them shares their 2.
    EXPECT_THAT(frame_nums, ElementsAre(0, 1, 2, 2, 2, 3, 3, 0, 1));

    Core core(SmallParams());
    std::array<std::string, 2> slices;
    for (std::string& slice : slices) {
        ASSERT_EQ(core.Begin(IdrRequest()), 0);
        slice = core.Hex({.qp = 40});
        ASSERT_EQ(core.End(), 0);
    }
    // Both slices code the same frame at the same QP, so the difference has to come from the
    // header. H.264 wants idr_pic_id to differ between consecutive IDR pictures.
    EXPECT_NE(slices[0], slices[1]);
}

TEST(CoreErrors, ParametersAreChecked) {
    Core core(SmallParams());
    const DeblockingOffsets widest{-6, 6}, too_wide{7, 0};
    const ReferenceMark unknown{};
    EXPECT_EQ(core.Set(kParamDeblockingOffsets, &widest), 0);
    EXPECT_EQ(core.Set(kParamDeblockingOffsets, nullptr), 0);
    EXPECT_EQ(core.Set(kParamDeblockingOffsets, &too_wide), kErrorInvalidDeblockingParameter);
    // No picture has been coded yet, so no mark can find its target.
    EXPECT_EQ(core.Set(kParamReferenceMark, &unknown), kErrorPictureNotFound);
    EXPECT_EQ(core.Set(101, &widest), kErrorUnsupportedParamType);
    // The same unknown code now gives a different error, as the instance is checked first.
    EXPECT_EQ(H264EncSetParameter(101, &widest, nullptr), kErrorNoInitialization);
    EXPECT_EQ(H264EncClose(nullptr), kErrorNoInitialization);
}

TEST(CoreErrors, PicturesThatCannotBeCodedAreRefused) {
    // Each case spoils one aspect of a valid IDR request. The last two differ in kind: a P picture
    // may not keep the request's default kind, and as a plain reference it fails because a new
    // encoder has nothing to predict from.
    const struct {
        void (*spoil)(PICTURE_REQUEST&);
        int error;
    } cases[] = {
        {[](PICTURE_REQUEST& r) { r.slice_count = 0; }, kErrorInvalidSliceCount},
        {[](PICTURE_REQUEST& r) { r.slice_count = 65; }, kErrorInvalidSliceCount},
        {[](PICTURE_REQUEST& r) { r.structure = PictureStructure::TopField; }, kErrorUnsupportedPictureType},
        {[](PICTURE_REQUEST& r) { r.type = PictureType::P; }, kErrorInvalidPictureCoding},
        {[](PICTURE_REQUEST& r) { r.type = PictureType::P, r.kind = ReferenceKind::Reference; },
         kErrorInvalidRefFrameIndex},
    };
    for (const auto& bad : cases) {
        Core core(SmallParams());
        PICTURE_REQUEST request = IdrRequest();
        bad.spoil(request);
        EXPECT_EQ(core.Begin(request), bad.error);
        // A refused Begin leaves no picture open, so the calls that need one report a sequence
        // error.
        EXPECT_EQ(core.Put({}), kErrorInSequence);
        EXPECT_EQ(core.End(), kErrorInSequence);
    }
}

TEST(CoreErrors, SliceQuantisersAndInterlacedHeightsOutsideTheirRangesAreRefused) {
    for (const int qp : {-1, kMaxQp + 1}) {
        Core core(SmallParams());
        ASSERT_EQ(core.Begin(IdrRequest()), 0);
        EXPECT_EQ(core.Put({.qp = qp}), kErrorIllegalQuant) << qp;
        // The refusal did not use up the slice; the same picture still takes it at a valid QP.
        EXPECT_EQ(core.Put({.qp = kMaxQp}), 0);
    }
    // A field has whole macroblock rows only when the frame has an even number of them.
    H264_ENC_PARAMS params = SmallParams();
    params.field_coding = true;
    // 48 lines are three macroblock rows, which would leave each field one and a half.
    params.geometry = {32, 48, 0, 0, 32, 48};
    H264_ENCODER_INSTANCE* instance = nullptr;
    EXPECT_NE(H264EncOpen(nullptr, nullptr, params, instance, false), 0);
    EXPECT_EQ(instance, nullptr);
}

TEST(CoreErrors, AMacroblockLargerThanTheSliceSizeIsReported) {
    H264_ENC_PARAMS params = SmallParams();
    params.slice_size = 100;
    Core core(params);
    ASSERT_EQ(core.Begin(IdrRequest()), 0);
    EXPECT_EQ(core.Put({.slice_index = 1}), kErrorInvalidSliceCount);
    // At QP 0 the first macroblock of noise is larger than the limit by itself, so starting
    // another slice could not help.
    EXPECT_EQ(core.Put({.qp = 0}), kErrorWriteData);
}

TEST(CoreErrors, ASliceThatOverflowsItsBufferIsReported) {
    for (const EntropyMode mode : {EntropyMode::Cavlc, EntropyMode::Cabac}) {
        H264_ENC_PARAMS params = SmallParams();
        params.entropy_mode = mode;
        Core core(params);
        core.ShrinkBitstream(100);
        ASSERT_EQ(core.Begin(IdrRequest()), 0);
        EXPECT_EQ(core.Put({.qp = 0}), kErrorWriteData);
    }
}

// Opens the encoder with room for 0, 1, 2 and more allocations until it succeeds, so each
// allocation in turn is the first to be refused. The counters are static because lambdas without
// captures can use them.
TEST(CoreErrors, OpeningSurvivesEveryRefusedAllocation) {
    static int allowed = 0;
    static int live = 0;
    const MemAllocCallback allocate = [](uint32_t size, uint32_t tag, const char* file, uint32_t line,
                                         const char* label) {
        // Counts down on refusals too, so a negative value afterwards means that something was
        // refused. A budget that is used up exactly ends at 0 and counts as success.
        if (allowed-- <= 0) return static_cast<void*>(nullptr);
        ++live;
        return DefaultAlignedAlloc(size, tag, file, line, label);
    };
    const MemFreeCallback release = [](void* block, uint32_t tag, const char* file, uint32_t line, const char* label) {
        --live;
        DefaultAlignedFree(block, tag, file, line, label);
    };
    H264_ENC_PARAMS params = SmallParams();
    params.mbaff = true;
    params.intra_refresh_period = 2;

    H264_ENCODER_INSTANCE* instance = nullptr;
    for (int budget = 0; !instance; ++budget) {
        // The failed attempt before this one must have released whatever it had obtained.
        ASSERT_EQ(live, 0);
        allowed = budget;
        const int result = H264EncOpen(allocate, release, params, instance, false);
        ASSERT_EQ(result, allowed < 0 ? kErrorUndefined : kSuccessful);
    }
    EXPECT_EQ(H264EncClose(instance), 0);
    EXPECT_EQ(live, 0);
}

TEST(QuantTables, StepsDoubleEverySixQpAndTheCoarsestKeepOnlyLowFrequencies) {
    const QuantTables tables(-3);
    // At QP 4 a step is one, and a flat block's DC is 4 (4x4) or 8 (8x8) times its orthonormal value.
    for (int octave = 0; octave < 8; ++octave) {
        // Six QP double the step and so halve the multiplier: 16384 at QP 4, 8192 at QP 10, 128 at
        // QP 46.
        EXPECT_EQ(tables.luma(4 + 6 * octave).intra4x4.mf[0], 65536 / 4 >> octave);
        EXPECT_EQ(tables.luma(4 + 6 * octave).inter8x8.mf[0], 65536 / 8 >> octave);
    }
    // Counts the nonzero multipliers; a coefficient whose multiplier is 0 always quantises to 0.
    const auto kept = [](const auto& factors) {
        return std::count_if(factors.mf.begin(), factors.mf.end(), std::identity());
    };
    EXPECT_EQ(kept(tables.luma(52).inter8x8), 9);
    EXPECT_EQ(kept(tables.chroma(53).intra4x4), 4);
    EXPECT_EQ(kept(tables.luma(54).inter4x4), 1);
    // With the offset of -3, QP 54 becomes 51, which H.264 maps to a chroma QP of 39.
    EXPECT_EQ(tables.chroma(54).intra4x4.mf[0], tables.luma(39).intra4x4.mf[0]);
}

}  // namespace
}  // namespace encoder::test
