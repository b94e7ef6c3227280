// Decoding speed on one core, in Mbit, macroblocks and frames per second of processor time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Decoder/macroblock/CodedPicture.h"
#include "host/Clip.h"
#include "tests/H264VidEncode/support/TestEncoder.h"
#include "tests/support/ConformanceSuite.h"
#include "tests/support/StreamDecoder.h"

namespace {

using Stream = std::vector<uint8_t>;

void Decode(benchmark::State& state, const std::vector<Stream>& streams) {
    double bits = 0;
    double macroblocks = 0;
    double frames = 0;
    const auto count = [&](const decoder::H264_OUTPUT_PICTURE_INFO& picture) {
        macroblocks += static_cast<double>(picture.width * picture.height) / (decoder::kMbSize * decoder::kMbSize);
        ++frames;
    };
    while (state.KeepRunning()) {
        for (const Stream& stream : streams) {
            if (!support::DecodeStreamTo(count, stream).empty()) return state.SkipWithError("decoding failed");
            bits += 8.0 * static_cast<double>(stream.size());
        }
    }
    state.counters["Mbit/s"] = {bits / 1e6, benchmark::Counter::kIsRate};
    state.counters["macroblocks/s"] = {macroblocks, benchmark::Counter::kIsRate};
    state.counters["frames/s"] = {frames, benchmark::Counter::kIsRate};
}

// The generated clip as the plug-in's 1080p format codes it: CAVLC with B pictures at 21 Mbit/s, not deblocked.
Stream EncodeFullHdClip() {
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    constexpr int kPictures = 48;
    const host::Clip clip(kWidth, kHeight);
    support::TestEncoder encoder(kWidth, kHeight);
    encoder.UsePluginSettings(support::FormatClass::BPictures, 21'000'000, 12);
    encoder.keeps_reconstruction = false;
    std::vector<uint8_t> picture;
    if (encoder.EncodeClip(kPictures, [&](int i) { return std::span(picture = clip.Planar420(i)); }) != 0) return {};
    return encoder.Stream();
}

void OwnStream1080p(benchmark::State& state) {
    static const Stream clip = EncodeFullHdClip();
    if (clip.empty()) return state.SkipWithError("encoding failed");
    // Several times over, or the decoder's first touch of its memory would weigh more than it does in a real clip.
    Stream stream;
    for (int i = 0; i < 10; ++i) stream.insert(stream.end(), clip.begin(), clip.end());
    Decode(state, {stream});
}
BENCHMARK(OwnStream1080p)->Unit(benchmark::kMillisecond);

// The streams are named <entropy coder>-<structure>-<number>, and are measured in groups by the first part and by the
// first two.
bool RegisterConformanceStreams() {
    std::map<std::string, std::vector<Stream>> groups;
    for (const support::ConformanceStream& stream : support::ReadManifest(support::ConformanceDirectory())) {
        const std::string name = stream.Name();
        for (size_t end : {name.find('-'), name.rfind('-')}) groups[name.substr(0, end)].push_back(stream.Read());
    }
    for (const auto& [name, streams] : groups)
        benchmark::RegisterBenchmark(("Conformance/" + name).c_str(), Decode, streams)->Unit(benchmark::kMillisecond);
    return true;
}

[[maybe_unused]] const bool kRegistered = RegisterConformanceStreams();

}  // namespace
