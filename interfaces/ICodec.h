// What the host sees of a codec instance. Calls on one instance are made one at a time.
#pragma once

#include <cstdint>

#include "interfaces/HostObjects.h"

// The codec's identity in capability lists, and the class that the host asks the module for.
inline constexpr Guid kCodecId = ParseGuid("B1FA8D42-0119-4642-8930-04FD24ED5A50");
inline constexpr Guid kCodecClassId = ParseGuid("AB83A43B-B417-4294-996A-B85C33CF9127");

// What `ICodec::DecodeFrame` shows when it is given no sample data.
inline constexpr uint16_t kShowFirstReference = 192;
inline constexpr uint16_t kShowSecondReference = 768;

struct ICodec : ICMUnknown {
    static constexpr Guid kId = ParseGuid("CB9F835E-FA9F-4593-A9BF-3540622EE010");

    // Slot 84. Exactly one of the two formats is compressed, and that decides between encoding and decoding.
    virtual CMResult SetInputOutputDataFormats(IDataFormat* input, IDataFormat* output) = 0;

    // Random access: decodes one sample against pictures that the host keeps in picture-state buffers, and saves the
    // new picture in `currentState`. Without sample data, `cachedPicture` selects a saved picture to show instead.
    virtual CMResult DecodeFrame(BufferDescriptor* sample, BufferDescriptor* auxiliary,
                                 BufferDescriptor* firstReferenceState, BufferDescriptor* secondReferenceState,
                                 BufferDescriptor* currentState, BufferDescriptor* output, uint32_t cachedPicture) = 0;

    virtual CMResult ReservedOperation86() = 0;

    // One step of a walk over the formats: a null `*format` receives the first, a delivered one turns into its
    // successor.
    virtual CMResult GetCapabilities(CDF** format) = 0;

    virtual CMResult ReservedOperation88() = 0;
    virtual CMResult ReservedOperation89() = 0;

    // Encodes one frame, or decodes the next piece of a stream.
    virtual CMResult ProcessBuffers(BufferDescriptor* input, BufferDescriptor* output) = 0;

    // Checks the sequence parameter set in `sample` against `format`, and publishes the picture-state size there.
    virtual CMResult Preset(BufferDescriptor* sample, CDF* format, void* unused) = 0;

    // With a buffer, drains the encoder into it. Without one, discards what the decoder holds.
    virtual CMResult FlushBuffers(BufferDescriptor* output) = 0;

    // Slots 93 to 99: the codec class's additions.
    virtual CMResult SetDataFormatType(const Guid& id, IDataFormatType_t value) = 0;
    virtual CMResult ReservedOperation94() = 0;
    virtual CMResult ReservedOperation95() = 0;
    virtual CMResult ReservedOperation96() = 0;
    virtual CMResult ReservedOperation97() = 0;
    virtual CMResult ReservedOperation98() = 0;
    virtual CMResult ReservedOperation99() = 0;
};

struct ICMDebug : ITQSUnknown {
    static constexpr Guid kId = ParseGuid("7DC13BE4-9C38-4A5A-A6CF-F66157AFB502");

    // The implementation's own (negative) code behind the last failure.
    virtual CMResult GetLastCodecError(int32_t* code) = 0;
    virtual CMResult GetCodecErrorText(int32_t code, char* text, int32_t length) = 0;
};
