// Workers, frame mode and native mode all give the pictures of plain stream decoding.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "Decoder/native/H264Recon.h"
#include "Decoder/native/NativePictureBlock.h"
#include "tests/Decoder/LiveDecoder.h"
#include "tests/support/ConformanceSuite.h"
#include "tests/support/FrameModeDecoder.h"
#include "tests/support/NativeDecoder.h"

namespace script {
namespace {

using namespace decoder;
using support::DecodedFrame;
using support::DecodedStream;
using support::DecodeStream;
using support::FrameModeDecoder;
using support::KeptPicture;

// An error or an empty result fails even if the expected stream has the same, so two decoders that
// both give nothing do not pass as equal.
testing::AssertionResult SamePictures(const DecodedStream& actual, const DecodedStream& expected) {
    if (!actual.errors.empty()) return testing::AssertionFailure() << "error " << actual.errors.front();
    if (actual.frames.empty()) return testing::AssertionFailure() << "no frames";
    if (actual.frames == expected.frames) return testing::AssertionSuccess();
    // With both ends given, the lengths may differ: if 14 frames agree and the fifteenth is
    // missing, the number is 14.
    const auto differing =
        std::mismatch(actual.frames.begin(), actual.frames.end(), expected.frames.begin(), expected.frames.end());
    return testing::AssertionFailure() << "frames differ from number " << differing.first - actual.frames.begin();
}

TEST(Workers, DecodeAsTheCallerWouldWhateverTheOrderOfSlices) {
    for (BusyClip::Coding coding : kAllCodings) {
        BusyClip clip(coding, 15);
        const DecodedStream expected = DecodeStream(clip.Whole());
        ASSERT_EQ(expected.frames.size(), 15U);
        EXPECT_TRUE(SamePictures(DecodeStream(clip.Whole(), {.threading = true}), expected)) << coding;

        for (std::vector<Slice>& slices : clip.frames)
            std::stable_sort(slices.begin(), slices.end(), [](const Slice& a, const Slice& b) {
                // The negated firstMb puts the last slice of each structure first, while the
                // structures themselves keep their order.
                return std::pair(a.structure, -a.firstMb) < std::pair(b.structure, -b.firstMb);
            });
        for (bool threading : {false, true})
            EXPECT_TRUE(SamePictures(DecodeStream(clip.Whole(), {.threading = threading}), expected)) << coding;
    }
}

TEST(Workers, AFailureIsReportedOnceAndCostsNoOtherUnit) {
    LiveDecoder decoder({}, {}, {.threading = true});
    Bytes cut = Write({}, {}, {Idr(10)});
    cut.resize(cut.size() - 100);
    // A worker that fails before the call that gave it the slice returns has that call report it; otherwise the next
    // unit's call does, once the worker is done.
    std::string said = decoder.Feed(cut);
    H264DecodeCheckTasks(*decoder.get());
    said += " " + decoder.Decode({Idr(20, 1)});
    said += " " + decoder.Flush();
    // The report may stand in the text of any of the three calls, so it is cut out wherever it is.
    // Only one is removed: a second would stay among the words and fail the comparison below.
    const size_t failure = said.find("error-13");
    ASSERT_NE(failure, std::string::npos) << said;
    said.erase(failure, std::string("error-13").size());
    std::istringstream words(said);
    std::string pictures;
    // Splitting into words drops the spaces that the removed report and the empty results left
    // behind.
    for (std::string word; words >> word;) pictures += (pictures.empty() ? "" : " ") + word;
    // The cut picture still comes out, with 128 where its macroblocks are lost, and the next one
    // is whole.
    EXPECT_EQ(pictures, "10|10,10,10,128 20");
    EXPECT_TRUE(H264DecodeCheckTasks(*decoder.get()));
}

TEST(Workers, ADecoderCanBeDestroyedInTheMiddleOfAPicture) {
    const BusyClip clip(BusyClip::kFrames);
    for (size_t frames = 1; frames <= clip.frames.size(); ++frames) {
        // Goes out of scope without a flush, so workers may still be busy with the last picture.
        LiveDecoder decoder(clip.sps, clip.pps, {.threading = true});
        for (size_t frame = 0; frame < frames; ++frame) EXPECT_EQ(decoder.Decode(clip.frames[frame]), "");
    }
}

// Decodes frame `index` of a BusyClip as a host does, from the pictures it has kept.
KeptPicture DecodeInFrameMode(FrameModeDecoder& decoder, const BusyClip& clip, const std::vector<KeptPicture>& kept,
                              int index) {
    // Odd pictures form a chain, 0, 1, 3, 5 and so on, each predicted from the one before it. Even
    // ones lie between two of these: 4 takes 1 and 3. The clamp serves the start, where 1 and 2
    // would ask for -1 and get 0. The pointer goes into kept, so it holds only until kept grows.
    const auto reference = [&](int at) { return &kept[std::max(at, 0)]; };
    if (index == 0) return decoder.Decode(clip.Sample(0));
    if (index % 2 == 1) return decoder.Decode(clip.Sample(index), reference(index - 2));
    return decoder.Decode(clip.Sample(index), reference(index - 3), reference(index - 1));
}

std::vector<KeptPicture> DecodeAllInFrameMode(FrameModeDecoder& decoder, const BusyClip& clip) {
    std::vector<KeptPicture> kept;
    // The picture is finished before push_back can move the vector that its references point into.
    for (int index = 0; index < std::ssize(clip.frames); ++index)
        kept.push_back(DecodeInFrameMode(decoder, clip, kept, index));
    return kept;
}

TEST(FrameMode, EachSampleYieldsItsOwnPictureAsTheStreamHasIt) {
    constexpr int kMoreFramesThanStores = 41;
    // One decoder takes all the clips in turn, so each first sample also has to restart it after
    // another coding.
    FrameModeDecoder decoder;
    for (BusyClip::Coding coding : kAllCodings) {
        const BusyClip clip(coding, kMoreFramesThanStores);
        const std::vector<DecodedFrame> inDisplayOrder = DecodeStream(clip.Whole()).frames;
        const std::vector<KeptPicture> kept = DecodeAllInFrameMode(decoder, clip);
        for (size_t index = 0; index < kept.size(); ++index) {
            const std::vector<Slice>& slices = clip.frames[index];
            // Samples come in decoding order but the stream's frames in display order. The picture
            // order count rises by 2 per frame, so a count of 6 is frame 3.
            EXPECT_TRUE(SamePictures(kept[index].output, {{inDisplayOrder.at(slices[0].poc / 2)}, {}}))
                << coding << ' ' << index;
            // The first slice's type stands for the first field and the last slice's for the
            // second.
            const std::array types = {static_cast<PictureCode>(slices.front().type),
                                      static_cast<PictureCode>(slices.back().type)};
            EXPECT_EQ(kept[index].Frame()->picture_type, types);
        }
    }
}

TEST(FrameMode, PredictsFromTheCallersPicturesAndFallsBackOnItsOwn) {
    const Sps sps{.interlaced = true};
    // The caller's pictures come from another decoder, with values that the decoder under test
    // never decoded itself: 70 and 71 in the past fields, 80 and 81 in the future ones.
    FrameModeDecoder other;
    const KeptPicture past = other.Decode(Stream(sps, {}, {Idr(70).Top(), Ref(0, 1, 71).Bottom()}));
    const KeptPicture future = other.Decode(Write(sps, {}, {Ref(1, 2, 80).Top(), Ref(1, 3, 81).Bottom()}));
    const auto fields = [](const Slice& slice) { return std::vector{slice.Top(), slice.Bottom()}; };
    // A nonzero nalRefIdc makes the top field a reference, so that the bottom field can predict
    // from it.
    const auto referenceB = [&](int list) { return fields(ShowList(B, list, 3, 5).With(&Slice::nalRefIdc, 1)); };
    // The three references of the list, then the first again: a list longer than the references is refused.
    const Slice showP = Predicted(P, 3, 10, {Inter(0), Inter(1), Inter(2), Inter(0)}, 3);
    // A text lists what the four columns show, top field before the slash and bottom field after
    // it. In the first case index 0 names frame 30, for which the caller's 70/71 stands in, while
    // 20 and 10 are the decoder's own; without a past picture the 30 shows.
    const struct {
        std::vector<Slice> slices;
        const KeptPicture* past;
        const char* expected;
    } kCases[] = {
        // Index 1 names frame 20, which is not the caller's picture: it predicts from the decoder's own.
        {{showP}, &past, "70,20,10,70/71,20,10,71"},
        {{showP}, nullptr, "30,20,10,30"},
        {{ShowList(P, 0, 3, 10)}, &past, "error-77"},
        // The caller's pictures stand for the first entries of their lists, frames 20 and 30, wherever the lists name
        // them, in the parity that they name.
        {fields(ShowList(B, 1, 3, 5)), &past, "80,81,70,71/81,80,71,70"},
        // A reference B field's second field predicts from its first, which shows in each column what it predicted
        // from there.
        {referenceB(0), &past, "70,71,10,10/71,71,10,70"},
        {referenceB(1), &past, "80,81,70,71/81,80,71,71"},
    };
    for (const auto& test : kCases) {
        // A new decoder for each case, since a case may leave a reference picture behind. Its own
        // frames are 10, 20 and 30.
        FrameModeDecoder decoder;
        decoder.Decode(Stream(sps, {}, {Idr(10), Ref(1, 4, 20), Ref(2, 8, 30)}));
        EXPECT_EQ(Describe(decoder.Decode(Write(sps, {}, test.slices), test.past, &future).output), test.expected);
    }
}

TEST(FrameMode, AnIncompletePictureDoesNotDelayTheNext) {
    FrameModeDecoder decoder;
    // Three macroblocks do not fill the picture, so nothing comes out. Each later call must then
    // give its own value, not that of the call before.
    EXPECT_EQ(Describe(decoder.Decode(Stream({}, {}, {Idr(10).Part(0, 3)})).output), "");
    for (int value : {20, 30})
        EXPECT_EQ(Describe(decoder.Decode(Write({}, {}, {Idr(value)})).output), std::to_string(value));
}

TEST(FrameMode, ARestoredStateLetsDecodingGoBack) {
    const BusyClip clip(BusyClip::kFields, 41);
    FrameModeDecoder decoder;
    const std::vector<KeptPicture> kept = DecodeAllInFrameMode(decoder, clip);
    for (int index : {5, 6, 39, 3}) {
        // Goes back to the state after the latest picture that this one needs: 3 for picture 5,
        // and 5 for picture 6. The even picture that an odd one passes over is no reference for
        // it. The step from 39 to 3 returns to long before.
        ASSERT_TRUE(decoder.Restore(kept[index % 2 == 1 ? index - 2 : index - 1]));
        EXPECT_TRUE(SamePictures(DecodeInFrameMode(decoder, clip, kept, index).output, kept[index].output)) << index;
    }

    KeptPicture scribbled = kept[1];
    // One changed bit in the saved state is enough to have it refused.
    scribbled.state[60] ^= 1;
    EXPECT_FALSE(decoder.Restore(scribbled));
    decoder.Decode(clip.Sample(0));
    EXPECT_FALSE(decoder.Restore(kept[1])) << "saved before the restart";
}

TEST(NativeMode, BlocksReconstructToTheSamePictures) {
    std::vector<Bytes> streams;
    for (BusyClip::Coding coding : kAllCodings) streams.push_back(BusyClip(coding).Whole());
    for (const support::ConformanceStream& stream : support::ReadManifest(support::ConformanceDirectory()))
        if (stream.Name() == "cabac-frame-03" || stream.Name() == "cavlc-mbaff-01") streams.push_back(stream.Read());

    // A failure names its stream by position: the codings come first, in their order, then the
    // conformance streams.
    for (const Bytes& stream : streams) {
        const DecodedStream expected = DecodeStream(stream);
        for (bool threading : {false, true})
            EXPECT_TRUE(SamePictures(support::DecodeThroughNativeBlocks(stream, {.threading = threading}), expected))
                << "stream " << &stream - streams.data() << ", workers " << threading;
    }
}

TEST(NativeMode, ASkippedMacroblockTakesNoResidualFromItsRecord) {
    int skips = 0;
    // Alters the records before they are reconstructed: each skipped macroblock claims levels in
    // all its luma and chroma blocks. Since the pictures must not change, the reconstruction has
    // to go by the macroblock's kind.
    const auto claimLevels = [&](NATIVE_PICTURE_BLOCK& block) {
        DECODER_MB_STRUCTURE* records = block.Records();
        for (uint32_t i = 0; i < block.geometry.PicSizeInMbs; ++i) {
            DECODER_MB_STRUCTURE& record = records[i];
            if (record.slice_num < 0 || (record.mb_kind & (kMbPSkip | kMbBSkip)) == 0) continue;
            ++skips;
            // 0x2F is 15 for the four luma quarters plus 2 * 16 for chroma with its AC levels.
            record.coded_block_pattern = 0x2F;
            record.coeff_mask = 0xFFFF | 0xFF << kFirstChromaAcBlock;
            record.transform_size_8x8_flag = 1;
            for (auto& levels : record.coeffs) std::ranges::fill(levels, int16_t{40});
        }
    };
    for (BusyClip::Coding coding : {BusyClip::kFrames, BusyClip::kFields}) {
        const Bytes stream = BusyClip(coding).Whole();
        skips = 0;
        EXPECT_TRUE(SamePictures(support::DecodeThroughNativeBlocks(stream, {}, claimLevels),
                                 support::DecodeThroughNativeBlocks(stream)))
            << "coding " << coding;
        // Without a skipped macroblock the comparison would prove nothing.
        EXPECT_GT(skips, 0) << "coding " << coding;
    }
}

TEST(NativeMode, AStrengthOfFourThatDoesNotFillItsEdgeCountsAsThree) {
    const auto leftEdges = [](std::array<uint8_t, 4> quarters) {
        // Captures by value, because the hook runs after leftEdges has returned and its parameter
        // is gone.
        return [=](NATIVE_PICTURE_BLOCK& block) {
            DECODER_MB_STRUCTURE* records = block.Records();
            for (uint32_t i = 0; i < block.geometry.PicSizeInMbs; ++i)
                std::ranges::copy(quarters, records[i].bs_vertical);
        };
    };
    const Bytes stream = BusyClip(BusyClip::kFrames).Whole();
    const DecodedStream three = support::DecodeThroughNativeBlocks(stream, {}, leftEdges({3, 3, 3, 3}));
    EXPECT_TRUE(SamePictures(support::DecodeThroughNativeBlocks(stream, {}, leftEdges({4, 3, 3, 3})), three));
    // Shows that a full edge of fours does filter differently, so the equality above is not merely
    // a strength without effect.
    EXPECT_FALSE(SamePictures(support::DecodeThroughNativeBlocks(stream, {}, leftEdges({4, 4, 4, 4})), three));
}

TEST(NativeMode, ARecordCanLeaveOutItsMacroblockEdges) {
    const auto everyRecord = [](auto change) {
        return [=](NATIVE_PICTURE_BLOCK& block) {
            DECODER_MB_STRUCTURE* records = block.Records();
            for (uint32_t i = 0; i < block.geometry.PicSizeInMbs; ++i) change(records[i]);
        };
    };
    // Two ways to leave out the left and top edges: clear the flags and keep the strengths, or
    // keep the flags and clear the strengths. Both must give the same pictures.
    const auto noEdgeFlags =
        everyRecord([](DECODER_MB_STRUCTURE& record) { record.left_available = record.top_available = 0; });
    const auto noEdgeStrengths = everyRecord([](DECODER_MB_STRUCTURE& record) {
        // The first four strengths of each direction belong to the macroblock's own edge; those of
        // the inner edges stay.
        std::fill_n(record.bs_vertical, 4, 0);
        std::fill_n(record.bs_horizontal, 4, 0);
    });
    const Bytes stream = BusyClip(BusyClip::kFrames).Whole();
    const DecodedStream withoutEdges = support::DecodeThroughNativeBlocks(stream, {}, noEdgeStrengths);
    EXPECT_TRUE(SamePictures(support::DecodeThroughNativeBlocks(stream, {}, noEdgeFlags), withoutEdges));
    EXPECT_FALSE(SamePictures(support::DecodeThroughNativeBlocks(stream), withoutEdges));
}

TEST(NativeMode, RefusesWhatDoesNotFit) {
    std::vector<Slice> slices;
    // The loop includes its bound, so there is one slice more than the limit, each of a single
    // macroblock.
    for (int mb = 0; mb <= kMaxNativeSlices; ++mb) slices.push_back(Idr(10).Part(mb, 1));
    const Bytes tooManySlices = Stream({.widthInMbs = 1, .heightInMbs = kMaxNativeSlices + 1}, {}, slices);
    EXPECT_EQ(support::DecodeThroughNativeBlocks(tooManySlices).errors, std::vector{kErrorMaxBufferSize});

    // Native mode without a block to fill refuses the slice.
    LiveDecoder withoutBlocks({}, {}, {.native = true});
    EXPECT_EQ(withoutBlocks.Decode({Idr(10)}), "error-67");

    H264_OUTPUT_PICTURE_INFO info;
    SLICE_RECON_STRUCTURE* recon = nullptr;
    // The sizes are judged before the null pointers matter. Chroma of 16 by 16 beside luma of 32
    // by 32 is 4:2:0, which 32 by 16 is not.
    EXPECT_EQ(AllocSliceRecon(nullptr, nullptr, info, recon, {30, 4, 32, 32, 16, 16}), kErrorMaxBufferSize);
    EXPECT_EQ(AllocSliceRecon(nullptr, nullptr, info, recon, {1, 1, 32, 32, 32, 16}), kErrorInvalidChromaFormat);
}

TEST(DecodeFlags, SwitchOffDeblockingAndInterpolation) {
    constexpr uint32_t kDeblocking = 3, kBiPredictiveLevel = 7 << 7;
    BusyClip clip(BusyClip::kFrames, 3);  // I, B, P in display order.
    const DecodedStream exact = DecodeStream(clip.Whole());
    // Clears bit 1 alone and so keeps deblocking for reference pictures; the next line clears both
    // bits.
    const DecodedStream referencesOnly = DecodeStream(clip.Whole(), {}, ~kDeblocking | 1);
    const DecodedStream none = DecodeStream(clip.Whole(), {}, ~kDeblocking);
    const DecodedStream thinned = DecodeStream(clip.Whole(), {}, ~kBiPredictiveLevel);
    // Only the B picture, second in display order, may change: the P picture has no bi-prediction
    // to thin out.
    EXPECT_TRUE(thinned.frames[1] != exact.frames[1] && thinned.frames[2] == exact.frames[2]);

    // Here the index is in decoding order, so 2 is the B picture and 1 the P picture. The changes
    // add up: first only B is coded without deblocking, as in referencesOnly, then P as well, as
    // in none.
    for (const auto& [frame, expected] : {std::pair(2, &referencesOnly), std::pair(1, &none)}) {
        // A deblockingIdc of 1 switches the filter off in the stream itself, so decoding with all
        // flags must match what the flags did.
        for (Slice& slice : clip.frames[frame]) slice.deblockingIdc = 1;
        EXPECT_TRUE(SamePictures(DecodeStream(clip.Whole()), *expected));
        EXPECT_FALSE(SamePictures(*expected, exact));
    }
}

}  // namespace
}  // namespace script
