// What the scrubbing tests share: streams as other encoders write them, and what a picture decoded out of order may
// come out as.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "common/ErrorCodes.h"
#include "host/Clip.h"
#include "tests/H264VidEncode/support/TestEncoder.h"
#include "tests/codec/ModuleFixture.h"
#include "tests/support/StreamDecoder.h"

namespace support {

inline bool Same(ByteSpan a, ByteSpan b) { return std::ranges::equal(a, b); }

// What another encoder's stream of CIF pictures of a moving clip is like.
struct OtherStream {
    const char* name;
    encoder::FieldCodingMode coding = encoder::FieldCodingMode::Frames;
    bool mbaff = false;
    bool topFieldFirst = true;
    int intraPeriod = 15;
    int idrPeriod = 15;
    encoder::WeightedBipred weights = encoder::WeightedBipred::Off;
    int references = 1;
    int bFrames = 2;
    bool sceneCuts = true;  // Whether a scene cut begins a group of pictures.
};

inline Bytes WriteStream(const OtherStream& stream, int frames) {
    const host::Clip clip(352, 288);
    TestEncoder encoder(352, 288);
    encoder.SetFieldCoding(stream.coding);
    encoder.SetMbaff(stream.mbaff);
    encoder.SetFieldParity(stream.topFieldFirst);
    encoder.SetBFrameCount(stream.bFrames);
    encoder.SetRefFrameCount(stream.references);
    encoder.SetKeyFramePeriod(stream.intraPeriod);
    encoder.SetIdrFramePeriod(stream.idrPeriod);
    encoder.SetBiPredictionMode(stream.weights);
    encoder.SetKeyFrameOnSceneCut(stream.sceneCuts);
    EXPECT_EQ(encoder.EncodeClip(frames, [&](int frame) { return clip.Planar420(frame); }), 0);
    return encoder.Stream();
}

// One picture, a frame or a field pair, to each sample.
inline std::vector<Sample> Write(const OtherStream& stream, int frames) {
    return SplitIntoSamples(WriteStream(stream, frames), stream.coding == encoder::FieldCodingMode::Fields ? 2 : 1);
}

// Right, or refused for a reference that the decoder does not hold; never another picture.
inline testing::AssertionResult RightOrRefused(host::FrameDecoder& decoder, ByteSpan sample, ByteSpan first,
                                               ByteSpan second, std::span<uint8_t> current, ByteSpan expected) {
    bool right = false;
    const Failure failure = FailureOf([&] { right = Same(decoder.Decode(sample, first, second, current), expected); });
    if (failure.second == kErrorPictureNotFound || (failure == Failure() && right)) return testing::AssertionSuccess();
    if (failure != Failure()) return testing::AssertionFailure() << "failed with " << failure.second;
    return testing::AssertionFailure() << "another picture, with success";
}

// Decodes the first `count` samples in order, each from the state of the one before, into `states`: each must be the
// picture of playback.
inline testing::AssertionResult EachFromTheOneBefore(host::FrameDecoder& decoder, std::span<const Sample> samples,
                                                     std::span<Bytes> states, std::span<const Bytes> expected,
                                                     size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!Same(decoder.Decode(samples[i].bytes, i ? ByteSpan(states[i - 1]) : ByteSpan(), {}, states[i]),
                  expected[i]))
            return testing::AssertionFailure() << "sample " << i << " is another picture";
    return testing::AssertionSuccess();
}

}  // namespace support
