// The host sizes its output buffer by the largest sample that a format publishes; every picture must fit it.
#include <random>

#include "interfaces/Attributes.h"
#include "tests/codec/ModuleFixture.h"

namespace {

using namespace support;

// Noise with every third picture flat puts two pictures of noise between flat anchors: B pictures, whose QP follows
// the anchors'. Hidden detail is noise in 2x2 blocks whose samples cancel, so that the look-ahead, at half size, sees
// flat grey and the I picture gets a fine QP.
enum class Content { NoiseBetweenFlatAnchors, HiddenDetail };

Bytes PictureOf(Content content, const host::RawFormat& raw, int frame) {
    Bytes bytes(raw.frameBytes);
    std::minstd_rand random(frame + 7);
    const size_t rowBytes = raw.frameBytes / raw.size.height;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (content == Content::NoiseBetweenFlatAnchors) {
            bytes[i] = frame % 3 == 2 ? 128 : uint8_t(random() >> 8);
            continue;
        }
        // Cb Y Cr Y: each component's own sample number along the row.
        const size_t row = i / rowBytes, column = i % rowBytes;
        const size_t sample = column % 2 ? column / 2 : column / 4, component = column % 2 ? 0 : 1 + column / 2 % 2;
        const uint32_t block = uint32_t(row / 2 * 2654435761u ^ sample / 2 * 40503u ^ component * 977u) * 2246822519u;
        const auto level = uint8_t(block >> 24);
        bytes[i] = (row + sample) % 2 ? uint8_t(255 - level) : level;
    }
    return bytes;
}

class LargestSample : public ModuleFixture, public testing::WithParamInterface<std::tuple<uint32_t, Content>> {};

TEST_P(LargestSample, HoldsEveryPicture) {
    const host::Format format = Format(std::get<uint32_t>(GetParam()));
    const host::RawFormat raw = CodedRaw(format);
    const size_t largest = GetOr(*format.object, DFA_MaxFrameSize);
    host::Encoder encoder(host, plugin.CreateCodec(), format, raw);
    encoder.SetOutputCapacity(5 * largest);
    std::vector<Sample> samples;
    constexpr int kFrames = 8;
    const Failure failure = FailureOf([&] {
        for (int frame = 0; frame < kFrames; ++frame)
            AppendSamples(encoder.Encode(PictureOf(std::get<Content>(GetParam()), raw, frame)), samples);
        AppendSamples(encoder.Flush(), samples);
    });
    for (const Sample& sample : samples) EXPECT_LE(sample.bytes.size(), largest);
    // Only the formats whose bit rate no quantiser can hold give up, and they say so.
    if (failure == Failure()) {
        EXPECT_EQ(samples.size(), size_t{kFrames});
    } else {
        EXPECT_EQ(failure, Failure(36, -78));
    }
}

std::vector<uint32_t> AllFormatIds() {
    std::vector<uint32_t> ids;
    for (uint32_t id = 3450; id <= 3492; ++id)
        if (id != 3469) ids.push_back(id);
    return ids;
}

// Two pictures of noise in a moving clip come out together with the pictures that waited behind them, more than one
// buffer of the largest sample. A host that gives every call such a buffer takes them one call after another.
class LargestSampleBuffer : public ModuleFixture, public testing::WithParamInterface<uint32_t> {};

TEST_P(LargestSampleBuffer, TakesEveryPicture) {
    const host::Format format = Format(GetParam());
    const host::RawFormat raw = CodedRaw(format);
    const FrameSource clip = MovingClip(format.coded);
    host::Encoder encoder(host, plugin.CreateCodec(), format, raw);
    encoder.SetOutputCapacity(GetOr(*format.object, DFA_MaxFrameSize));
    std::vector<Sample> samples;
    constexpr int kFrames = 12;
    const Failure failure = FailureOf([&] {
        for (int frame = 0; frame < kFrames; ++frame) {
            Bytes bytes = clip(frame);
            std::minstd_rand random(frame);
            if (frame == 1 || frame == 2)
                for (uint8_t& byte : bytes) byte = uint8_t(random() >> 8);
            AppendSamples(encoder.Encode(bytes), samples);
        }
        AppendSamples(encoder.Flush(), samples);
    });
    EXPECT_EQ(failure, Failure());
    EXPECT_EQ(samples.size(), size_t{kFrames});
}

// The 720p rows are those whose pictures of noise come nearest the largest sample; 1080p stands for the rest.
INSTANTIATE_TEST_SUITE_P(Module, LargestSampleBuffer, testing::Values(3463, 3466, 3467, 3468));

INSTANTIATE_TEST_SUITE_P(Module, LargestSample,
                         testing::Combine(testing::ValuesIn(AllFormatIds()),
                                          testing::Values(Content::NoiseBetweenFlatAnchors, Content::HiddenDetail)));

}  // namespace
