// The bit rate of real streams.
#include <gmock/gmock.h>

#include <map>
#include <random>
#include <string>

#include "host/Clip.h"
#include "tests/H264VidEncode/support/TestEncoder.h"

namespace encoder {
namespace {

using support::FormatClass;
using support::TestEncoder;

constexpr int kWidth = 96, kHeight = 64;
// At 25 pictures a second this leaves 3200 bits, or 400 bytes, for an average picture.
constexpr int kRate = 80'000;
constexpr int kFps = 25;

std::vector<uint8_t> ClipPicture(int number) {
    static const host::Clip clip(kWidth, kHeight);
    return clip.Planar420(number);
}

class RateEncoder : public TestEncoder {
public:
    explicit RateEncoder(FormatClass format) : TestEncoder(kWidth, kHeight) {
        UsePluginSettings(format, kRate, 15);
        // Only sizes matter to these tests. One that compares samples has to use TestEncoder
        // directly.
        keeps_reconstruction = false;
        // Puts all units of a picture into one element, which lets Bits and Load use an index into
        // coded as a picture number.
        SetOutputFormat(OutputFormat::LengthPrefixed);
    }

    int EncodeSeconds(int seconds) { return EncodeClip(seconds * kFps, ClipPicture); }

    // Of a picture's units, without their lengths.
    int64_t Bits(size_t picture) const {
        int64_t bytes = 0;
        for (std::span<const uint8_t> data = coded.at(picture)->GetData(); !data.empty();) {
            // Lengths are four bytes, highest first. The top byte is left out, which holds for
            // units below 16 MiB: 00 00 01 2C is 300, and the next unit starts 304 bytes on.
            const size_t length = data[1] << 16 | data[2] << 8 | data[3];
            bytes += static_cast<int64_t>(length);
            data = data.subspan(4 + length);
        }
        return 8 * bytes;
    }

    // The bit rate between two instants, as a multiple of kRate.
    double Load(int from_second, int to_second) const {
        int64_t bits = 0;
        // Counts pictures in coding order. 800,000 bits over ten seconds give 1.0.
        for (int picture = from_second * kFps; picture < to_second * kFps; ++picture) bits += Bits(picture);
        return static_cast<double>(bits) / kRate / (to_second - from_second);
    }

    // Plays the stream through a buffer that starts full, and returns the least that it held.
    int64_t LowestOccupancy() const {
        const ENC_RATE_RECORD rate = GetBitRate();
        int64_t occupancy = rate.vbv_size, lowest = occupancy;
        for (size_t picture = 0; picture < coded.size(); ++picture) {
            // A picture leaves the buffer all at once and the refill follows, so the low point is
            // right after the removal. A negative result means that a picture was larger than what
            // had arrived.
            occupancy -= Bits(picture);
            lowest = std::min(lowest, occupancy);
            // What arrives at a full buffer is lost rather than saved up for later pictures.
            occupancy = std::min<int64_t>(occupancy + rate.peak_bit_rate / kFps, rate.vbv_size);
        }
        return lowest;
    }
};

// Keeps the records of a first pass in memory for a second one, and logs each opening and closing
// as a letter, so that a test can check the order of the calls.
class MemoryStore final : public CH264VidEncodeMultipassDataIf {
public:
    int Open(MultipassAccess access) override { return Log(access == MultipassAccess::Read ? 'r' : 'w'); }
    int Close() override { return Log('c'); }

    int Write(int number, std::span<const uint8_t> record) override {
        records[number].assign(record.begin(), record.end());
        return kSuccessful;
    }

    int Read(int number, int32_t& size, uint8_t* buffer) override {
        // A number that was not written reads as size -1, which sets it apart from an empty record
        // of size 0. Neither touches the buffer.
        size = records.contains(number) ? static_cast<int32_t>(records[number].size()) : -1;
        if (size > 0) std::ranges::copy(records[number], buffer);
        return kSuccessful;
    }

