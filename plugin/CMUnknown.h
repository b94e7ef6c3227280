// The base of codec-manager objects: their connection to the host's diagnostics, and access to their registered
// parameters.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "plugin/ParameterRegistry.h"
#include "plugin/TQSUnknown.h"

namespace plugin {

// The only level that also reaches the debug sink.
inline constexpr uint32_t kLogError = 1;

class CCMUnknown : public CTQSUnknown {
public:
    CCMUnknown(ITQSUnknown* outer, const Guid& codecId) : CTQSUnknown(outer), codecId_(codecId) {}

    // Fails when the host has no debug sink. A missing logging component is tolerated.
    TQSResult InitializeInstance(ITQSUnknown* host) override;
    TQSResult RecreateLoggingComponent();

    void LogMessage(uint32_t level, const char* text);
    // The host does the formatting.
    [[gnu::format(printf, 3, 4)]] void LogFormattedMessage(uint32_t level, const char* format, ...);

    // A failing accessor has written nothing, and logs nothing.
    template <typename T>
    CMResult GetParameter(const Guid& id, T* value) {
        if (!value) return kCmBadArguments;
        const ParameterEntry* entry = FindParameter(id);
        if (!entry) return kCmParameterNotRegistered;
        if (entry->typeName != kTypeName<T>) return kCmParameterTypeMismatch;
        std::memcpy(value, StorageOf(*entry), sizeof(T));
        return kCmOk;
    }

    template <typename T>
    CMResult SetParameter(const Guid& id, T value) {
        const ParameterEntry* entry = FindParameter(id);
        if (CMResult refusal = CheckWritable(entry)) return refusal;
        if (entry->typeName != kTypeName<T>) return kCmParameterTypeMismatch;
        Store(*entry, value);
        return kCmOk;
    }

    // Also widens the value to the registered type.
    template <typename T>
    CMResult SetNumericParameter(const Guid& id, T value) {
        const ParameterEntry* entry = FindParameter(id);
        if (CMResult refusal = CheckWritable(entry)) return refusal;
        if (!IsCompatibleValueType(kTypeName<T>, entry->typeName)) return kCmParameterTypeMismatch;
        VisitArithmeticType(entry->typeName,
                            [&]<typename Target>(Target) { Store(*entry, static_cast<Target>(value)); });
        return kCmOk;
    }

    // `size` brings the room in `text` and takes back the length of the text.
    CMResult GetStringParameter(const Guid& id, char* text, uint32_t* size);
    // Stores at most `size` bytes, the terminator included.
    CMResult SetStringParameter(const Guid& id, const char* text, uint32_t size);

    void SetParameterLock() { parametersLocked_ = true; }
    void ClearParameterLock() { parametersLocked_ = false; }

protected:
    // Valid after `InitializeInstance`.
    ITQSUnknown& Host() const { return *host_; }

    // Logs an error and passes its code on.
    CMResult Fail(CMResult code, const char* message);

private:
    const ParameterEntry* FindParameter(const Guid& id) const;
    CMResult CheckWritable(const ParameterEntry* entry) const;
    char* StorageOf(const ParameterEntry& entry) { return reinterpret_cast<char*>(this) + entry.offset; }

    template <typename T>
    void Store(const ParameterEntry& entry, T value) {
        std::memcpy(StorageOf(entry), &value, sizeof(T));
    }

    Ref<IDebugSink> debugSink_;
    Ref<ILoggingComponent> logging_;
    ITQSUnknown* host_ = nullptr;  // not counted: the host outlives its codecs
    Guid codecId_;
    bool parametersLocked_ = false;
};

}  // namespace plugin
