// Encoding and decoding through the loaded module in 8-bit YCbCr, as a host does it. An instance is pinned to one core,
// and so are the workers that it starts.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <md5.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/LoadedCodec.h"

namespace {

using namespace support;

// Times encoding, decoding and scrubbing through one shared loaded module, alone and with several
// instances at once, and measures their peak memory. Clip and stream are prepared per format
// outside the timed part; a job then plays them through a new codec instance and hands its output
// to a sink. Timed runs discard that output, while memory runs digest it. The measurements are
// registered during static initialisation, grouped by format, because only one format's material
// is held at a time.
constexpr int kFrames = 48;
// Noise keeps the picture from being easier than the format's bit rate allows.
constexpr int kNoise = 3;
constexpr unsigned kInstances = 8;

LoadedCodec& Codec() {
    static LoadedCodec codec;
    return codec;
}

struct Material {
    explicit Material(uint32_t id) : format(Codec().Format(id)), raw(Codec().Raw(format)) {
        const FrameSource clip = MovingClip(format.frame, kNoise);
        for (int frame = 0; frame < kFrames; ++frame) frames.push_back(clip(frame));
        samples = Codec().Encode(
            format, raw, [&](int frame) { return frames[frame]; }, kFrames);
    }

    // Must stay declared before `raw`: members are initialised in this order, and `raw` is derived
    // from the format.
    host::Format format;
    host::RawFormat raw;
    std::vector<Bytes> frames;
    std::vector<Sample> samples;
};

// Only that of the format in hand is kept: it is some hundred megabytes.
const Material& MaterialFor(uint32_t id) {
    static std::optional<Material> material;
    // emplace destroys the old material before it builds the new one, so the two never take up
    // memory together. A reference from an earlier call dangles once another id is asked for.
    if (!material || material->format.id != id) material.emplace(id);
    return *material;
}

// A job takes the clip through a new instance, and shows `sink` all that comes out.
using Sink = std::function<void(ByteSpan)>;
struct Job {
    void (*run)(const Material&, const Sink&, int plays);
    // How often a timed run goes through the clip: enough to last a second at 1080p, so that it shows the pace of
    // playback and not the start of an instance.
    int timedPlays;

    int TimedFrames() const { return timedPlays * kFrames; }
};

void Encode(const Material& material, const Sink& sink, int plays) {
    host::Encoder encoder(Codec().host, Codec().plugin.CreateCodec(), material.format, material.raw);
    encoder.SetOutputCapacity(material.format.bitRate / 8);
    for (int play = 0; play < plays; ++play)
        for (const Bytes& frame : material.frames) sink(encoder.Encode(frame).bytes);
    sink(encoder.Flush().bytes);
}

void Decode(const Material& material, const Sink& sink, int plays) {
    host::StreamDecoder decoder(Codec().host, Codec().plugin.CreateCodec(), material.format, material.raw, sink);
    for (int play = 0; play < plays; ++play)
        for (const Sample& sample : material.samples) decoder.DecodeSample(sample.bytes);
    decoder.Finish();
}

// Decodes sample by sample with reference states that the caller holds. For a picture other than
// B, the swap turns the last anchor into `older` and lets the new one overwrite the anchor before
// it. With I0 P3 B1 B2, P3 is decoded from I0 into `newer`, then B1 and B2 read both and write
// `current`, which no later picture refers to.
void Scrub(const Material& material, const Sink& sink, int plays) {
    host::FrameDecoder decoder(Codec().host, Codec().plugin.CreateCodec(), material.format, material.raw,
                               material.samples[0].bytes);
    Bytes older = decoder.NewState(), newer = decoder.NewState(), current = decoder.NewState();
    for (size_t index = 0; index < plays * material.samples.size(); ++index) {
        const auto& [bytes, description] = material.samples[index % material.samples.size()];
        const bool isB = description.type == SamplePictureType::B;
        if (!isB) std::swap(older, newer);
        sink(isB ? decoder.Decode(bytes, older, newer, current) : decoder.Decode(bytes, older, {}, newer));
    }
}

constexpr Job kEncode{Encode, 1}, kDecode{Decode, 5}, kScrub{Scrub, 5};

template <typename Work>
double SecondsOf(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Pins the calling thread to the index-th core that the process may use, wrapping round when there
// are fewer. With cores 2, 3 and 6 allowed, index 4 becomes 1: core 2 counts it down to 0 and core
// 3 is chosen. The index then wraps to a huge value, so no second core matches. It counts down
// only on allowed cores, because && stops before the decrement on others.
void PinToCore(unsigned index) {
    cpu_set_t allowed, chosen;
    sched_getaffinity(0, sizeof allowed, &allowed);
    CPU_ZERO(&chosen);
    index %= CPU_COUNT(&allowed);
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &allowed) && index-- == 0) CPU_SET(core, &chosen);
    sched_setaffinity(0, sizeof chosen, &chosen);
}

