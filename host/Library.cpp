/*
 * Wraps the system's loader for dynamic libraries. Each platform supplies the same small set of
 * functions, and `Library` is written once on top of them, with `Close` as the deleter of its
 * handle.
 */
#include "host/Library.h"

#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {
namespace {

#ifdef _WIN32

void* Open(const std::filesystem::path& path) { return LoadLibraryW(path.c_str()); }
void Close(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
std::string LastError() { return "system error " + std::to_string(GetLastError()); }

void* Symbol(void* handle, int ordinal, const char* name) {
    const auto module = static_cast<HMODULE>(handle);
    // If both lookups fail they compare equal, and the null pointer is returned.
    const FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
    // Any library has an ordinal 1: the name shows that it is the right one.
    return byOrdinal == GetProcAddress(module, name) ? reinterpret_cast<void*>(byOrdinal) : nullptr;
}

std::filesystem::path ProgramPath() {
    std::wstring path(32768, L'\0');
    // The call returns the length it wrote, which trims the buffer to the path.
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

#else

// `RTLD_NOW` brings out unresolved functions here instead of at their first call, and `RTLD_LOCAL`
// keeps the module's symbols from serving libraries loaded later.
void* Open(const std::filesystem::path& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void Close(void* handle) { dlclose(handle); }
std::string LastError() { return dlerror(); }
void* Symbol(void* handle, int, const char* name) { return dlsym(handle, name); }
// On Linux this link leads to the running program's file.
std::filesystem::path ProgramPath() { return std::filesystem::read_symlink("/proc/self/exe"); }

#endif

}  // namespace

// An absolute path keeps the system from searching elsewhere.
Library::Library(const std::filesystem::path& path) : handle_(Open(std::filesystem::absolute(path)), Close) {
    // `unique_ptr` does not call its deleter for a null handle, so throwing here closes nothing.
    if (!handle_) throw std::runtime_error("cannot load " + path.string() + ": " + LastError());
}

void* Library::FindExport(int ordinal, const char* name) const { return Symbol(handle_.get(), ordinal, name); }

// The module is expected in the directory of the program, whatever the working directory is.
std::filesystem::path DefaultModulePath() { return ProgramPath().replace_filename("CMZorvH264LGXCodecQ9.qlb"); }

}  // namespace host
