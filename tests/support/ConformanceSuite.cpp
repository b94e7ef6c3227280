/*
 * Finds the folder of conformance streams and loads its manifest, stream bytes and expected
 * digests. A missing manifest or digest file gives an empty list, whereas a missing stream throws.
 */
#include "tests/support/ConformanceSuite.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace support {

std::vector<uint8_t> ConformanceStream::Read() const {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<std::string> ConformanceStream::FrameDigests() const {
    std::ifstream file(path.parent_path() / "frames" / (Name() + ".md5"));
    return {std::istream_iterator<std::string>(file), {}};
}

std::filesystem::path ConformanceDirectory() {
    const char* chosen = std::getenv("H264_CONFORMANCE_DIR");
    // A variable that is set but empty counts as unset.
    return chosen && *chosen ? chosen : H264_DEFAULT_CONFORMANCE_DIR;
}

std::vector<ConformanceStream> ReadManifest(const std::filesystem::path& directory) {
    std::ifstream manifest(directory / "manifest.tsv");
    std::string line;
    std::getline(manifest, line);  // The column names.

    std::vector<ConformanceStream> streams;
    while (std::getline(manifest, line)) {
        std::istringstream columns(line);
        std::string file;
        std::string md5;
        // The name runs up to the tab and may contain spaces. The digest ends at white space, so
        // further columns are ignored, and a line lacking either field is skipped.
        if (std::getline(columns, file, '\t') >> md5) streams.push_back({directory / file, md5});
    }
    return streams;
}

}  // namespace support
