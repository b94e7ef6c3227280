// write-clip WIDTH HEIGHT FRAMES FILE: the generated clip as raw 8-bit YCbCr frames, for the tests of the command line.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "host/Clip.h"

namespace {

// A positive number, or 0.
int Positive(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

int Refuse(const char* reason) {
    std::fprintf(stderr, "write-clip WIDTH HEIGHT FRAMES FILE: %s\n", reason);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return Refuse("four arguments are needed");
    const int width = Positive(argv[1]), height = Positive(argv[2]), frames = Positive(argv[3]);
    // A 4:2:2 frame takes an even width.
    if (width % 2 != 0 || width == 0 || height == 0 || frames == 0)
        return Refuse("the width must be positive and even, the height and the frames positive");
    const host::Clip clip(width, height);
    std::ofstream file(argv[4], std::ios::binary);
    if (!file) return Refuse("the file cannot be written");
    for (int frame = 0; frame < frames; ++frame) {
        const std::vector<uint8_t> bytes = clip.Interleaved422(frame);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return file.flush() ? 0 : Refuse("the clip could not be written whole");
}
