// The module's six entry points. The host calls them one at a time.
#include <utility>

#include "codec/H264LGXCodec.h"
#include "plugin/ClassFactory.h"
#include "plugin/ModuleState.h"

namespace {

using namespace plugin;

constexpr Guid kPluginId = ParseGuid("5E3F8067-C957-4880-9620-8968C613645B");

// The host's own values, handed back to it unchanged.
constexpr Guid kPluginCategory = ParseGuid("15B67E7A-7FC5-11D6-B0F5-00306542A024");
constexpr Guid kPluginNameId = ParseGuid("3C099C4A-7FD2-11D6-9AEF-00306542A024");
constexpr Guid kPluginNameKind = ParseGuid("40C6B9BA-7103-11D6-BB30-0030658A6504");
constexpr Guid kComponentCategory = ParseGuid("D5960204-709B-11D6-91B2-0030658A6504");
constexpr int32_t kDefinitionKind = 2;
constexpr uint32_t kWholeText = 0xFFFFFFFF;

// Counted, but not a `Ref`: at process exit the host may be gone before a static destructor could release it.
ITQSComponentFactory* keptFactory = nullptr;
// The host object that gave it. The library stays loaded after the host unloads it, so a factory kept by a host that
// unloaded without shutting down is still here at the next load; a start-up by another host object forgets it. A
// start-up without a host names no other owner, so the factory stays kept for the shutdown to release.
const ITQSUnknown* keptFactoryHost = nullptr;

// Has the host make a definition object, lets `fill` describe it, and hands it over.
template <typename Definition, typename Fill>
TQSResult Define(ITQSUnknown& host, Definition*& out, Fill fill) {
    out = nullptr;
    return CatchAll([&] {
        Ref<ITQSComponentFactory> factory;
        Ref<Definition> definition;
        ThrowIfFailed(Query(host, factory));
        ThrowIfFailed(Create(Required(factory), definition));
        fill(Required(definition));
        out = definition.Detach();
        return kTqsOk;
    });
}

}  // namespace

// Exports.def gives the ordinals on Windows; Exports.map hides everything else on Linux.
#pragma GCC visibility push(default)
extern "C" {

RegisterPluginFunction QLB2RegisterPlugin;
RegisterComponentFunction QLB2RegisterComponent;
GetClassFactoryFunction QLB2GetClassFactory;
CanUnloadNowFunction QLB2CanUnloadNow;
StartupFunction QLB2Startup;
ShutdownFunction QLB2Shutdown;

}  // extern "C"
#pragma GCC visibility pop

TQSResult QLB2RegisterPlugin(ITQSUnknown* host, IPluginDefinition** out) {
    if (!host || !out) return kTqsNullPointer;
    return Define(*host, *out, [](IPluginDefinition& definition) {
        ThrowIfFailed(definition.Describe(kPluginId, kDefinitionKind, nullptr, u"CMZorvH264LGXCodecQ9.qlb",
                                          kPluginCategory, u"Zorv", 1, 1));
        ThrowIfFailed(definition.SetName(kPluginNameId, kPluginNameKind, u"H264LGX Codec Plugin", kWholeText));
    });
}

TQSResult QLB2RegisterComponent(ITQSUnknown* host, uint32_t index, IComponentDefinition** out) {
    if (!host || !out) return kTqsNullPointer;
    if (index != 0) return kTqsInvalidArgument;
    return Define(*host, *out, [](IComponentDefinition& definition) {
        ThrowIfFailed(definition.Describe(kCodecId, kComponentCategory, kDefinitionKind, nullptr, kCodecClassId,
                                          u"H264LGX Codec"));
    });
}

TQSResult QLB2GetClassFactory(ITQSUnknown* host, const Guid* classId, const Guid* interfaceId, void** out) {
    if (!host || !classId || !interfaceId || !out) return kTqsInvalidArgument;
    if (*classId != kCodecClassId) return kTqsClassNotAvailable;
    return CreateClassFactory(codec::CreateCodecInstance, *interfaceId, out);
}

TQSResult QLB2CanUnloadNow(void* host) {
    if (!host) return kTqsInvalidArgument;
    return GetLiveObjectCount() == 0 ? kTqsOk : kTqsFailure;
}

TQSResult QLB2Startup(ITQSUnknown* host) {
    return CatchAll([&] {
        TQSResult result = kTqsOk;
        // Forgotten, not released: it belongs to a host that may be gone.
        if (host && keptFactory && host != keptFactoryHost) keptFactory = nullptr;
        if (host && !keptFactory) {
            Ref<ITQSComponentFactory> factory;
            result = Query(*host, factory);
            ThrowIfFailed(result);
            keptFactory = factory.Detach();
            keptFactoryHost = host;
        }
        StartModule();
        return result;
    });
}

TQSResult QLB2Shutdown() {
    StopModule();
    if (keptFactory) std::exchange(keptFactory, nullptr)->Release();
    return kTqsOk;
}
