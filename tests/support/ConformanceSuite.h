// A folder of conformance streams, as its manifest.tsv lists them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

struct ConformanceStream {
    std::filesystem::path path;
    std::string md5;  // Of all frames in output order, as planar 4:2:0.

    std::string Name() const { return path.stem().string(); }
    // Throws std::runtime_error when the file cannot be read.
    std::vector<uint8_t> Read() const;
    // One digest per frame; none if the folder does not have them.
    std::vector<std::string> FrameDigests() const;
};

// $H264_CONFORMANCE_DIR, or else the folder that the build was configured with. It need not exist.
std::filesystem::path ConformanceDirectory();

// Empty when the folder has no manifest.
std::vector<ConformanceStream> ReadManifest(const std::filesystem::path& directory);

}  // namespace support
