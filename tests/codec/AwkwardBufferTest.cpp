// Output buffers of any size, call by call, give the same samples as buffers that always have room.
#include <random>

#include "host/Host.h"
#include "host/Plugin.h"
#include "interfaces/Attributes.h"
#include "tests/codec/ModuleFixture.h"

namespace {

using namespace support;

// Encodes into a buffer whose size the caller chooses for each call.
class SizedEncoder {
public:
    SizedEncoder(host::Host& host, Ref<ICodec> codec, const host::Format& format, const host::RawFormat& raw)
        : codec_(std::move(codec)), input_(host.NewBuffer()), output_(host.NewBuffer()), memory_(64 << 20) {
        host::Check(*codec_, codec_->SetInputOutputDataFormats(raw.object.get(), format.object.get()), "setting up");
    }

    // A null frame flushes.
    Failure Call(const Bytes* frame, size_t capacity, std::vector<Sample>& samples, uint32_t descriptionBytes = 4096,
                 bool descriptionMemory = true) {
        // The capacity is what the codec is told, whatever memory_ really holds, so callers must
        // keep it within those 64 MiB.
        host::Describe(*output_, memory_.data(), capacity);
        Set(*output_, BDA_SampleDescMemory, descriptionMemory ? descriptions_.data() : nullptr);
        Set(*output_, BDA_SampleDescSize, descriptionBytes);
        // Cleared so that a call that writes no count cannot leave the previous one to be read
        // below.
        Set(*output_, BDA_SampleCount, 0);
        const Failure failure = FailureOf([&] {
            if (frame) {
                host::Describe(*input_, frame->data(), frame->size());
                host::Check(*codec_, codec_->ProcessBuffers(input_.get(), output_.get()), "encoding");
            } else {
                host::Check(*codec_, codec_->FlushBuffers(output_.get()), "flushing");
            }
        });
        // Nothing is read after a failure. The pictures stay with the codec and come out of a
        // later call.
        if (failure != Failure()) {
            ++refusals;
            return failure;
        }
        const size_t size = GetOr(*output_, BDA_FirstSize);
        EXPECT_LE(size, capacity);
        host::EncodedData data{ByteSpan(memory_).first(size),
                               host::ReadSampleDescriptions(descriptions_, GetOr(*output_, BDA_SampleCount))};
        AppendSamples(data, samples);
        return failure;
    }

