// The host's component framework: counted objects, their factories, registration and diagnostics.
//
// The host calls by slot number, so the order of the virtual functions in every interface is binding.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "interfaces/Guid.h"
#include "interfaces/Results.h"

// The root of the interfaces here, laid out as COM's IUnknown, whose id it shares. Its functions
// take slots 0 to 2, so an interface derived from it starts at slot 3. Adding a virtual function
// here, even a destructor, would shift the slots of them all.
struct ITQSUnknown {
    static constexpr Guid kId = ParseGuid("00000000-0000-0000-C000-000000000046");

    // By COM's rules a successful query adds a reference, which the caller gives back with
    // `Release`.
    virtual TQSResult QueryInterface(const Guid& interfaceId, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
};

struct ITQSClassFactory : ITQSUnknown {
    // Each interface needs a `kId` of its own; without one, the name would silently mean the id
    // inherited from `ITQSUnknown`.
    static constexpr Guid kId = ParseGuid("80996EEE-7FCF-11D6-ACA8-00306542A024");

    // Takes no class id, because `GetClassFactoryFunction` has already been given one.
    virtual TQSResult CreateInstance(ITQSUnknown* host, ITQSUnknown* outer, const Guid& interfaceId, void** out) = 0;
};

// Makes the host's own objects.
struct ITQSComponentFactory : ITQSUnknown {
    static constexpr Guid kId = ParseGuid("382B6A96-7FD0-11D6-BCFE-00306542A024");

    // `classId` says what to make and `interfaceId` which interface to return, so a `kClassId`
    // below goes with the `kId` of the same struct.
    virtual TQSResult CreateInstance(const Guid& classId, ITQSUnknown* outer, const Guid& interfaceId, void** out) = 0;
};

// Here and below, `HostSlotN` holds the place of an operation that the module never calls.
struct IPluginDefinition : ITQSUnknown {
    static constexpr Guid kId = ParseGuid("00EEF015-7FD0-11D6-8485-00306542A024");
    static constexpr Guid kClassId = ParseGuid("6F8508AE-7295-11D6-8952-0030658A6504");

    virtual TQSResult SetName(const Guid& nameId, const Guid& nameKind, const char16_t* name, uint32_t length) = 0;
    virtual void HostSlot4() = 0;
    virtual void HostSlot5() = 0;
    // Slot 6: `SetName` has 3 and the placeholders have 4 and 5. Removing a placeholder would send
    // this call to a different host function.
    virtual TQSResult Describe(const Guid& pluginId, int32_t kind, void* reserved, const char16_t* fileName,
                               const Guid& categoryId, const char16_t* maker, int32_t major, int32_t minor) = 0;
};

struct IComponentDefinition : ITQSUnknown {
    static constexpr Guid kId = ParseGuid("1718A226-7FD0-11D6-BD1D-00306542A024");
    static constexpr Guid kClassId = ParseGuid("6C422BFA-70E5-11D6-8CDD-0030658A6504");

    virtual void HostSlot3() = 0;
    virtual void HostSlot4() = 0;
    virtual void HostSlot5() = 0;
    virtual TQSResult Describe(const Guid& componentId, const Guid& categoryId, int32_t kind, void* reserved,
                               const Guid& classId, const char16_t* name) = 0;
};

struct IDebugSink : ITQSUnknown {
    static constexpr Guid kId = ParseGuid("908C3A6B-F119-11D6-AD24-00039383008C");

    virtual void Report(uint32_t level, const char* text) = 0;
    virtual void HostSlot4() = 0;
    virtual void HostSlot5() = 0;
    virtual void HostSlot6() = 0;
    // Slot 7, against 4 for `LogFormatted` in `ILoggingComponent`, so the two interfaces are not
    // interchangeable. A call may use up `arguments`; to pass the same ones on twice, copy them
    // with `va_copy` first.
    virtual void ReportFormatted(uint32_t level, const char* format, va_list arguments) = 0;
};

struct ILoggingComponent : ITQSUnknown {
    static constexpr Guid kId = ParseGuid("24EC59BE-92B7-4EF7-FEB6-666215F5299D");
    static constexpr Guid kClassId = ParseGuid("0FAC8D5E-9D2B-4A2E-B30D-457D4548E1BB");

    virtual void Log(uint32_t level, const char* text) = 0;
    virtual void LogFormatted(uint32_t level, const char* format, va_list arguments) = 0;
};

// The module's exports, in the order of their ordinals 1 to 6.
using RegisterPluginFunction = TQSResult(ITQSUnknown* host, IPluginDefinition** out);
using RegisterComponentFunction = TQSResult(ITQSUnknown* host, uint32_t index, IComponentDefinition** out);
using GetClassFactoryFunction = TQSResult(ITQSUnknown* host, const Guid* classId, const Guid* interfaceId, void** out);
using CanUnloadNowFunction = TQSResult(void* host);
using StartupFunction = TQSResult(ITQSUnknown* host);
using ShutdownFunction = TQSResult();