double SecondsOnOwnCores(unsigned instances, Job job, const Material& material) {
    return SecondsOf([&] {
        // The threads join when this vector is destroyed, still inside the timed function, so the
        // time runs until the slowest instance is done. Even a single instance gets its own
        // thread, which leaves the main thread unpinned.
        std::vector<std::jthread> threads;
        for (unsigned index = 0; index < instances; ++index) {
            threads.emplace_back([&, index] {
                // Must come before the job runs, as threads started later inherit the affinity.
                PinToCore(index);
                job.run(
                    material, [](ByteSpan) {}, job.timedPlays);
            });
        }
    });
}

// A yardstick for the machine's memory speed: one pass over the raw clip, copied into a single
// frame buffer.
double SecondsToCopy(const Material& material) {
    Bytes copy(material.raw.frameBytes);
    return SecondsOf([&] {
        for (const Bytes& frame : material.frames)
            benchmark::DoNotOptimize(std::copy(frame.begin(), frame.end(), copy.data()));
    });
}

std::string DigestOf(Job job, const Material& material) {
    MD5_CTX context;
    MD5Init(&context);
    job.run(
        material, [&](ByteSpan bytes) { MD5Update(&context, bytes.data(), bytes.size()); }, 1);
    char text[MD5_DIGEST_STRING_LENGTH];
    // The first eight hex digits are enough to show whether two runs gave the same output.
    return std::string(MD5End(&context, text)).substr(0, 8);
}

// `field` must include the colon, as the file is compared word by word. A field that is not found
// gives 0.
double StatusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word && word != field) continue;
    double kilobytes = 0;
    status >> kilobytes;
    return kilobytes / 1024;
}

void Speed(benchmark::State& state, Job job, uint32_t id) {
    const Material& material = MaterialFor(id);
    double seconds = 0;
    for (auto _ : state) state.SetIterationTime(seconds = SecondsOnOwnCores(1, job, material));
    state.counters["frames/s"] = job.TimedFrames() / seconds;
    state.counters["x real time"] = job.TimedFrames() / seconds / material.format.frameRate;
    // Time per play against one copy of the clip, hence the division by the number of plays.
    state.counters["x copy"] = seconds / job.timedPlays / SecondsToCopy(material);
    state.counters["stream Mbit/s"] =
        double(Concatenate(material.samples).size()) * 8e-6 * material.format.frameRate / kFrames;
}

void Scaling(benchmark::State& state, Job job, uint32_t id) {
    const Material& material = MaterialFor(id);
    double seconds = 0;
    for (auto _ : state) state.SetIterationTime(seconds = SecondsOnOwnCores(kInstances, job, material));
    state.counters["frames/s"] = kInstances * job.TimedFrames() / seconds;
    // Total throughput relative to one instance. If one takes 2 s alone and eight take 4 s
    // together, the result is 8 * 2 / 4 = 4; perfect scaling would give 8.
    state.counters["x one instance"] = kInstances * SecondsOnOwnCores(1, job, material) / seconds;
}

// The peak includes the host's own buffers for the instance.
void PeakMemory(benchmark::State& state, Job job, uint32_t id) {
    const Material& material = MaterialFor(id);
    // Hands freed heap memory back to the system. Otherwise it would count in the baseline, and a
    // job that reused it would seem to need less. The material is fetched earlier so that it
    // belongs to the baseline too.
    malloc_trim(0);
    // The temporary stream is flushed and closed at the end of this statement, so the reset takes
    // effect before the baseline is read.
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the high-water mark
    const double before = StatusMegabytes("VmRSS:");
    for (auto _ : state) state.SetIterationTime(SecondsOf([&] { state.SetLabel(DigestOf(job, material)); }));
    state.counters["peak MB"] = StatusMegabytes("VmHWM:") - before;
}

const bool kRegistered = [] {
    const auto add = [](const std::string& name, auto measure, Job job, uint32_t id) {
        // Manual time is needed because the measurements report their own seconds. One iteration
        // is enough, since the job's number of plays sets the length of a run.
        return benchmark::RegisterBenchmark((name + "/" + std::to_string(id)).c_str(), measure, job, id)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    };
    // All measurements of one id are registered together; interleaving the ids would render and
    // encode the material anew at each change.
    for (const uint32_t id : {3463, 3460, 3453, 3487, 3476, 3470}) {
        add("encode", Speed, kEncode, id);
        add("decode", Speed, kDecode, id);
        add("scrub", Speed, kScrub, id);
        add("memory/encode", PeakMemory, kEncode, id)->Repetitions(2);
        add("memory/decode", PeakMemory, kDecode, id)->Repetitions(2);
        if (id != 3463) continue;
        add("eight/encode", Scaling, kEncode, id);
        add("eight/decode", Scaling, kDecode, id);
    }
    return true;
}();

}  // namespace
