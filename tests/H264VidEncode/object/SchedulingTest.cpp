/*
 * Checks which type each picture gets, the order in which pictures leave and the times they carry.
 * Synthetic scenes make cuts predictable, and an encoder with one element per picture lets its
 * results be read in display order as a string of types or in coding order as a list of one
 * description field. Fixed tables cover the rules one at a time, and random trials compare the
 * coding order with a simple model. The last test drives the adaptive choice of run lengths
 * directly, without an encoder.
 */
#include <gmock/gmock.h>

#include <random>
#include <string>

#include "H264VidEncode/src/object/GopState.h"
#include "tests/H264VidEncode/support/TestEncoder.h"

namespace encoder {
namespace {

using support::TestEncoder;

constexpr int kSize = 32;

// Within a scene pictures are equal. Scenes differ in brightness by far more than in texture, so that the look-ahead
// sees each change as a cut.
std::vector<uint8_t> ScenePicture(int scene) {
    // Seeding by scene makes repeated calls return the same picture. The seed starts at 1 because
    // this generator treats 0 like 1, which would give two scenes the same texture.
    std::minstd_rand random(scene + 1);
    std::vector<uint8_t> picture(kSize * kSize * 3 / 2);
    // Brightness starts at 30, 110 or 190 and texture adds at most 15, so nothing overflows.
    // Neighbouring scenes differ by at least 80, while scenes three apart are equally bright.
    for (uint8_t& sample : picture) sample = static_cast<uint8_t>(30 + scene % 3 * 80 + random() % 16);
    return picture;
}

// One described element per picture.
class DescribedEncoder : public TestEncoder {
public:
    explicit DescribedEncoder(const GopSettings& gop) : TestEncoder(kSize, kSize) {
        params().gop = gop;
        SetOutputFormat(OutputFormat::LengthPrefixed);
    }

    // In display order; K is an IDR picture.
    std::string Types() const {
        std::string types;
        for (const BufferElemPtr& picture : reconstructed) {
            const CH264VidEncDescImpl& description = *picture->GetAttachment();
            // The IDR flag takes precedence over the type. Otherwise the type serves as an index:
            // 1 is I, 2 is P and 3 is B.
            types += description.key_flags & kKeyIdr ? 'K' : "?IPB"[static_cast<int>(description.picture_type)];
        }
        return types;
    }

