/*
 * Connects a codec object to the host's debug sink and logging component, and moves text
 * parameters in and out of the object's own storage. Until initialisation has stored those
 * connections, messages are dropped. Both text accessors find the entry by codec id and parameter
 * id and finish their checks before touching storage, so a refused call changes neither side.
 */
#include "plugin/CMUnknown.h"

#include <cstdarg>

namespace plugin {

TQSResult CCMUnknown::InitializeInstance(ITQSUnknown* host) {
    // Must come first, because `RecreateLoggingComponent` reaches the host through this pointer.
    host_ = host;
    const TQSResult result = Query(*host, debugSink_);
    RecreateLoggingComponent();
    return result;
}

TQSResult CCMUnknown::RecreateLoggingComponent() {
    Ref<ITQSComponentFactory> factory;
    if (TQSResult result = Query(Host(), factory)) return result;
    return factory ? Create(*factory, logging_) : kTqsNullPointer;
}

void CCMUnknown::LogMessage(uint32_t level, const char* text) {
    if (debugSink_ && level == kLogError) debugSink_->Report(level, text);
    if (logging_) logging_->Log(level, text);
}

void CCMUnknown::LogFormattedMessage(uint32_t level, const char* format, ...) {
    // Each receiver uses its list up.
    va_list arguments;
    if (debugSink_ && level == kLogError) {
        va_start(arguments, format);
        debugSink_->ReportFormatted(level, format, arguments);
        va_end(arguments);
    }
    if (logging_) {
        va_start(arguments, format);
        logging_->LogFormatted(level, format, arguments);
        va_end(arguments);
    }
}

CMResult CCMUnknown::Fail(CMResult code, const char* message) {
    LogMessage(kLogError, message);
    return code;
}

const ParameterEntry* CCMUnknown::FindParameter(const Guid& id) const {
    const auto found = ParameterRegistry().find({codecId_, id});
    return found == ParameterRegistry().end() ? nullptr : &found->second;
}

// Callers may dereference `entry` only after this returns `kCmOk`, since a null entry is refused
// here.
CMResult CCMUnknown::CheckWritable(const ParameterEntry* entry) const {
    if (!entry) return kCmParameterNotRegistered;
    return entry->lockable && parametersLocked_ ? kCmParameterLocked : kCmOk;
}

CMResult CCMUnknown::GetStringParameter(const Guid& id, char* text, uint32_t* size) {
    const ParameterEntry* entry = FindParameter(id);
    if (!entry) return kCmParameterNotRegistered;
    if (!text || !size) return kCmBadArguments;
    if (entry->typeName != kTypeName<char*>) return kCmParameterNotRegistered;

    const std::string_view value = StorageOf(*entry);
    // The terminator needs room too: a text of 5 characters fits when `*size` is 6, but not when
    // it is 5.
    if (value.size() >= *size) return kCmTextDoesNotFit;
    std::memcpy(text, value.data(), value.size() + 1);
    *size = static_cast<uint32_t>(value.size());
    return kCmOk;
}

CMResult CCMUnknown::SetStringParameter(const Guid& id, const char* text, uint32_t size) {
    const ParameterEntry* entry = FindParameter(id);
    if (CMResult refusal = CheckWritable(entry)) return refusal;
    if (size > kTextValueSize) return kCmTextTooLong;
    if (size == 0) return kCmTextDoesNotFit;
    if (!text) return kCmBadArguments;
    if (entry->typeName != kTypeName<char*>) return kCmParameterNotRegistered;

    char* stored = StorageOf(*entry);
    // One byte is held back for the terminator, so "abcdef" with a `size` of 4 is stored as "abc".
    // A shorter text ends the loop at its own terminator.
    for (uint32_t room = size - 1; room > 0 && *text != '\0'; --room) *stored++ = *text++;
    *stored = '\0';
    return kCmOk;
}

}  // namespace plugin
