// The hardest pictures, in the formats with the fewest bits per macroblock.
#include <random>

#include "interfaces/Attributes.h"
#include "tests/codec/ModuleFixture.h"

namespace {

using namespace support;

// Flashes are noise in every other picture, on flat grey: each is a scene cut of its own.
enum class Content { Noise, Black, Cuts, Flashes };

class WorstCase : public ModuleFixture, public testing::WithParamInterface<std::tuple<uint32_t, Content>> {};

// The source depends only on the frame number, so a picture can be made again at will. It copies
// the frame size and keeps no reference to `raw`.
FrameSource SourceOf(Content content, const host::RawFormat& raw) {
    // Steps of 83 frames through the moving clip leave little in common between neighbouring
    // pictures.
    if (content == Content::Cuts) return [clip = MovingClip(raw.size)](int frame) { return clip(frame * 83); };
    return [content, size = raw.frameBytes](int frame) {
        Bytes bytes(size);
        // A seed of 0 is replaced by 1 in this generator, so without the + 1 frames 0 and 1 would
        // get the same noise.
        std::minstd_rand random(frame + 1);
        const bool noise = content == Content::Noise || (content == Content::Flashes && frame % 2 != 0);
        const uint8_t flatLuma = content == Content::Black ? 16 : 100;
        // Chroma lies in the even bytes and luma in the odd ones; flat pictures hold chroma at its
        // neutral 128.
        for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(noise ? random() >> 8 : i % 2 ? flatLuma : 128);
        return bytes;
    };
}

TEST_P(WorstCase, WhateverComesOutDecodesAndAFailureIsClear) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr size_t kFrames = 4;
#else
    constexpr size_t kFrames = 40;
#endif
    const host::Format format = Format(std::get<uint32_t>(GetParam()));
    const host::RawFormat raw = CodedRaw(format);
    const FrameSource source = SourceOf(std::get<Content>(GetParam()), raw);

    host::Encoder encoder(host, plugin.CreateCodec(), format, raw);
    // Declared outside the lambda so that samples delivered before a failure are still checked and
    // decoded below.
    std::vector<Sample> samples;
    const Failure failure = FailureOf([&] {
        for (size_t frame = 0; frame < kFrames; ++frame) AppendSamples(encoder.Encode(source(int(frame))), samples);
        AppendSamples(encoder.Flush(), samples);
    });
    // The host sizes its output buffer by the largest sample that the format publishes.
    for (const Sample& sample : samples) EXPECT_LE(sample.bytes.size(), GetOr(*format.object, DFA_MaxFrameSize));
    if (failure == Failure()) {
        EXPECT_EQ(samples.size(), kFrames);
    } else {
        // Only this one failure is accepted, and only for the two contents with noise.
        EXPECT_EQ(failure, Failure(36, -78));
        EXPECT_NE(std::get<Content>(GetParam()), Content::Black);
        EXPECT_NE(std::get<Content>(GetParam()), Content::Cuts);
        // The first flush may still hand out samples or fail. The second must repeat the original
        // failure, so the encoder has to remember it.
        FailureOf([&] { AppendSamples(encoder.Flush(), samples); });
        EXPECT_EQ(FailureOf([&] { encoder.Flush(); }), failure);
    }

    size_t decoded = 0;
    host::StreamDecoder decoder(host, plugin.CreateCodec(), format, raw, [&](ByteSpan) { ++decoded; });
    for (const Sample& sample : samples) decoder.DecodeSample(sample.bytes);
    // Finish must come before the count, since a decoder may hold pictures back until the end.
    decoder.Finish();
    EXPECT_EQ(decoded, samples.size());
    RecordProperty("pictures", int(samples.size()));
}

INSTANTIATE_TEST_SUITE_P(Module, WorstCase,
                         testing::Combine(testing::Values(3454u, 3455u, 3472u, 3474u),
                                          testing::Values(Content::Noise, Content::Black, Content::Cuts,
                                                          Content::Flashes)));

}  // namespace
