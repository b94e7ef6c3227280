/*
 * Brings a codec module to life and turns its failures into exceptions. `Module` loads the library
 * and resolves its entry points; `Plugin` registers plug-in and codec, learns the codec's class id
 * from the registration, and starts the module. Only then can `CreateCodec` ask for the class
 * factory and, through it, for instances. One `Check` handles results of the module's entry
 * points, the other those of a codec, which can be asked for details.
 */
#include "host/Plugin.h"

#include <cstdio>

namespace host {
namespace {

void Check(TQSResult result, const char* action) {
    if (!Failed(result)) return;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    throw CodecError(std::string(action) + " failed with " + code, static_cast<uint32_t>(result));
}

std::string ErrorText(ICMDebug& debug, int32_t code) {
    // The codec is told of 200 bytes, so the last one stays zero and ends the text even if the
    // record is full.
    char record[201] = {};
    debug.GetCodecErrorText(code, record, sizeof record - 1);
    const std::string padded = record;
    // For a text of blanks alone the search gives `npos`, and adding 1 wraps to 0: the result is
    // empty.
    return padded.substr(0, padded.find_last_not_of(" \t") + 1);
}

}  // namespace

Module::Module(const std::filesystem::path& path)
    : library(path),
      registerPlugin(library.Find<RegisterPluginFunction>(1, "QLB2RegisterPlugin")),
      registerComponent(library.Find<RegisterComponentFunction>(2, "QLB2RegisterComponent")),
      getClassFactory(library.Find<GetClassFactoryFunction>(3, "QLB2GetClassFactory")),
      canUnloadNow(library.Find<CanUnloadNowFunction>(4, "QLB2CanUnloadNow")),
      startup(library.Find<StartupFunction>(5, "QLB2Startup")),
      shutdown(library.Find<ShutdownFunction>(6, "QLB2Shutdown")) {
    // One absent entry point is enough to reject the file, so users of a `Module` need no null
    // checks.
    if (!registerPlugin || !registerComponent || !getClassFactory || !canUnloadNow || !startup || !shutdown)
        throw std::runtime_error(path.string() + " is not a codec plug-in");
}

void Check(ICodec& codec, CMResult result, const char* action) {
    if (result == kCmOk) return;
    std::string message = std::string(action) + " failed with result " + std::to_string(result);
    Ref<ICMDebug> debug;
    int32_t code = 0;
    // The details are optional: without the debug interface or a negative code, the message ends
    // with the plain result.
    if (!Failed(Query(codec, debug)) && debug->GetLastCodecError(&code) == kCmOk && code < 0)
        message += ": " + ErrorText(*debug, code);
    throw CodecError(message, result, code);
}

Plugin::Plugin(Host& host, const std::filesystem::path& path) : host_(host), module_(path) {
    Ref<IPluginDefinition> plugin;
    Ref<IComponentDefinition> component;
    Check(module_.registerPlugin(&host_.Interface(), plugin.Receive()), "registering the plug-in");
    Check(module_.registerComponent(&host_.Interface(), 0, component.Receive()), "registering the codec");
    // The cast relies on the definition being the one that the host's own factory made for the
    // plug-in.
    classId_ = static_cast<ComponentDefinition&>(*component).classId;
    Check(module_.startup(&host_.Interface()), "starting the plug-in");
}

// The body runs before `module_` is destroyed, so the library is still loaded for this call.
Plugin::~Plugin() { module_.shutdown(); }

Ref<ICodec> Plugin::CreateCodec() const {
    ITQSUnknown* services = &host_.Interface();
    Ref<ITQSClassFactory> factory;
    Ref<ICodec> codec;
    const auto getFactory = [&](void** out) {
        return module_.getClassFactory(services, &classId_, &ITQSClassFactory::kId, out);
    };
    // `factory` is captured by reference and used only when the lambda runs, after the first
    // `Check` below has passed.
    const auto create = [&](void** out) { return factory->CreateInstance(services, nullptr, ICodec::kId, out); };
    Check(ReceiveFrom(factory, getFactory), "getting the class factory");
    Check(ReceiveFrom(codec, create), "creating the codec");
    return codec;
}

}  // namespace host
