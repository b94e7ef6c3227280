// A stand-in for the editing application: the object that a plug-in is handed, and the maker of all other host objects.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "host/DataFormat.h"
#include "host/HostObject.h"

namespace host {

struct PluginDefinition final : HostObject<IPluginDefinition> {
    using HostObject::HostObject;

    TQSResult SetName(const Guid& nameId, const Guid& nameKind, const char16_t* text, uint32_t length) override;
    TQSResult Describe(const Guid& pluginId, int32_t kind, void* reserved, const char16_t* file, const Guid& categoryId,
                       const char16_t* makerText, int32_t major, int32_t minor) override;
    void HostSlot4() override {}
    void HostSlot5() override {}

    Guid id;
    std::u16string name, fileName, maker;
};

struct ComponentDefinition final : HostObject<IComponentDefinition> {
    using HostObject::HostObject;

    TQSResult Describe(const Guid& componentId, const Guid& categoryId, int32_t kind, void* reserved,
                       const Guid& componentClassId, const char16_t* text) override;
    void HostSlot3() override {}
    void HostSlot4() override {}
    void HostSlot5() override {}

    Guid id, classId;
    std::u16string name;
};

// Collects texts from any thread.
class MessageLog {
public:
    void Add(const char* text);
    void AddFormatted(const char* format, va_list arguments);
    std::vector<std::string> Take();

private:
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

// It must outlive every object that it made.
class Host {
public:
    Host();

    ITQSUnknown& Interface() const { return *services_; }
    ITQSComponentFactory& Factory() const { return *services_; }
    Environment& GetEnvironment() { return environment_; }

    // What reached the debug sink, and what reached a logging component.
    MessageLog& DebugMessages() { return debugMessages_; }
    MessageLog& LoggedMessages() { return loggedMessages_; }

    // Whether every object that the host made is gone, and every reference to the host itself given back.
    bool IsEverythingReleased() const;

    Ref<DataFormat> NewDataFormat(bool compressed) { return Make<DataFormat>(environment_, compressed); }
    // A descriptor of the caller's memory.
    Ref<BufferDescriptor> NewBuffer(const void* data = nullptr, size_t size = 0);

private:
    Environment environment_;
    MessageLog debugMessages_;
    MessageLog loggedMessages_;
    Ref<ITQSComponentFactory> services_;
};

// Points `buffer` at other memory.
void Describe(BufferDescriptor& buffer, const void* data, size_t size);

}  // namespace host
