// Binary files for the command line, where "-" is a standard stream. Every failure throws with the file's name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace host {

class File {
public:
    static File OpenInput(const std::string& path);
    // Refuses to open what `input` reads, under whatever name.
    static File OpenOutput(const std::string& path, const File& input);

    // Returns the bytes read, which are fewer than asked only at the end of the file.
    size_t Read(std::span<uint8_t> bytes);
    // Nothing is buffered, so what was written stays written whatever happens next.
    void Write(std::span<const uint8_t> bytes);

    const std::string& Name() const { return name_; }

private:
    File(const std::string& path, bool writing);
    [[noreturn]] void Fail(const char* action) const;

    std::string name_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream_;
};

bool IsTerminal(std::FILE* stream);

// Makes a write to a closed pipe, or beyond the size limit for files, fail like any other.
void ReportWriteFailuresAsErrors();

}  // namespace host