    int refusals = 0;

private:
    Ref<ICodec> codec_;
    Ref<BufferDescriptor> input_, output_;
    Bytes memory_;
    // 2^18 words are 1 MiB, which is also the largest descriptionBytes passed in these tests.
    std::vector<uint32_t> descriptions_ = std::vector<uint32_t>(1 << 18);
};

// Without the zeros that pad the last sample of a call.
Bytes Unpadded(const Bytes& bytes) {
    // An H.264 NAL unit does not end in a zero byte, so this removes padding and no coded data. A
    // buffer of zeros becomes empty.
    Bytes unpadded = bytes;
    while (!unpadded.empty() && unpadded.back() == 0) unpadded.pop_back();
    return unpadded;
}

constexpr size_t kHuge = 48 << 20;

size_t RoundUp(size_t bytes) { return (bytes + 3) / 4 * 4; }

class AwkwardBuffers : public ModuleFixture, public testing::WithParamInterface<std::tuple<uint32_t, int>> {};

TEST_P(AwkwardBuffers, GiveTheSameSamplesAsHugeOnes) {
    const auto [id, seed] = GetParam();
    const host::Format format = Format(id);
    const host::RawFormat raw = CodedRaw(format);
    const FrameSource clip = MovingClip(format.coded);
    const size_t largest = GetOr(*format.object, DFA_MaxFrameSize);
    constexpr int kFrames = 16, kStreams = 2;
    std::vector<Bytes> frames;
    for (int frame = 0; frame < kFrames; ++frame) {
        frames.push_back(clip(frame));
        std::minstd_rand random(frame);
        // Noise makes these two pictures far larger than their neighbours, so room for one picture
        // may not do for the next. The seed is the frame number, so the noise repeats from run to
        // run.
        if (frame == 3 || frame == 4)
            for (uint8_t& byte : frames.back()) byte = uint8_t(random() >> 8);
    }

    std::vector<Sample> expected;
    std::vector<size_t> streamEnds;
    {
        SizedEncoder encoder(host, plugin.CreateCodec(), format, raw);
        for (int stream = 0; stream < kStreams; ++stream) {
            for (const Bytes& frame : frames) ASSERT_EQ(encoder.Call(&frame, kHuge, expected), Failure());
            // The flush ends a stream, and the same encoder then takes the next one. The stream
            // ends are running totals, 16 and 32 here.
            ASSERT_EQ(encoder.Call(nullptr, kHuge, expected), Failure());
            streamEnds.push_back(expected.size());
        }
    }
    ASSERT_EQ(expected.size(), size_t{kFrames * kStreams});

    std::vector<Sample> got;
    std::minstd_rand random(seed);
    SizedEncoder encoder(host, plugin.CreateCodec(), format, raw);
    // The size of the next `count` pictures that wait, as the huge run gave them, within the stream.
    size_t streamEnd = 0;
    // With 3 samples received and a count of 2, this adds up samples 3 and 4. The stream's end is
    // the limit, so a count of 99 means all that remain, including pictures not yet sent.
    const auto next = [&](size_t count) {
        size_t bytes = 0;
        for (size_t i = got.size(); i < std::min(streamEnd, got.size() + count); ++i)
            bytes += Unpadded(expected[i].bytes).size();
        return bytes;
    };
    const auto pick = [&](bool flush) -> size_t {
        const size_t count = 1 + random() % 3;
        // If 1001 bytes wait, padded to 1004, cases 0, 1, 6 and 7 give 1003, 1004, 1007 and 1008.
        // A flush draws from the first four cases and measures everything left, since it has to
        // deliver all of it. Adding or reordering draws changes what each seed tests.
        switch (random() % (flush ? 4 : 9)) {
            case 0: return RoundUp(next(flush ? 99 : count)) - 1;
            case 1: return RoundUp(next(flush ? 99 : count));
            case 2: return 4;
            case 3: return 1;
            case 4: return 0;
            case 5: return largest;
            case 6: return RoundUp(next(count)) + 3;
            case 7: return RoundUp(next(count)) + 4;
            default: return kHuge;
        }
    };
    // Now and then a description that holds one or two pictures, or has no memory.
    const auto describe = [&](uint32_t& bytes, bool& memory) {
        const int choice = int(random() % 6);
        bytes = choice == 0 ? kMinSampleDescSize : choice == 1 ? kMinSampleDescSize + 40 : 4096;
        memory = choice != 2;
    };
    int partial = 0;
    for (int stream = 0; stream < kStreams; ++stream) {
        streamEnd = streamEnds[stream];
        for (const Bytes& frame : frames) {
            const size_t before = got.size();
            const size_t capacity = pick(false);
            // Measured before the call, because the call may append to got and so move on to
            // another picture.
            const size_t firstWaiting = RoundUp(next(1));
            uint32_t descriptionBytes;
            bool memory;
            describe(descriptionBytes, memory);
            // A frame is sent once even if the call is refused: the encoder has taken it, and
            // sending it again would code it twice.
            const Failure failure = encoder.Call(&frame, capacity, got, descriptionBytes, memory);
            if (failure != Failure() && failure.second != 0) {
                EXPECT_EQ(failure.second, -30) << capacity;
                // Room for one picture is enough. If the first needs 1004 bytes, a refusal at 1003
                // is right and one at 1004 is an error.
                EXPECT_LT(capacity, firstWaiting) << "refused with room for the first waiting picture";
            }
            // Counts calls that delivered something while more remained of the stream than the
            // buffer could have held.
            partial += got.size() > before && got.size() < streamEnd && capacity < RoundUp(next(99));
        }
        for (int attempt = 0;; ++attempt) {
            // Three flushes get awkward buffers, and the fourth gets ample room and descriptions.
            // It has to succeed, or the ASSERT at the end of the loop stops the test.
            const size_t capacity = attempt < 3 ? pick(true) : kHuge;
            const size_t all = RoundUp(next(99));
            const size_t before = got.size();
            uint32_t descriptionBytes = 4096;
            bool memory = true;
            if (attempt < 3) describe(descriptionBytes, memory);
            const Failure failure = encoder.Call(nullptr, capacity, got, descriptionBytes, memory);
            if (failure == Failure()) {
                // A flush succeeds when it delivers all that waits. With less room it has to fail
                // and keep the pictures for the next attempt.
                EXPECT_GE(capacity, all);
                EXPECT_EQ(got.size(), streamEnd) << "flush succeeded without all pictures, " << before;
                break;
            }
            if (failure.second != 0) {
                EXPECT_EQ(failure.second, -30);
                EXPECT_LT(capacity, all) << "flush refused with room for all";
            }
            ASSERT_LT(attempt, 3);
        }
    }
    // The run must have met both refusals and partial deliveries to mean anything.
    EXPECT_GT(encoder.refusals, 0);
    EXPECT_GT(partial, 0);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole pictures as bytes.
        EXPECT_TRUE(Unpadded(got[i].bytes) == Unpadded(expected[i].bytes)) << "picture " << i;
        EXPECT_EQ(got[i].description.type, expected[i].description.type) << i;
        EXPECT_EQ(got[i].description.hasParameterSets, expected[i].description.hasParameterSets) << i;
        EXPECT_EQ(got[i].description.picturesSinceIntra, expected[i].description.picturesSinceIntra) << i;
    }
    // Plays the samples with their padding, which falls on different pictures in the two runs and
    // must not change the decoded result.
    EXPECT_TRUE(Play(format, Raw(format), got) == Play(format, Raw(format), expected));
}

