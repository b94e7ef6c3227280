// write-clip WIDTH HEIGHT FRAMES FILE: the generated clip as raw 8-bit YCbCr frames, for the tests of the command line.
#include <fstream>
#include <string>

#include "host/Clip.h"

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const host::Clip clip(std::stoi(argv[1]), std::stoi(argv[2]));
    std::ofstream file(argv[4], std::ios::binary);
    for (int frame = 0; frame < std::stoi(argv[3]); ++frame) {
        const std::vector<uint8_t> bytes = clip.Interleaved422(frame);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return file.flush() ? 0 : 1;
}
