// When pictures come out of a stream.

#include <gmock/gmock.h>

#include <sstream>

#include "tests/Decoder/LiveDecoder.h"

namespace script {
namespace {

using testing::ElementsAre;

// Each frame's value is its place in display order.
std::vector<Slice> Coded(const Slice& frame, bool asFields) {
    // Macroblocks 0 to 2 and 3 to 7: two slices that together cover the eight macroblocks of a
    // frame.
    if (!asFields) return {frame.Part(0, 3), frame.Part(3, 5)};
    // The second field of an IDR picture is not itself IDR, so idrPicId is cleared, and its order
    // count is one above that of the top field.
    return {frame.Top(), frame.Bottom().With(&Slice::idrPicId, {}).With(&Slice::poc, frame.poc + 1)};
}

// Decoding order is 1 4 2 3 5 6 7 by value. The IDR picture 6 ends the period of 1 to 5 while 4
// and 5 still wait, yet its sample yields 4 alone and 5 comes with the next sample.
TEST(Output, ASampleYieldsAtMostOnePictureAndTheFlushTheRest) {
    const std::vector<Slice> frames = {Idr(1),       Ref(1, 6, 4), Ref(2, 2, 2).NonRef(), Ref(2, 4, 3).NonRef(),
                                       Ref(2, 8, 5), Idr(6, 1),    Ref(1, 2, 7)};
    for (bool threading : {false, true})
        for (unsigned fieldFrames : {0b0000000, 0b1111111, 0b0101101}) {
            LiveDecoder decoder({.refFrames = 2, .interlaced = true, .vui = MaxDecFrameBuffering(3)}, {},
                                {.threading = threading});
            std::vector<std::string> out;
            // Bit i of fieldFrames codes frame i as two fields: 0b0101101 does so for frames 0, 2,
            // 3 and 5. Both fields go into one Decode call, as do both slices of a frame.
            for (size_t i = 0; i < frames.size(); ++i)
                out.push_back(decoder.Decode(Coded(frames[i], (fieldFrames >> i) & 1)));
            out.push_back(decoder.Flush());
            // A second flush finds nothing left and must not repeat pictures.
            out.push_back(decoder.Flush());
            EXPECT_THAT(out, ElementsAre("", "", "1", "2", "3", "4", "5", "6 7", ""))
                << threading << ' ' << fieldFrames;
        }
}

// Value 2 is decoded after 3 and 4, which fill both places. It is no reference and has the lowest
// count, 2 against 4 and 6, so it can come out without a free place.
TEST(Output, AStreamMayReorderByItsWholeBuffer) {
    const Sps sps{.refFrames = 2, .vui = MaxDecFrameBuffering(2, 2)};
    const Bytes stream = Stream(sps, {}, {Idr(1), Ref(1, 4, 3), Ref(2, 6, 4), Ref(3, 2, 2).NonRef()});
    EXPECT_EQ(Describe(support::DecodeStream(stream)), "1 2 3 4");
}

// Level 4.2 holds 34816 macroblocks of frames in the High profile and 32768 in the others: 16 or 15 of these. The
// first frame comes out with the last that fits.
TEST(Output, TheLevelSetsHowManyFramesWait) {
    // A frame has 64 * 34 = 2176 macroblocks, so 32768 / 2176 gives 15 frames and 34816 / 2176
    // gives 16. The expected numbers of decoded pictures are one above these.
    for (const auto& [profile, waiting] : {std::pair{77, 16}, std::pair{100, 17}}) {
        LiveDecoder decoder({.profile = profile, .level = 42, .refFrames = 1, .widthInMbs = 64, .heightInMbs = 34}, {});
        int decoded = 1;
        std::string out = decoder.Decode({Idr(0)});
        // The increment follows the decoding, so decoded counts the IDR picture and the one that
        // brought the first output. The bound of 20 ends the loop if nothing comes out.
        for (; out.empty() && decoded < 20; ++decoded) out = decoder.Decode({Ref(decoded % 16, 2 * decoded, decoded)});
        EXPECT_EQ(out, "0") << profile;
        EXPECT_EQ(decoded, waiting) << profile;
    }
}

// A drained decoder holds no references: a P picture after the flush predicts from store 0, not from the last frame.
TEST(Output, TheFlushRetiresAllReferences) {
    LiveDecoder decoder({}, {});
    decoder.Decode({Idr(10)});
    decoder.Decode({Ref(1, 2, 20)});
    EXPECT_EQ(decoder.Flush(), "10 20");
    // A skipped macroblock copies its reference: 20 here would mean that the last frame outlived
    // the flush.
    decoder.Decode({Predicted(P, 2, 4, {Skip()})});
    EXPECT_EQ(decoder.Flush(), "10");
}

// Lone top fields, whole frames and field pairs take turns, by i % 3 of 1, 2 and 0. A lone field
// is known to lack its partner once the next picture begins, so one sample may settle two frames.
TEST(Output, LoneFieldsDoNotPileUp) {
    for (bool threading : {false, true}) {
        LiveDecoder decoder({.refFrames = 1, .interlaced = true, .vui = MaxDecFrameBuffering(1)}, {},
                            {.threading = threading});
        decoder.Decode({Idr(0)});
        for (int i = 1; i < 100; ++i) {
            const Slice frame = Ref(i % 16, 2 * i, i);
            const std::string out =
                decoder.Decode(i % 3 == 0 ? Coded(frame, true) : std::vector{i % 3 == 1 ? frame.Top() : frame});
            // Describe puts a space between pictures, so text without one holds at most one
            // picture.
            ASSERT_THAT(out, testing::Not(testing::HasSubstr(" "))) << i;
        }
        EXPECT_EQ(decoder.Flush(), threading ? "99" : "98 99");
    }
}

TEST(Output, UnpairedFieldsAreFramesOfTheirOwn) {
    // The inverted mask switches off this one bit, and the two fields of a single picture then
    // come out as two frames, the absent field grey (128).
    constexpr uint32_t kPairFields = 8;
    const Sps sps{.interlaced = true};
    const Bytes stream = Stream(sps, {}, Coded(Idr(10), true));
    EXPECT_EQ(Describe(support::DecodeStream(stream, {}, ~kPairFields)), "10/128 128/10");
}

TEST(Output, DamagedPicturesNeverCostASoundOne) {
    for (bool threading : {false, true}) {
        LiveDecoder decoder({.refFrames = 1, .vui = MaxDecFrameBuffering(1)}, {}, {.threading = threading});
        std::string out = decoder.Decode({Idr(0)});
        std::string sound = "0";
        for (int i = 1; i < 100; ++i) {
            const Slice frame = Ref(i % 16, 2 * i, i);
            // Odd pictures bring just macroblocks 0 to 2 of eight; even ones are complete.
            out += ' ' + decoder.Decode({i % 2 == 1 ? frame.Part(0, 3) : frame});
            if (i % 2 == 0) sound += ' ' + std::to_string(i);
        }
        std::istringstream pictures(out + ' ' + decoder.Flush());
        std::string whole;
        // A picture of more than one value has a comma in its description, which sorts out the
        // damaged ones. What is left must be 0 and the even numbers up to 98, in order.
        for (std::string picture; pictures >> picture;)
            if (picture.find(',') == std::string::npos) whole += (whole.empty() ? "" : " ") + picture;
        EXPECT_EQ(whole, sound);
    }
}

TEST(Output, AFullBufferRefusesPicturesUntilReferencesAreRetired) {
    // Being a marking command, it replaces the sliding window, so frame after frame stays a
    // reference although refFrames is 1.
    constexpr int kUnknownOperation = 7;  // Keeps the window from sliding.
    LiveDecoder decoder({.log2MaxFrameNum = 8, .refFrames = 1, .vui = MaxDecFrameBuffering(1)}, {});
    decoder.Decode({Idr(0)});
    for (int i = 1; i < 17; ++i)
        ASSERT_EQ(decoder.Decode({Ref(i, 2 * i, i).Mmco({kUnknownOperation})}), std::to_string(i - 1));
    // Frames 0 to 16 are now 17 references. The next picture still brings out 16, which was
    // waiting, but is itself refused.
    EXPECT_EQ(decoder.Decode({Ref(17, 34, 17)}), "16 error-70");
    // The IDR picture retires all references, and decoding goes on.
    EXPECT_EQ(decoder.Decode({Idr(50)}), "");
    EXPECT_EQ(decoder.Flush(), "50");
}

}  // namespace
}  // namespace script
