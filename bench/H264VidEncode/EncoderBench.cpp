// The speed of the encoder object on planar pictures with the plug-in's settings, and of its look-ahead alone.
#include <benchmark/benchmark.h>

#include "H264VidEncode/src/core/H264Threads.h"
#include "H264VidEncode/src/object/PictureScheduler.h"
#include "host/Clip.h"
#include "tests/H264VidEncode/support/TestEncoder.h"

namespace {

using support::FormatClass;

// Two timed loops run over pictures rendered beforehand, so that making the clip costs no measured
// time. One takes the clip through a new encoder per iteration; the other drives only the input
// cache and the picture scheduler, which live on from one iteration to the next. Both draw their
// settings from the same configuration step and report frames per second by the same counter.
struct Format {
    int width, height;
    FormatClass format_class;
    int bit_rate;
    int gop_length;
};

constexpr Format k1080p{1920, 1080, FormatClass::BPictures, 21'000'000, 12};
// The 50 Hz format, with the same bits per picture.
constexpr Format k720p{1280, 720, FormatClass::BPictures, 19'000'000 / 2, 12};
constexpr Format kProxy{480, 270, FormatClass::LowRate, 800'000, 15};

constexpr int kPictures = 48;
// Serves only to turn stream size into a bit rate. The 50 Hz format is halved to match: 19 Mbit/s
// at 50 Hz and 9.5 Mbit/s at 25 Hz both come to 380,000 bits per picture.
constexpr double kFrameRate = 25;

std::vector<std::vector<uint8_t>> RenderClip(const Format& format) {
    const host::Clip clip(format.width, format.height);
    std::vector<std::vector<uint8_t>> pictures(kPictures);
    for (int i = 0; i < kPictures; ++i) pictures[i] = clip.Planar420(i);
    return pictures;
}

void Configure(support::TestEncoder& encoder, const Format& format) {
    encoder.UsePluginSettings(format.format_class, format.bit_rate, format.gop_length);
    encoder.SetWorkerCount(encoder::kMaxBands);
    encoder.keeps_reconstruction = false;
}

void ReportSpeed(benchmark::State& state) {
    // The library multiplies this count by the iterations before dividing by the time, so it must
    // stay the pictures of one iteration.
    state.counters["frames/s"] = {kPictures, benchmark::Counter::kIsIterationInvariantRate};
}

void Encode(benchmark::State& state, Format format) {
    const auto pictures = RenderClip(format);
    for ([[maybe_unused]] auto iteration : state) {
        support::TestEncoder encoder(format.width, format.height);
        Configure(encoder, format);
        if (encoder.EncodeClip(kPictures, [&](int i) { return std::span(pictures[i]); }) != 0)
            return state.SkipWithError("the encoder failed");
        // 48 pictures last 1.92 s at 25 Hz, so a stream of 5,040,000 bytes, or 40.32 Mbit, shows
        // as 21 Mbit/s. Each iteration overwrites the value.
        state.counters["Mbit/s"] = static_cast<double>(encoder.Stream().size()) * 8e-6 * kFrameRate / kPictures;
    }
    ReportSpeed(state);
}

// Everything before the core: the copies into the pin and the cache, the reduced planes, costs and picture types.
void LookAhead(benchmark::State& state, Format format) {
    const auto pictures = RenderClip(format);
    // Never encodes; it only supplies the parameters. They must be completed before the scheduler
    // and the cache are built from them, and the scheduler comes first because its look-ahead size
    // goes into the cache.
    support::TestEncoder settings(format.width, format.height);
    Configure(settings, format);
    encoder::CompleteSettings(settings.params());
    encoder::PictureScheduler scheduler(settings.params());
    encoder::CH264VidEncFrameCache cache(settings.params(), scheduler.lookahead_size());
    encoder::CInStrmPin2 pin;
    cache.SetInputPin(&pin);
    for ([[maybe_unused]] auto iteration : state) {
        for (const std::vector<uint8_t>& picture : pictures) {
            encoder::BufferElemPtr element = pin.AllocBuffer(picture.size());
            std::ranges::copy(picture, element->GetData().begin());
            pin.Push(std::move(element));
            cache.FetchInputFrame();
            scheduler.Schedule(cache);
            // Frames are given back only up to the start of the current run, after the scheduler
            // has seen the new one.
            cache.ReleaseInputFrames(scheduler.gop().GetRunStart());
        }
    }
    ReportSpeed(state);
}

BENCHMARK_CAPTURE(Encode, 1080p, k1080p)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, 720p, k720p)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, proxy, kProxy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LookAhead, 1080p, k1080p)->Unit(benchmark::kMillisecond);

}  // namespace
