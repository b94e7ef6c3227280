/*
 * Tests how the module behaves when memory runs out and whether it gives back what it takes. The
 * refusal tests first run an encode, a playback or a scrub undisturbed, then repeat it with one
 * allocation refused at a time, through the counters of module_heap. The long run sends a looped
 * clip through an encoder and a decoder and compares the live bytes early and late.
 */
#include "tests/codec/ModuleFixture.h"
#include "tests/memory/ModuleHeap.h"

namespace {

using namespace support;

class Memory : public ModuleFixture {
protected:
    // Refuses each allocation in turn, from the creation of an instance to the end of `run`. The run must then fail
    // with a code, or be right all the same; and the instance must be as good as new once it is configured again.
    template <typename Run>
    void RefuseEachAllocationOf(Run run) {
        // Must come before the baseline is read: whatever the module keeps for good after its
        // first use then counts as part of the baseline and not as a leak.
        const auto expected = run(plugin.CreateCodec());
        const int64_t baseline = module_heap::LiveBytes();
        int failures = 0;
        for (int64_t count = 0;; ++count) {
            SCOPED_TRACE(testing::Message() << "allocation " << count);
            Ref<ICodec> codec;
            module_heap::RefuseAfter(count);
            // The instance is assigned to the outer reference, so it outlives a run that throws
            // and can be used again below. It stays null when its creation was what failed.
            const Failure failure = FailureOf([&] { EXPECT_TRUE(run(codec = plugin.CreateCodec()) == expected); });
            // False means the run made no more than `count` allocations, so each has had its turn.
            // A run of ten is refused at counts 0 to 9 and ends the loop at 10.
            if (!module_heap::StopRefusing()) break;
            failures += failure != Failure();
            if (codec) {
                EXPECT_TRUE(run(codec) == expected);
            }
            // The instance's own memory would otherwise count as a leak.
            codec.Reset();
            ASSERT_EQ(module_heap::LiveBytes(), baseline);
        }
        EXPECT_GT(failures, 5);
    }
};

class RefusedAllocation : public Memory, public testing::WithParamInterface<uint32_t> {
protected:
    static constexpr int kFrames = 3;

    // Flat frames are quick, and need the same memory as any.
    std::vector<Sample> EncodeFrames(const Ref<ICodec>& codec = {}) {
        return Encode(
            format_, raw_, [&](int frame) { return Bytes(raw_.frameBytes, uint8_t(100 + frame)); }, kFrames, codec);
    }

    // Declared before raw_, whose initialiser reads it.
    host::Format format_ = Format(GetParam());
    host::RawFormat raw_ = Raw(format_, host::FindPixelLayout("yuv10_6"));
};

TEST_P(RefusedAllocation, InEncoding) {
    RefuseEachAllocationOf([&](const Ref<ICodec>& codec) { return Concatenate(EncodeFrames(codec)); });
}

TEST_P(RefusedAllocation, InPlayback) {
    // Encoded before any refusal is armed, so that only playback meets one.
    const std::vector<Sample> samples = EncodeFrames();
    RefuseEachAllocationOf([&](const Ref<ICodec>& codec) { return Play(format_, raw_, samples, codec); });
}

TEST_P(RefusedAllocation, InScrubbing) {
    const std::vector<Sample> samples = EncodeFrames();
    RefuseEachAllocationOf([&](const Ref<ICodec>& codec) {
        host::FrameDecoder decoder(host, codec, format_, raw_, samples[0].bytes);
        Bytes first = decoder.NewState(), second = decoder.NewState();
        decoder.Decode(samples[0].bytes, {}, {}, first);
        const ByteSpan frame = decoder.Decode(samples[1].bytes, first, {}, second);
        return Bytes(frame.begin(), frame.end());
    });
}

// Through the transmogrifier, the line resampler and the rescaler.
INSTANTIATE_TEST_SUITE_P(Module, RefusedAllocation, testing::Values(3470, kProxyFormat, 3478),
                         testing::PrintToStringParamName());

TEST_F(Memory, StaysFlatOverALongRun) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kFrames = 600;
#else
    constexpr int kFrames = 20'000;
#endif
    constexpr int kLoop = 50;
    const host::Format format = Format(kProxyFormat);
    const FrameSource clip = MovingClip(format.coded);
    std::vector<Bytes> sources;
    // Runs up to clip 25 and back down to clip 1, so the loop closes without a jump.
    for (int frame = 0; frame < kLoop; ++frame) sources.push_back(clip(std::min(frame, kLoop - frame)));

    int decoded = 0;
    double worst = 100;
    host::Encoder encoder(host, plugin.CreateCodec(), format, CodedRaw(format));
    host::StreamDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), [&](ByteSpan frame) {
        worst = std::min(worst, host::Psnr(frame, sources[decoded++ % kLoop], 1, 14));
    });
    int64_t settled = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        decoder.DecodeChunk(encoder.Encode(sources[frame % kLoop]).bytes);
        // Taken once the first 301 frames have filled the working buffers. In the plain build
        // 19,699 frames follow, so even a leak of 4 bytes a frame would exceed the 65,536 allowed.
        if (frame == 300) settled = module_heap::LiveBytes();
    }
    EXPECT_LT(module_heap::LiveBytes(), settled + 65536);

    decoder.DecodeChunk(encoder.Flush().bytes);
    decoder.Finish();
    EXPECT_EQ(decoded, kFrames);
    EXPECT_GT(worst, 28);
}

}  // namespace