    std::map<int, std::vector<uint8_t>> records;
    std::string calls;

private:
    int Log(char call) {
        calls += call;
        return kSuccessful;
    }
};

class BitRateOfFormat : public testing::TestWithParam<FormatClass> {};

// The controller spends its initial buffer, so a short clip comes out above the target.
TEST_P(BitRateOfFormat, SettlesOnTheTargetAndStaysInsideTheBuffer) {
    RateEncoder encoder(GetParam());
    ASSERT_EQ(encoder.EncodeSeconds(30), kSuccessful);
    EXPECT_GE(encoder.LowestOccupancy(), 0);
    // Allows 0.90 to 1.20 for the first ten seconds, and 0.93 to 1.07 once the early excess is
    // spread over all thirty.
    EXPECT_NEAR(encoder.Load(0, 10), 1.05, 0.15);
    EXPECT_NEAR(encoder.Load(0, 30), 1.0, 0.07);
}

INSTANTIATE_TEST_SUITE_P(Plugin, BitRateOfFormat,
                         testing::Values(FormatClass::Baseline, FormatClass::LowRate, FormatClass::BPictures));

// Such a clip ends while its first picture still waits for the second to be scheduled.
TEST(BitRate, AClipOfAFewPicturesStartsAboutAsWellAsALongOne) {
    for (const FormatClass format : {FormatClass::Baseline, FormatClass::BPictures}) {
        const auto first_psnr = [&](int length) {
            // Not a RateEncoder, because the PSNR needs the reconstruction.
            TestEncoder encoder(kWidth, kHeight);
            encoder.UsePluginSettings(format, 4 * kRate, 15);
            EXPECT_EQ(encoder.EncodeClip(length, ClipPicture), kSuccessful);
            return host::Psnr(encoder.Reconstruction(0), ClipPicture(0));
        };
        const double usual = first_psnr(8);
        // A short clip may lose less than 6 dB on its first picture against a clip of eight.
        for (const int length : {1, 2, 3}) EXPECT_GT(first_psnr(length), usual - 6) << length;
    }
}

TEST(BitRate, NoiseAfterAStillSceneDoesNotEmptyTheBuffer) {
    std::minstd_rand random;
    RateEncoder encoder(FormatClass::BPictures);
    const auto picture = [&](int i) {
        std::vector<uint8_t> samples = ClipPicture(0);
        // The first second repeats one picture. After it luma and chroma are fresh noise in each
        // picture, which prediction cannot help with.
        if (i >= kFps) std::ranges::generate(samples, [&] { return static_cast<uint8_t>(random() >> 8); });
        return samples;
    };
    ASSERT_EQ(encoder.EncodeClip(5 * kFps, picture), kSuccessful);
    EXPECT_GE(encoder.LowestOccupancy(), 0);
}

TEST(BitRate, AChangeTakesEffectInMidStream) {
    RateEncoder encoder(FormatClass::Baseline);
    const auto picture = [&](int i) {
        // Set while picture 50 is being supplied. The load is measured from second 3, which leaves
        // one second for the change to settle.
        if (i == 2 * kFps) encoder.SetBitRate(kRate / 2, 0, kRate / 4, 0, false);
        return ClipPicture(i);
    };
    ASSERT_EQ(encoder.EncodeClip(8 * kFps, picture), kSuccessful);
    EXPECT_NEAR(encoder.Load(3, 8), 0.5, 0.05);
}

TEST(BitRate, FillerKeepsAStillClipAtAConstantRate) {
    for (const FieldCodingMode mode : {FieldCodingMode::Frames, FieldCodingMode::Fields}) {
        RateEncoder encoder(FormatClass::Baseline);
        encoder.SetFieldCoding(mode);
        encoder.SetBitRate(kRate, 0, 0, 0, true);
        // The half on top of the luma size is for the two quarter-size chroma planes. A flat grey
        // clip needs hardly any bits, so nearly all of the load has to come from filler.
        const std::vector<uint8_t> grey(kWidth * kHeight * 3 / 2, 128);
        ASSERT_EQ(encoder.EncodeClip(2 * kFps, [&](int) { return grey; }), kSuccessful);
        EXPECT_NEAR(encoder.Load(0, 2), 1, 0.01);
    }
}

TEST(BitRate, AnUnderflowEndsTheStreamForGood) {
    RateEncoder encoder(FormatClass::Baseline);
    ASSERT_EQ(encoder.Start(), kSuccessful);
    for (int i = 0; i < 3; ++i) encoder.Push(ClipPicture(i));
    ASSERT_EQ(encoder.Run(0), kSuccessful);
    // The new settings leave too little in the buffer for the next picture.
    encoder.SetBitRate(kRate, 0, 0, 8, false);
    EXPECT_EQ(encoder.Encode(ClipPicture(3)), kErrorVbvUnderflow);

    // Going back to workable settings does not revive the stream: later pictures and Finish report
    // the same error, the three coded pictures remain, and no refused picture stays in the queue.
    encoder.SetBitRate(kRate, 0, 0, 0, false);
    EXPECT_EQ(encoder.Encode(ClipPicture(4)), kErrorVbvUnderflow);
    EXPECT_EQ(encoder.Finish(), kErrorVbvUnderflow);
    EXPECT_EQ(encoder.coded.size(), 3u);
    EXPECT_EQ(encoder.GetInputPin(kPicturePin)->GetQueuedCount(), 0);
}

TEST(BitRate, ASingleMacroblockAtAbsurdRatesIsCodedOrRefused) {
    const host::Clip clip(16, 16);
    for (const int rate : {1, 1000, 20'000, 100'000'000}) {
        for (const PassMode mode : {PassMode::SinglePass, PassMode::BothPasses}) {
            TestEncoder encoder(16, 16);
            encoder.UsePluginSettings(FormatClass::BPictures, rate, 6);
            encoder.SetMultipassMode(mode, nullptr);
            // Twenty pictures show two pictures of the clip, each held for ten.
            const int result = encoder.EncodeClip(20, [&](int i) { return clip.Planar420(i / 10); });
            EXPECT_EQ(result, rate <= 1000 ? kErrorVbvUnderflow : kSuccessful) << rate;
        }
    }
}

TEST(BitRate, TwoPassesMeetTheTargetThroughAStoreOrInsideTheObject) {
    constexpr int kSeconds = 8;
    // Declared outside the loop because the second pass reads what the first wrote, so the order
    // of the modes matters as well.
    MemoryStore store;
    for (const PassMode mode : {PassMode::FirstPass, PassMode::SecondPass, PassMode::BothPasses}) {
        RateEncoder encoder(FormatClass::BPictures);
        encoder.SetBitRate(kRate, 2 * kRate, 0, 0, false);
        encoder.SetMultipassMode(mode, &store);
        encoder.SetComplexityMode(2);
        ASSERT_EQ(encoder.EncodeSeconds(kSeconds), kSuccessful);
        // A first pass has no record to plan by and gets a wider margin than the passes that do.
        EXPECT_NEAR(encoder.Load(0, kSeconds), 1, mode == PassMode::FirstPass ? 0.2 : 0.05) << static_cast<int>(mode);
    }
    // Write and close for the first pass, read and close for the second. The encoder that does
    // both passes is given the store too but leaves it alone.
    EXPECT_EQ(store.calls, "wcrc");
    EXPECT_EQ(store.records.size(), size_t{kSeconds} * kFps);
}

}  // namespace
}  // namespace encoder
