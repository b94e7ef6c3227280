/*
 * Reads and writes binary files or standard streams through C streams, and turns their failures
 * into exceptions. The input is opened first and probed with one byte; opening the output then
 * compares the identity of both files, so that the input is not emptied by its own conversion. The
 * platform branches supply that identity and the binary mode, and the rest of the code is shared.
 */
#include "host/cli/Files.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace host {
namespace {

// The volume and the number of a regular file; nothing for pipes, devices and what does not exist.
using FileIdentity = std::optional<std::pair<uint64_t, uint64_t>>;

#ifdef _WIN32

FileIdentity IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) return std::nullopt;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // Halves 1 and 2 give 4,294,967,298.
    return {{info.dwVolumeSerialNumber, uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow}};
}

FileIdentity IdentityOf(std::FILE* stream) {
    return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

FileIdentity IdentityOf(const std::string& path) {
    const HANDLE handle =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const FileIdentity identity = IdentityOfHandle(handle);
    CloseHandle(handle);
    return identity;
}

std::FILE* InBinaryMode(std::FILE* stream) {
    _setmode(_fileno(stream), _O_BINARY);
    return stream;
}

#else

FileIdentity IdentityOfStatus(const struct stat& status) {
    return S_ISREG(status.st_mode) ? FileIdentity({status.st_dev, status.st_ino}) : std::nullopt;
}

FileIdentity IdentityOf(std::FILE* stream) {
    struct stat status;
    return fstat(fileno(stream), &status) == 0 ? IdentityOfStatus(status) : std::nullopt;
}

FileIdentity IdentityOf(const std::string& path) {
    struct stat status;
    // `stat` follows symbolic links, so a link to the input has the input's identity.
    return stat(path.c_str(), &status) == 0 ? IdentityOfStatus(status) : std::nullopt;
}

std::FILE* InBinaryMode(std::FILE* stream) { return stream; }

#endif

}  // namespace

File::File(const std::string& path, bool writing) : name_(path), stream_(nullptr, std::fclose) {
    if (path == "-") {
        name_ = writing ? "standard output" : "standard input";
        // The deleter does nothing, so the standard streams stay open when the `File` goes.
        stream_ = {InBinaryMode(writing ? stdout : stdin), [](std::FILE*) { return 0; }};
        return;
    }
    stream_.reset(std::fopen(path.c_str(), writing ? "wb" : "rb"));
    if (!stream_) Fail("open");
}

File File::OpenInput(const std::string& path) {
    File file(path, false);
    // A directory opens but cannot be read: find that out before the output is touched.
    std::ungetc(std::fgetc(file.stream_.get()), file.stream_.get());
    // An empty file passes: reaching the end is no error, and pushing back `EOF` does nothing.
    if (std::ferror(file.stream_.get())) file.Fail("read");
    return file;
}

File File::OpenOutput(const std::string& path, const File& input) {
    const FileIdentity identity = path == "-" ? IdentityOf(stdout) : IdentityOf(path);
    // Must come before the file is opened for writing, which would already empty it. Without an
    // identity, as for a pipe, nothing is compared.
    if (identity && identity == IdentityOf(input.stream_.get()))
        throw std::runtime_error("the output would overwrite the input, " + input.name_);
    return File(path, true);
}

void File::Fail(const char* action) const {
    // Taken before the strings are built, which could change `errno`.
    const char* reason = std::strerror(errno);
    throw std::runtime_error(std::string("cannot ") + action + " " + name_ + ": " + reason);
}

size_t File::Read(std::span<uint8_t> bytes) {
    const size_t count = std::fread(bytes.data(), 1, bytes.size(), stream_.get());
    if (std::ferror(stream_.get())) Fail("read");
    return count;
}

void File::Write(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    // Flushing each time makes a full disk fail here, where it can throw, and not at closing,
    // where the result is dropped.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_.get()) != bytes.size() || std::fflush(stream_.get()) != 0)
        Fail("write");
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

void ReportWriteFailuresAsErrors() {
#ifndef _WIN32
    // By default either signal ends the process. Once ignored, the write returns an error and
    // `Write` throws.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace host
