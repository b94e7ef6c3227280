/*
 * Runs codec instances side by side and checks that they neither disturb each other nor leave
 * threads behind. The first test encodes and decodes several formats at once, then repeats each
 * alone and compares the results. The second destroys a decoder without flushing it and waits for
 * the thread count to fall back.
 */
#include <chrono>
#include <thread>

#include "tests/codec/ModuleFixture.h"
#include "tests/support/Threads.h"

namespace {

using namespace support;
using ManyInstances = ModuleFixture;

// A thread that was joined may be listed a moment longer.
bool ThreadCountReturnsTo(size_t count) {
    // Waits at most 500 times 10 ms, about five seconds.
    for (int attempt = 0; attempt < 500 && CountThreads() > count; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return CountThreads() <= count;
}

TEST_F(ManyInstances, EachThreadGetsTheBytesThatItGetsAlone) {
    constexpr uint32_t kFormats[] = {3450, 3456, 3458, 3471, 3474, 3478, 3480, 3489};
    using Result = std::pair<Bytes, std::vector<Bytes>>;
    const auto roundTrip = [&](uint32_t id) {
        const host::Format format = Format(id);
        const std::vector<Sample> samples = Encode(format, Raw(format), MovingClip(format.frame), 4);
        return Result(Concatenate(samples), Play(format, Raw(format), samples));
    };

    // Together first, so that whatever the module sets up on first use is contended for.
    plugin.GetModule().shutdown();
    // Each thread writes only its own element, so no lock is needed.
    Result together[std::size(kFormats)];
    {
        // The jthreads join when this block ends, so the results are complete before they are
        // compared.
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < std::size(kFormats); ++i)
            threads.emplace_back([&, i] { together[i] = roundTrip(kFormats[i]); });
    }
    for (size_t i = 0; i < std::size(kFormats); ++i) EXPECT_TRUE(together[i] == roundTrip(kFormats[i])) << kFormats[i];
}

TEST(Unloading, ReleasingABusyDecoderLeavesNoThreadBehind) {
    std::thread([] {}).join();  // a sanitizer starts a thread of its own with the first
    std::vector<Sample> samples;
    for (int load = 0; load < 3; ++load) {
        LoadedCodec loaded;
        const host::Format format = loaded.Format(kCifFormat);
        // Encoded on the first load only, and before the threads are counted.
        if (samples.empty()) samples = loaded.Encode(format, loaded.CodedRaw(format), MovingClip(format.coded), 2);

        const size_t threads = CountThreads();
        {
            host::StreamDecoder decoder(loaded.host, loaded.plugin.CreateCodec(), format, loaded.Raw(format),
                                        [](ByteSpan) {});
            for (const Sample& sample : samples) decoder.DecodeSample(sample.bytes);
            // Without this, a decoder that started no thread would pass the check below trivially.
            EXPECT_GT(CountThreads(), threads);
        }
        EXPECT_TRUE(ThreadCountReturnsTo(threads));
    }
}

}  // namespace