    template <typename Field>
    std::vector<Field> InCodingOrder(Field CH264VidEncDescImpl::*field) const {
        std::vector<Field> values;
        for (const BufferElemPtr& picture : coded) values.push_back(picture->GetAttachment()->*field);
        return values;
    }
};

TEST(Scheduling, TypesFollowThePeriodsTheCutsAndTheEndOfTheStream) {
    struct Case {
        GopSettings gop;
        std::string input;  // a scene for each picture; '!' asks for an IDR picture within scene 0
        std::string types;
    };
    const Case cases[] = {
        {{0, 0, 0}, "00000", "KPPPP"},
        {{0, 1, 2}, "000", "KKK"},
        {{0, 0, 2}, "000000", "KBBPBP"},
        {{0, 6, 2}, "00000000", "KBBPBPKP"},
        {{4, 8, 2}, "0000000000", "KBBPIBBPKP"},
        {{5, 0, 2}, "00000000000", "KBBPBIBBPBI"},
        {{0, INT32_MAX, 3}, "0000011", "KBBBPKP"},
        {{0, 0, 2}, "000001111", "KBBPPKBBP"},
        {{0, 0, 2}, "0001112", "KBPKBPK"},
        {{0, 4, 0}, "0012222", "KPKKPPP"},
        {{0, 0, 2, false, false}, "000001111", "KBBPBBPBP"},
        {{0, 0, 2, false, false}, "00!000", "KPKBBP"},
        {{0, 0, 3, true}, "00000", "KBPBP"},
        {{0, 0, 0, true}, "000", "KPP"},
    };
    for (const Case& c : cases) {
        DescribedEncoder encoder(c.gop);
        ASSERT_EQ(encoder.Start(), kSuccessful);
        for (const char scene : c.input) {
            CH264VidEncDescImpl description;
            description.key_flags = scene == '!' ? 4 : 0;
            ASSERT_EQ(encoder.Encode(ScenePicture(scene == '!' ? 0 : scene - '0'), &description), kSuccessful);
        }
        // Without Finish the encoder cannot know that no more pictures will come.
        EXPECT_FALSE(encoder.IsFinished());
        ASSERT_EQ(encoder.Finish(), kSuccessful);
        EXPECT_TRUE(encoder.IsFinished());
        EXPECT_EQ(encoder.Types(), c.types) << c.input;
    }
}

// Each anchor, then the B pictures before it.
std::vector<int> DecodableOrder(const std::string& types) {
    // For KBBP this gives 0, 3, 1, 2. B pictures without a later anchor are left out, so a stream
    // that ended on one would fail the comparison.
    std::vector<int> order;
    for (int anchor = 0, run_start = 0; anchor < std::ssize(types); ++anchor) {
        if (types[anchor] == 'B') continue;
        order.push_back(anchor);
        for (; run_start < anchor; ++run_start) order.push_back(run_start);
        ++run_start;
    }
    return order;
}

TEST(Scheduling, WithRandomCutsAndLengthsEveryPictureLeavesOnceInADecodableOrder) {
    std::minstd_rand random;
    const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
    for (int trial = 0; trial < 150; ++trial) {
        SCOPED_TRACE(trial);
        const int key_period = below(3) * below(7);
        // Arguments in braces are evaluated from left to right, so the draws keep their order. The
        // IDR period is 0, 1 or 2 times the key period.
        DescribedEncoder encoder({key_period, key_period * below(3), below(4), false, below(2) == 0});
        const bool both_passes = trial % 10 == 0;
        if (both_passes) encoder.SetMultipassMode(PassMode::BothPasses, nullptr);
        if (below(4) != 0) encoder.SetBitRate(200'000, 0, 0, 0, false);  // makes a cut wait for the next picture
        encoder.SetComplexityMode(0);
        ASSERT_EQ(encoder.Start(), kSuccessful);

        // May be 0, so empty streams are covered too. Two passes get longer clips, to exceed the
        // lead of 54 pictures that the first pass may take.
        const int length = below(both_passes ? 120 : 30);
        const int cut_odds = 1 + below(8);
        // In these trials pictures collect in the queue, and the encoder runs after about one in
        // twelve. Finish has to deal with the rest.
        const bool piles_up = below(3) == 0;
        for (int picture = 0, scene = 0; picture < length; ++picture) {
            // With cut_odds of 1 each picture starts a new scene.
            scene += below(cut_odds) == 0;
            encoder.Push(ScenePicture(scene));
            if (piles_up && below(12) != 0) continue;
            ASSERT_EQ(encoder.Run(piles_up ? below(4) : 1), kSuccessful);
            // The encoder may hold back two runs, and the lead of a first pass.
            if (!piles_up) {
                // With at most three B pictures a run and its anchor are four pictures, hence 8.
                // After picture 20 a single pass must have coded at least 12.
                ASSERT_GE(encoder.pictures_coded, picture - 8 - (both_passes ? 54 : 0));
            }
        }
        ASSERT_EQ(encoder.Finish(), kSuccessful);

        const std::string types = encoder.Types();
        ASSERT_EQ(std::ssize(types), length);
        EXPECT_EQ(encoder.pictures_coded, length);
        // An IDR picture clears the references, so a B picture right before it could not predict
        // across it.
        EXPECT_THAT(types, testing::Not(testing::HasSubstr("BK")));
        EXPECT_EQ(encoder.InCodingOrder(&CH264VidEncDescImpl::picture_number), DecodableOrder(types)) << types;
        for (int picture = 0; picture < length; ++picture)
            EXPECT_EQ(encoder.reconstructed[picture]->GetAttachment()->picture_number, picture);
    }
}

TEST(Scheduling, DecodeTimesRunOnePictureAheadOfThePresentationTimes) {
    DescribedEncoder encoder({0, 0, 2});
    ASSERT_EQ(encoder.Start(), kSuccessful);
    // The second picture has no time and gets 9000 + 3600 = 12600. The third asks for 12600, which
    // is now taken, and moves on to 16200. Decode times are these presentation times in display
    // order, one place later, with 9000 - 3600 = 5400 in front, so no picture here is decoded
    // after it is shown.
    for (const int64_t time : {int64_t{9000}, kNoTimeStamp, int64_t{12600}, int64_t{18000}}) {
        CH264VidEncDescImpl description;
        description.presentation_time = time;
        ASSERT_EQ(encoder.Encode(ScenePicture(0), &description), kSuccessful);
    }
    ASSERT_EQ(encoder.Finish(), kSuccessful);
    EXPECT_THAT(encoder.InCodingOrder(&CH264VidEncDescImpl::presentation_time),
                testing::ElementsAre(9000, 18000, 12600, 16200));
    EXPECT_THAT(encoder.InCodingOrder(&CH264VidEncDescImpl::decode_time),
                testing::ElementsAre(5400, 9000, 12600, 16200));
}

TEST(Scheduling, BadInputIsRefusedAndLosesNothingElse) {
    DescribedEncoder encoder({});
    ASSERT_EQ(encoder.Start(), kSuccessful);
    CH264VidEncDescImpl description;
    description.presentation_time = 9000;
    // Maps of the wrong size do not cause an error: the picture is still coded.
    description.macroblock_bytes = {1};  // too short to be a map
    description.macroblock_words = {1};
    EXPECT_EQ(encoder.Encode(ScenePicture(0), &description), kSuccessful);
    // Only luma, so the picture is too small.
    EXPECT_EQ(encoder.Encode(std::vector<uint8_t>(kSize * kSize)), kErrorInvalidInputBufferSize);
    EXPECT_EQ(encoder.Encode(ScenePicture(0)), kSuccessful);
    // The time 9000 was already given to the first picture. Types then shows that just the two
    // accepted pictures were coded, and they came out without a Finish.
    EXPECT_EQ(encoder.Encode(ScenePicture(0), &description), kErrorTimestampValue);
    EXPECT_EQ(encoder.Types(), "KP");
}

TEST(GopState, AdaptiveRunsGrowWhileBPicturesPayOff) {
    // Outlives the loop because each round adjusts the run length that the last one left.
    CH264VidEncGopState gop({0, 0, 3, true});
    std::vector<int> run_lengths;
    // The P pictures of a round average 115. A B cost of 70 lengthens the run by one and 90
    // shortens it by one, within 1 and the maximum of 3, so the lengths rise from 1 to 3, stay
    // there, and fall back to 1.
    for (const int b_cost : {70, 70, 70, 90, 90, 90}) {
        for (const auto& [type, cost] :
             {std::pair{PictureType::P, 100}, {PictureType::B, b_cost}, {PictureType::P, 130}}) {
            LOWRES_RESULT result;
            result.gop.type = type;
            result.frame.picture_cost = cost;
            gop.AccumulateAdaptive(result);
        }
        gop.UpdateAdaptiveBFrames();
        run_lengths.push_back(gop.GetBFrames());
    }
    EXPECT_THAT(run_lengths, testing::ElementsAre(2, 3, 3, 2, 1, 1));
}

}  // namespace
}  // namespace encoder
