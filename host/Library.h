// A dynamic library, loaded for as long as the object lives.
#pragma once

#include <filesystem>
#include <memory>

namespace host {

class Library {
public:
    // Throws std::runtime_error with the system's reason.
    explicit Library(const std::filesystem::path& path);

    // Windows looks the export up by `ordinal`, as the editing application does; Linux by `name`. Null when absent.
    template <typename Function>
    Function* Find(int ordinal, const char* name) const {
        return reinterpret_cast<Function*>(FindExport(ordinal, name));
    }

private:
    void* FindExport(int ordinal, const char* name) const;

    std::unique_ptr<void, void (*)(void*)> handle_;
};

// The module that was built with the running program.
std::filesystem::path DefaultModulePath();

}  // namespace host
