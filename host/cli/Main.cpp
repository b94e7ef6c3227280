// codec-host: drives the plug-in from the command line, as the editing application would.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/Formats.h"
#include "host/cli/Commands.h"
#include "host/cli/Files.h"

namespace {

std::string LayoutNames() {
    std::string names;
    for (const host::PixelLayout& layout : host::kPixelLayouts)
        names.append(names.empty() ? "" : ", ").append(layout.name);
    return names;
}

CLI::App* AddConversion(CLI::App& app, const char* name, const char* description, host::Conversion& conversion) {
    CLI::App* command = app.add_subcommand(name, description);
    command->add_option("--format", conversion.formatId, "Compression id, as `formats` lists it")->required();
    command->add_option("--pixels", conversion.pixels, "Layout of the raw frames: " + LayoutNames())
        ->capture_default_str();
    command->add_option("IN", conversion.input, "Input file, or - for standard input")->required();
    command->add_option("OUT", conversion.output, "Output file, or - for standard output")->required();
    return command;
}

// What the module told the host's debug sink, on the same line. A codec that is refused its formats has no text of
// its own for the refusal, and this is where the module says why.
std::string ModuleMessages(host::Host& host) {
    std::vector<std::string> texts;
    for (std::string text : host.DebugMessages().Take()) {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
    }
    std::string line;
    for (const std::string& text : texts) line += (line.empty() ? ": " : "; ") + text;
    return line;
}

int Run(int argc, char** argv) {
    CLI::App app("A stand-in host for the H.264 codec plug-in.", "codec-host");
    // Set before the subcommands, which copy it: on Windows a file name such as "/tmp/clip.yuv", which Wine passes for
    // every Linux path, would otherwise be read as an option.
    app.allow_windows_style_options(false);
    app.require_subcommand(1)->fallthrough();
    std::string modulePath;
    host::Conversion conversion;
    app.add_option("--plugin", modulePath, "The module to load (default: the one beside this program)");
    const CLI::App* formats = app.add_subcommand("formats", "List the compression formats");
    const CLI::App* encode = AddConversion(app, "encode", "Encode raw frames into an Annex B stream", conversion);
    const CLI::App* decode = AddConversion(app, "decode", "Decode an Annex B stream into raw frames", conversion);
    const CLI::App* demo = app.add_subcommand("demo", "Encode and decode a generated clip in a few formats");
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& help) {
        return app.exit(help);
    }

    host::ReportWriteFailuresAsErrors();
    host::Host host;
    try {
        const host::Plugin plugin(host,
                                  modulePath.empty() ? host::DefaultModulePath() : std::filesystem::path(modulePath));
        if (*formats) host::PrintFormats(plugin);
        if (*encode) host::EncodeFile(plugin, conversion);
        if (*decode) host::DecodeFile(plugin, conversion);
        if (*demo) host::RunDemo(plugin);
    } catch (const host::CodecError& error) {
        if (error.codecCode != 0) throw;
        throw std::runtime_error(error.what() + ModuleMessages(host));
    }
    if (std::fflush(stdout) != 0) throw std::runtime_error("cannot write standard output");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "codec-host: %s (see --help)\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "codec-host: %s\n", error.what());
        return 1;
    }
}
