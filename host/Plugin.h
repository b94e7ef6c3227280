// The codec module, loaded, registered and started the way the editing application does it.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "host/Host.h"
#include "host/Library.h"
#include "interfaces/ICodec.h"

namespace host {

// The module and its entry points, not yet called. Throws std::runtime_error for a file that is no such module.
struct Module {
    explicit Module(const std::filesystem::path& path = DefaultModulePath());

    Library library;
    RegisterPluginFunction* registerPlugin;
    RegisterComponentFunction* registerComponent;
    GetClassFactoryFunction* getClassFactory;
    CanUnloadNowFunction* canUnloadNow;
    StartupFunction* startup;
    ShutdownFunction* shutdown;
};

// A call that the module refused.
struct CodecError : std::runtime_error {
    CodecError(const std::string& message, uint32_t result_, int32_t codecCode_ = 0)
        : std::runtime_error(message), result(result_), codecCode(codecCode_) {}

    uint32_t result;
    int32_t codecCode;  // from `ICMDebug`, or 0
};

// Throws a `CodecError` with the codec's own text unless `result` is 0.
void Check(ICodec& codec, CMResult result, const char* action);

// It must outlive its codec instances. Every failure throws.
class Plugin {
public:
    explicit Plugin(Host& host, const std::filesystem::path& path = DefaultModulePath());
    ~Plugin();

    Host& GetHost() const { return host_; }
    const Module& GetModule() const { return module_; }

    Ref<ICodec> CreateCodec() const;

private:
    Host& host_;
    Module module_;
    Guid classId_;
};

}  // namespace host
