/*
 * Creates codec instances, sets up what they need before they are configured, and answers the host
 * about errors and parameters. InitializeInstance starts the module and obtains the sample
 * description object through which encoding later describes its output. The error calls rely on
 * configured_, which is set once an implementation has been opened, and answer kCmNotStarted
 * before that. The 32-bit parameters depend on the current operation: an encoder reports constants
 * and drops what is set, while a decoder passes its option to and from the implementation.
 */
#include "codec/H264LGXCodec.h"

#include <algorithm>
#include <new>

#include "interfaces/Attributes.h"
#include "plugin/ModuleState.h"

namespace codec {
namespace {

// The codec's own parameters can be set, but these stay as they are.
constexpr uint32_t kEncoderOption = 1;
constexpr uint32_t kValueOf174C = 16;
constexpr uint16_t kValueOf5DDB = 32767;
constexpr uint16_t kValueOf9D9F = 65535;

}  // namespace

TQSResult CreateCodecInstance(ITQSUnknown* host, ITQSUnknown* outer, const Guid& interfaceId, void** out) {
    *out = nullptr;
    auto* instance = new (std::nothrow) CCMZorvH264LGXCodecQ9(outer);
    return instance ? instance->InitializeAndQuery(host, interfaceId, out) : kTqsOutOfMemory;
}

TQSResult CCMZorvH264LGXCodecQ9::InitializeInstance(ITQSUnknown* host) {
    if (!host) return kTqsInvalidArgument;
    plugin::StartModule();

    Ref<ITQSComponentFactory> factory;
    Query(*host, factory);
    if (!factory) return kTqsNullPointer;
    Create(*factory, sampleDescription_);
    // Tested here because WriteDescriptions uses the object without a check of its own.
    if (!sampleDescription_) {
        LogMessage(plugin::kLogError, "CCMZorvH264LGXQ9::InitializeInstance:Unable to create SampleDescription");
        return kTqsFailure;
    }
    return CCMLGXCodec::InitializeInstance(host);
}

CMResult CCMZorvH264LGXCodecQ9::GetLastCodecError(int32_t* code) {
    if (!code) return kCmBadArguments;
    if (!configured_) return kCmNotStarted;
    *code = implementation_->GetLastErrorCode();
    return kCmOk;
}

CMResult CCMZorvH264LGXCodecQ9::GetCodecErrorText(int32_t code, char* text, int32_t length) {
    if (!configured_) return kCmNotStarted;
    if (!text) return kCmBadArguments;
    // A negative length becomes 0, since the cast to an unsigned size would otherwise turn -1 into
    // an enormous span.
    implementation_->GetErrorText(code, {text, static_cast<size_t>(std::max(length, 0))});
    return kCmOk;
}

CMResult CCMZorvH264LGXCodecQ9::GetValue(const Guid& id, uint32_t* value) {
    if (!value) return kCmBadArguments;
    if (id != CP_Option.id && id != CP_Opaque174C.id) return kCmParameterNotRegistered;
    if (Operation() == CodecOperation_t::None) return kCmInvalidOperation;

    if (id == CP_Opaque174C.id) {
        *value = kValueOf174C;
    } else if (Operation() == CodecOperation_t::Encode) {
        *value = kEncoderOption;
    } else {
        // The operation can be known before ConfigureCodec has created an implementation, and
        // until then there is no decoder to ask.
        if (!implementation_) return kCmCodecNotReady;
        *value = implementation_->GetDecoderOption();
    }
    return kCmOk;
}

CMResult CCMZorvH264LGXCodecQ9::SetValue(const Guid& id, uint32_t value) {
    if (id != CP_Option.id) return kCmParameterNotRegistered;
    if (Operation() == CodecOperation_t::None) return kCmInvalidOperation;
    // Accepted but not stored: GetValue goes on reporting kEncoderOption.
    if (Operation() == CodecOperation_t::Encode) return kCmOk;
    if (!implementation_) return kCmCodecNotReady;
    implementation_->SetDecoderOption(value);
    return kCmOk;
}

CMResult CCMZorvH264LGXCodecQ9::GetValue(const Guid& id, uint16_t* value) {
    if (!value) return kCmBadArguments;
    if (id != CP_Opaque5DDB.id && id != CP_Opaque9D9F.id) return kCmParameterNotRegistered;
    *value = id == CP_Opaque5DDB.id ? kValueOf5DDB : kValueOf9D9F;
    return kCmOk;
}

// The value has no name because it is not kept. CP_Opaque9D9F can be read but not set.
CMResult CCMZorvH264LGXCodecQ9::SetValue(const Guid& id, uint16_t) {
    if (id != CP_Opaque5DDB.id) return kCmParameterNotRegistered;
    return Operation() == CodecOperation_t::None ? kCmInvalidOperation : kCmOk;
}

}  // namespace codec
