/*
 * Plays the application's side for a plug-in: it makes the objects that the plug-in asks for and
 * records what the plug-in says. A plug-in is handed the `Services` object, whose `CreateInstance`
 * picks the host class by class id. The definitions it gets there are filled in by its
 * registration calls and read back by the host afterwards. Debug reports and logging components
 * end in two separate `MessageLog` objects. All host objects share the host's `Environment`, which
 * counts them and can make their calls fail.
 */
#include "host/Host.h"

#include <cstdio>
#include <utility>

#include "host/SampleWriter.h"
#include "interfaces/Attributes.h"

namespace host {
namespace {

using HostBuffer = AttributeObject<BufferDescriptor>;

// Writes into a log that the host owns, so it must not be used after the host is gone. The first
// argument of both calls is dropped.
class LoggingComponent final : public HostObject<ILoggingComponent> {
public:
    LoggingComponent(Environment& environment, MessageLog& log) : HostObject(environment), log_(log) {}

    void Log(uint32_t, const char* text) override { log_.Add(text); }
    void LogFormatted(uint32_t, const char* format, va_list arguments) override {
        log_.AddFormatted(format, arguments);
    }

private:
    MessageLog& log_;
};

// One object with two interfaces: a plug-in that holds the factory reaches the debug sink through
// `QueryInterface`.
class Services final : public HostObject<ITQSComponentFactory, IDebugSink> {
public:
    explicit Services(Host& host) : HostObject(host.GetEnvironment()), host_(host) {}

    TQSResult CreateInstance(const Guid& classId, ITQSUnknown* outer, const Guid& interfaceId, void** out) override {
        *out = nullptr;
        if (outer) return kTqsNoAggregation;
        // A refusal looks like a lack of memory here, so that a plug-in's handling of failed
        // creation can be driven.
        if (Refuses()) return kTqsOutOfMemory;
        // `Make` yields an object with one reference, held by a temporary, and `QueryInterface`
        // adds the caller's. Once the temporary is gone only the caller's is left; if the
        // interface is not offered, the object is deleted at once.
        const auto hand = [&](const auto& object) { return object->QueryInterface(interfaceId, out); };
        Environment& environment = GetEnvironment();
        // Both kinds of format are the same host class, told apart by the flag.
        if (classId == kCdfClassId || classId == kUdfClassId) return hand(host_.NewDataFormat(classId == kCdfClassId));
        if (classId == BufferDescriptor::kClassId) return hand(Make<HostBuffer>(environment));
        if (classId == SampleDescription::kClassId) return hand(Make<SampleWriter>(environment));
        if (classId == IPluginDefinition::kClassId) return hand(Make<PluginDefinition>(environment));
        if (classId == IComponentDefinition::kClassId) return hand(Make<ComponentDefinition>(environment));
        if (classId == ILoggingComponent::kClassId)
            return hand(Make<LoggingComponent>(environment, host_.LoggedMessages()));
        return kTqsClassNotAvailable;
    }

    void Report(uint32_t, const char* text) override { host_.DebugMessages().Add(text); }
    void ReportFormatted(uint32_t, const char* format, va_list arguments) override {
        host_.DebugMessages().AddFormatted(format, arguments);
    }
    void HostSlot4() override {}
    void HostSlot5() override {}
    void HostSlot6() override {}

private:
    Host& host_;
};

}  // namespace

// The text is copied up to its terminating zero; `length` plays no part.
TQSResult PluginDefinition::SetName(const Guid&, const Guid&, const char16_t* text, uint32_t) {
    if (Refuses()) return kTqsFailure;
    name = text;
    return kTqsOk;
}

TQSResult PluginDefinition::Describe(const Guid& pluginId, int32_t, void*, const char16_t* file, const Guid&,
                                     const char16_t* makerText, int32_t, int32_t) {
    if (Refuses()) return kTqsFailure;
    id = pluginId;
    fileName = file;
    maker = makerText;
    return kTqsOk;
}

// `classId` is what `Plugin` later passes to the module to get the class factory.
TQSResult ComponentDefinition::Describe(const Guid& componentId, const Guid&, int32_t, void*,
                                        const Guid& componentClassId, const char16_t* text) {
    if (Refuses()) return kTqsFailure;
    id = componentId;
    classId = componentClassId;
    name = text;
    return kTqsOk;
}

void MessageLog::Add(const char* text) {
    const std::lock_guard lock(mutex_);
    messages_.emplace_back(text);
}

// Text beyond 511 characters is cut off. The lock is left to `Add`, because the mutex cannot be
// taken twice by one thread.
void MessageLog::AddFormatted(const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    Add(text);
}

// The log is empty afterwards, so a message is handed out once.
std::vector<std::string> MessageLog::Take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(messages_, {});
}

// `services_` is the last member: it is built when the environment exists, and destroyed while the
// environment can still count it out.
Host::Host() : services_(Ref<ITQSComponentFactory>::Adopt(new Services(*this))) {}

bool Host::IsEverythingReleased() const {
    // What remains is the `Services` object itself, with the one reference that `services_` holds.
    return environment_.liveObjects == 1 && static_cast<const Services&>(*services_).References() == 1;
}

Ref<BufferDescriptor> Host::NewBuffer(const void* data, size_t size) {
    auto buffer = Ref<BufferDescriptor>::Adopt(new HostBuffer(environment_));
    Describe(*buffer, data, size);
    // Reading an attribute that was never set is an error, so the neutral values are written out.
    Set(*buffer, BDA_Status, BD_BufferStatus_t::None);
    Set(*buffer, BDA_LinePitch, 0);
    Set(*buffer, BDA_FieldGap, 0);
    Set(*buffer, BDA_ExtraLinesValid, _tqsBool::False);
    Set(*buffer, BDA_PassThroughFlag, _tqsBool::False);
    return buffer;
}

void Describe(BufferDescriptor& buffer, const void* data, size_t size) {
    // An attribute keeps the type of its first value, so the pointer is stored as plain `void*`
    // for input and output memory alike.
    Set(buffer, BDA_Data, const_cast<void*>(data));
    Set(buffer, BDA_BufferSize, static_cast<uint32_t>(size));
}

}  // namespace host
