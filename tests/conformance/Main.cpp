// Decodes every stream of a conformance folder and compares it with its published digest.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <future>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "Decoder/dsp/DecoderDsp.h"
#include "tests/conformance/Md5.h"
#include "tests/conformance/Sequences.h"
#include "tests/support/ConformanceSuite.h"
#include "tests/support/StreamDecoder.h"

namespace {

using support::ConformanceStream;

// The exit status that common test drivers, such as Automake's, take as skipped.
constexpr int kExitSkipped = 77;

// Adds the planes in the order luma, Cb, Cr. The order matters, because one digest runs over all
// frames of a stream.
void AddFrame(Md5& md5, const support::DecodedFrame& frame) {
    md5.Add(frame.luma);
    if (frame.cb.empty()) {
        // Half the luma size covers both chroma planes, a quarter each.
        md5.Add(std::vector<uint8_t>(frame.luma.size() / 2, 128));  // The digests take 4:0:0 as grey 4:2:0.
    } else {
        md5.Add(frame.cb);
        md5.Add(frame.cr);
    }
}

// Returns the first error, or 0.
int Decode(const ConformanceStream& stream, const decoder::DecoderOptions& options, const support::PictureSink& sink) {
    // All pieces feed the same sink, so a digest runs on across a change of size. The first piece
    // with errors ends the decoding.
    for (const std::vector<uint8_t>& piece : SplitAtSizeChanges(stream.Read()))
        if (const std::vector<int> errors = support::DecodeStreamTo(sink, piece, options); !errors.empty())
            return errors.front();
    return 0;
}

// Decodes the stream a second time with a digest per frame, since the digest of the whole stream
// cannot tell where it went wrong. It is called only after a run without errors.
std::string DescribeMismatch(const ConformanceStream& stream, const decoder::DecoderOptions& options) {
    std::vector<std::string> digests;
    Decode(stream, options, [&](const auto& picture) {
        Md5 md5;
        AddFrame(md5, support::CopyFrame(picture));
        digests.push_back(md5.Finish());
    });
    const std::vector<std::string> expected = stream.FrameDigests();
    const auto [wrong, right] = std::ranges::mismatch(digests, expected);
    std::string text = "wrong digest over " + std::to_string(digests.size()) + " frames";
    // One list is then the beginning of the other, as when frames are missing at the end, and
    // there is no differing frame to name, only the count. Frame numbers below start at 0.
    if (wrong == digests.end() || right == expected.end()) return text;
    return text + ", first at frame " + std::to_string(wrong - digests.begin());
}

// What went wrong; empty if nothing did.
std::string Check(const ConformanceStream& stream, const decoder::DecoderOptions& options) try {
    Md5 md5;
    const auto digest = [&](const auto& picture) { AddFrame(md5, support::CopyFrame(picture)); };
    if (const int error = Decode(stream, options, digest)) return "error " + std::to_string(error);
    return md5.Finish() == stream.md5 ? "" : DescribeMismatch(stream, options);
} catch (const std::exception& failure) {
    // An exception becomes the fault of this stream. Otherwise it would come out of run.get() in
    // CheckEveryWay and end the whole program through the handler in main.
    return failure.what();
}

// With the plain and the vector kernels, each without and with workers.
std::string CheckEveryWay(const ConformanceStream& stream) {
    // All four runs are started before any is awaited. They are read in starting order, so the
    // fault reported is that of the first failing way in the list, not of the first to finish. On
    // an early return, the destructors of the remaining futures wait for their runs.
    std::vector<std::pair<std::string, std::future<std::string>>> runs;
    for (bool plain : {false, true})
        for (bool threading : {false, true}) {
            // Without a table the decoder picks its kernels itself; the label calls that choice
            // vector.
            const decoder::DecoderOptions options{.threading = threading,
                                                  .kernels = plain ? &decoder::PlainDecoderDspTable() : nullptr};
            const std::string way =
                std::string(plain ? "plain" : "vector") + " kernels" + (threading ? ", workers" : "");
            runs.emplace_back(way, std::async(std::launch::async, Check, stream, options));
        }
    for (auto& [way, run] : runs)
        if (std::string fault = run.get(); !fault.empty()) return fault.append(" (").append(way).append(")");
    return "";
}

// Continuous integration must not pass for want of the streams.
int ReportNoStreams(const std::string& directory, bool maySkip) {
    std::cout << "No streams are listed in " << directory << "/manifest.tsv\n";
    const char* ci = std::getenv("CI");
    // Skipping needs both the default folder and a CI variable that is not exactly "true". A
    // folder named on the command line has to contain streams.
    return maySkip && !(ci && std::string_view(ci) == "true") ? kExitSkipped : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) try {
    std::string directory = support::ConformanceDirectory().string();
    std::vector<std::string> only;
    CLI::App app("Checks the decoder against H.264 conformance streams.");
    const CLI::Option* given = app.add_option("DIR", directory, "Folder with manifest.tsv")->capture_default_str();
    app.add_option("--only", only, "Names of the streams to check, without extension")->delimiter(',');
    CLI11_PARSE(app, argc, argv);

    const std::vector<ConformanceStream> streams = support::ReadManifest(directory);
    if (streams.empty()) return ReportNoStreams(directory, given->empty());

    int passed = 0;
    int failed = 0;
    for (const ConformanceStream& stream : streams) {
        // A name given to --only that matches no stream is not reported by itself, but if none
        // matches, `passed` stays 0 and the program fails.
        if (!only.empty() && std::find(only.begin(), only.end(), stream.Name()) == only.end()) continue;
        const std::string fault = CheckEveryWay(stream);
        ++(fault.empty() ? passed : failed);
        std::cout << stream.path.filename().string() << ": " << (fault.empty() ? "ok" : "FAILED, " + fault)
                  << std::endl;
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 && passed > 0 ? EXIT_SUCCESS : EXIT_FAILURE;
} catch (const std::exception& failure) {
    std::cerr << failure.what() << '\n';
    return EXIT_FAILURE;
}
