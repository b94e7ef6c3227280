// codec-host demo: a generated clip through a few formats and back.
#include <cstdio>
#include <functional>

#include "host/Clip.h"
#include "host/Drivers.h"
#include "host/cli/Commands.h"
#include "host/cli/Stopwatch.h"

namespace host {
namespace {

struct DemoRun {
    uint32_t formatId;
    int frames;
};
constexpr DemoRun kRuns[] = {{3463, 36}, {3460, 36}, {3453, 48}, {3477, 75}, {3487, 90}, {3492, 150}};

// Returns the stream, and adds the time spent in the codec to `seconds`.
Bytes EncodeClip(const Plugin& plugin, const Format& format, const Clip& clip, int frames, double& seconds) {
    Encoder encoder(plugin.GetHost(), plugin.CreateCodec(), format, MakeRawFormat(plugin.GetHost(), format));
    Bytes stream;
    // One pass more than there are frames: with 36, indices 0 to 35 encode and index 36 flushes
    // what the encoder still holds. The frame made for that last pass goes unused.
    for (int index = 0; index <= frames; ++index) {
        const Bytes frame = clip.Interleaved422(index);
        // Started after the frame is generated and read before the bytes are copied, so only the
        // codec's work is counted.
        const Stopwatch stopwatch;
        const ByteSpan bytes = index < frames ? encoder.Encode(frame).bytes : encoder.Flush().bytes;
        seconds += stopwatch.Seconds();
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    return stream;
}

void DecodeClip(const Plugin& plugin, const Format& format, ByteSpan stream,
                const std::function<void(ByteSpan)>& sink) {
    StreamDecoder decoder(plugin.GetHost(), plugin.CreateCodec(), format, MakeRawFormat(plugin.GetHost(), format),
                          sink);
    // The whole stream goes in as one chunk. Frames may reach `sink` during this call and during
    // `Finish`.
    decoder.DecodeChunk(stream);
    decoder.Finish();
}

void RoundTrip(const Plugin& plugin, const Format& format, int frames) {
    const Clip clip(static_cast<int>(format.frame.width), static_cast<int>(format.frame.height));
    double encodeSeconds = 0;
    const Bytes stream = EncodeClip(plugin, format, clip, frames, encodeSeconds);

    // Timed in a pass of its own: the decoder's workers would get on while a frame is measured.
    const Stopwatch stopwatch;
    // The empty sink keeps the cost of comparing frames out of the time.
    DecodeClip(plugin, format, stream, [](ByteSpan) {});
    const double decodeSeconds = stopwatch.Seconds();

    int decoded = 0;
    double psnrSum = 0;
    // Frames are matched to the source by order of arrival, so one lost early would shift every
    // comparison after it. The last arguments pick the luma: start at byte 1, then take every
    // second byte.
    DecodeClip(plugin, format, stream,
               [&](ByteSpan frame) { psnrSum += Psnr(frame, clip.Interleaved422(decoded++), 1, 2); });
    // Checked before the row is printed, since the averages divide by the frames put in, not by
    // those that came out.
    if (decoded != frames) throw std::runtime_error("frames were lost in format " + std::to_string(format.id));

    std::printf("%-6u %-21s %4ux%-5u %6d %7.2f %7.2f %8.1f %9.0f %9.0f\n", format.id, format.name.c_str(),
                format.coded.width, format.coded.height, frames, format.bitRate * 1e-6,
                double(stream.size()) * 8e-6 * format.frameRate / frames, psnrSum / frames, frames / encodeSeconds,
                frames / decodeSeconds);
    // Shows each row as its run ends, even when the output is a pipe and would be buffered.
    std::fflush(stdout);
}

}  // namespace

void RunDemo(const Plugin& plugin) {
    std::printf("%-6s %-21s %-10s %6s %7s %7s %8s %9s %9s\n", "format", "name", "coded", "frames", "target", "Mbit/s",
                "PSNR dB", "encode/s", "decode/s");
    for (const DemoRun& run : kRuns) RoundTrip(plugin, FindFormat(plugin, run.formatId), run.frames);
    std::printf("PSNR is of luma, against the full-size source. Clips this short overshoot the target rate.\n");
}

}  // namespace host