// The range leaves out 13, so two formats with 12 seeds each make 24 runs.
INSTANTIATE_TEST_SUITE_P(Module, AwkwardBuffers, testing::Combine(testing::Values(3474, 3458), testing::Range(1, 13)));

class LongBacklog : public ModuleFixture {};

// Calls refused for want of room leave their pictures waiting, 450 of them here, more bytes than six of the largest
// sample. A host that then offers room for the largest sample still takes them, at least one a call.
TEST_F(LongBacklog, DrainsWithRoomForTheLargestSample) {
    const host::Format format = Format(kProxyFormat);
    const host::RawFormat raw = CodedRaw(format);
    const size_t largest = GetOr(*format.object, DFA_MaxFrameSize);
    SizedEncoder encoder(host, plugin.CreateCodec(), format, raw);
    std::vector<Sample> got;
    int frame = 0;
    // Noise hardly compresses, which keeps the samples large. The counter is both the seed and the
    // number of pictures sent.
    const auto noise = [&] {
        Bytes bytes(raw.frameBytes);
        std::minstd_rand random(frame++);
        for (uint8_t& byte : bytes) byte = uint8_t(random() >> 8);
        return bytes;
    };
    for (int call = 0; call < 450; ++call) {
        const Bytes bytes = noise();
        // Four bytes cannot hold a picture, so the result is ignored here and the ASSERT after the
        // loop checks that nothing came out.
        encoder.Call(&bytes, 4, got);
    }
    ASSERT_TRUE(got.empty());
    for (int call = 0; call < 40; ++call) {
        const Bytes bytes = noise();
        const size_t before = got.size();
        EXPECT_EQ(encoder.Call(&bytes, largest, got), Failure()) << "call " << call;
        // Each call also adds a picture, so delivering one merely keeps the backlog level;
        // delivering none would let it grow.
        EXPECT_GT(got.size(), before) << "call " << call;
    }
    // Of 490 pictures sent, up to 450 can still wait here, so the flush gets 1 MiB for
    // descriptions instead of the default 4096 bytes.
    EXPECT_EQ(encoder.Call(nullptr, kHuge, got, 1 << 20), Failure());
    EXPECT_EQ(got.size(), size_t(frame));
}

}  // namespace
