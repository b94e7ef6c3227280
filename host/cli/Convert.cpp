// codec-host formats, encode and decode.
#include <cstdio>
#include <exception>
#include <optional>

#include "host/Drivers.h"
#include "host/cli/Commands.h"
#include "host/cli/Files.h"
#include "host/cli/Stopwatch.h"

namespace host {
namespace {

constexpr size_t kChunkBytes = 1 << 18;

// Shows how far a run is on a terminal, and sums it up anywhere.
class Progress {
public:
    Progress(const char* verb, double frameRate) : verb_(verb), frameRate_(frameRate) {}
    // When an exception ends the run, this clears the line before the error message is printed.
    ~Progress() { EraseLine(); }

    void Add(size_t frames, size_t compressedBytes) {
        frames_ += frames;
        bytes_ += compressedBytes;
        if (!onTerminal_ || stopwatch_.Seconds() < nextUpdate_) return;
        nextUpdate_ = stopwatch_.Seconds() + 0.1;
        // The frame count never falls, so each text covers the one before it. The width counts the
        // carriage return too, one more than is visible.
        shownWidth_ = std::fprintf(stderr, "\r%s %zu frames", verb_, frames_);
    }

    size_t Frames() const { return frames_; }

    void PrintSummary() {
        EraseLine();
        const double frames = double(frames_);
        // Megabits are divided by playing time: 1,000,000 bytes in 50 frames at 25 frames/s are 8
        // Mbit over 2 s, so 4 Mbit/s. With no frames the rate is shown as 0 instead of dividing by
        // zero. The speed includes file access, as the stopwatch runs from construction.
        std::fprintf(stderr, "%s %zu frames, %zu bytes, %.2f Mbit/s, at %.1f frames/s\n", verb_, frames_, bytes_,
                     frames_ ? double(bytes_) * 8e-6 * frameRate_ / frames : 0.0, frames / stopwatch_.Seconds());
    }

private:
    void EraseLine() {
        // Resetting the width makes a second call, as from the destructor after the summary, print
        // nothing.
        if (shownWidth_ > 0) std::fprintf(stderr, "\r%*s\r", std::exchange(shownWidth_, 0), "");
    }

    const char* verb_;
    double frameRate_;
    bool onTerminal_ = IsTerminal(stderr);
    Stopwatch stopwatch_;
    double nextUpdate_ = 0;
    int shownWidth_ = 0;
    size_t frames_ = 0;
    size_t bytes_ = 0;
};

// Runs `feed`, then `drain`. After a failure the codec is still drained, so that the frames that came before are not
// lost; the first failure is the one reported.
template <typename Feed, typename Drain>
void FeedAndDrain(Feed feed, Drain drain) {
    try {
        feed();
        // If this drain throws, the handler below drains again, so `drain` must bear another call
        // after a failure.
        drain();
    } catch (const std::exception&) {
        const std::exception_ptr first = std::current_exception();
        try {
            drain();
        } catch (const std::exception&) {
            std::rethrow_exception(first);
        }
        throw;
    }
}

}  // namespace

void PrintFormats(const Plugin& plugin) {
    const std::vector<Format> formats = ListFormats(*plugin.CreateCodec());
    std::printf("id\tname\tframe\tcoded\tfps\tbit_rate\n");
    for (const Format& format : formats) {
        std::printf("%u\t%s\t%ux%u\t%ux%u\t%.5g\t%u\n", format.id, format.name.c_str(), format.frame.width,
                    format.frame.height, format.coded.width, format.coded.height, format.frameRate, format.bitRate);
    }
}

void EncodeFile(const Plugin& plugin, const Conversion& conversion) {
    const Format format = FindFormat(plugin, conversion.formatId);
    const RawFormat raw = MakeRawFormat(plugin.GetHost(), format, FindPixelLayout(conversion.pixels));
    Encoder encoder(plugin.GetHost(), plugin.CreateCodec(), format, raw);
    File input = File::OpenInput(conversion.input);
    // Opening empties an existing file, so it comes after the steps that can fail on the format,
    // the codec or the input.
    File output = File::OpenOutput(conversion.output, input);

    Progress progress("encoded", format.frameRate);
    const auto write = [&](const EncodedData& data) {
        output.Write(data.bytes);
        progress.Add(data.pictures.size(), data.bytes.size());
    };
    const auto encodeFrames = [&] {
        Bytes frame(raw.frameBytes);
        // Only the end of the file gives a short count. With frames of 4,147,200 bytes, a file of
        // 10,000,000 gives two frames and then 1,705,600 bytes, which throw; the encoder is still
        // flushed for the two.
        while (const size_t count = input.Read(frame)) {
            if (count < frame.size())
                throw std::runtime_error("the last frame of " + input.Name() + " is cut short: " +
                                         std::to_string(count) + " of " + std::to_string(frame.size()) + " bytes");
            write(encoder.Encode(frame));
        }
    };
    FeedAndDrain(encodeFrames, [&] { write(encoder.Flush()); });
    progress.PrintSummary();
}

void DecodeFile(const Plugin& plugin, const Conversion& conversion) {
    const Format format = FindFormat(plugin, conversion.formatId);
    const RawFormat raw = MakeRawFormat(plugin.GetHost(), format, FindPixelLayout(conversion.pixels));
    Progress progress("decoded", format.frameRate);
    // Declared before the decoder, whose callback refers to it, so that it is destroyed later. It
    // must be filled before the first chunk is decoded, because the callback does not check it.
    std::optional<File> output;
    StreamDecoder decoder(plugin.GetHost(), plugin.CreateCodec(), format, raw, [&](ByteSpan frame) {
        output->Write(frame);
        progress.Add(1, 0);
    });
    File input = File::OpenInput(conversion.input);
    output = File::OpenOutput(conversion.output, input);

    Bytes chunk(kChunkBytes);
    // An empty input passes the check at the end; only data without a picture is an error there.
    bool hadInput = false;
    const auto decodeChunks = [&] {
        while (const size_t count = input.Read(chunk)) {
            hadInput = true;
            progress.Add(0, count);
            decoder.DecodeChunk(ByteSpan(chunk).first(count));
        }
    };
    // The codec reports each failing unit once and drops it, so the drain goes on past those that still wait, up to
    // the pictures before them; the first failure is the one reported.
    const auto drain = [&] {
        // Ends the loop should `Finish` keep throwing.
        constexpr int kMostFailures = 1000;
        std::exception_ptr first;
        for (int failures = 0; failures < kMostFailures; ++failures) {
            try {
                decoder.Finish();
                break;
            } catch (const std::exception&) {
                if (!first) first = std::current_exception();
            }
        }
        // Thrown even when a later `Finish` went well, so a damaged stream is reported although
        // its other pictures were written.
        if (first) std::rethrow_exception(first);
    };
    FeedAndDrain(decodeChunks, drain);
    if (hadInput && progress.Frames() == 0) throw std::runtime_error(input.Name() + " holds no picture");
    progress.PrintSummary();
}

}  // namespace host
