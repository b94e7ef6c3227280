// The host's data formats, buffers and per-sample descriptions.
#pragma once

#include <cstdint>

#include "interfaces/ICMUnknown.h"

struct IDataFormat : ICMUnknown {
    static constexpr Guid kId = ParseGuid("4636557C-0AFD-464B-911D-9B1520343D9D");

    // Slot 84. A new object with the same content; the caller owns its one reference.
    virtual IDataFormat* Duplicate() = 0;
    virtual void HostSlot85() = 0;
    virtual void HostSlot86() = 0;
    // Gives `target` this object's content, its `ICDFCapability` values included.
    virtual TQSResult CopyTo(IDataFormat* target) = 0;
    virtual _tqsBool IsValid() = 0;
};

// Compressed and uncompressed formats are two classes behind one interface.
using CDF = IDataFormat;
using UDF = IDataFormat;
inline constexpr Guid kCdfClassId = ParseGuid("48DBC0F7-33D2-4634-91A8-35D1515DDB6F");
inline constexpr Guid kUdfClassId = ParseGuid("146C9635-C006-4605-8379-8CBBA4F1E9A7");

// Brackets the attribute writes that build a data format.
struct IAttributeEdit : ITQSUnknown {
    static constexpr Guid kId = ParseGuid("6BD217F9-659C-45E8-825A-38EB22652A15");

    virtual void EndEdit() = 0;
    virtual void BeginEdit() = 0;
};

// What makes a `CDF` an entry in a capability list. The null GUID stands for no codec.
struct ICDFCapability : ITQSUnknown {
    static constexpr Guid kId = ParseGuid("EAF1A72A-4C6D-4F61-B661-44DB0B52B43A");

    virtual TQSResult SetNext(ICDFCapability* next) = 0;
    virtual TQSResult GetNext(ICDFCapability** next) = 0;
    virtual TQSResult SetEncoderCodecId(Guid id) = 0;
    virtual TQSResult GetEncoderCodecId(Guid* id) = 0;
    virtual TQSResult SetDecoderCodecId(Guid id) = 0;
    virtual TQSResult GetDecoderCodecId(Guid* id) = 0;
};

struct BufferDescriptor : ICMUnknown {
    static constexpr Guid kId = ParseGuid("E23B052E-E6F2-494C-95F5-630BC8BA2A4D");
    static constexpr Guid kClassId = ParseGuid("C7FAB4BC-95E1-4371-B098-5BF7B0FF43E1");
};

// Writes one sample of key-length-value records per coded picture, in a format of the host's own.
struct SampleDescription : ICMUnknown {
    static constexpr Guid kId = ParseGuid("9D2C3ED2-6948-42A1-A93A-D0CA9BCFC1D3");
    static constexpr Guid kClassId = ParseGuid("3A246527-AEC2-49E8-9ED5-8AEED2FC4DE1");

    // Slot 84.
    virtual CMResult AttachMemory(void* memory, uint32_t size) = 0;
    virtual CMResult DetachMemory() = 0;
    virtual void HostSlot86() = 0;
    virtual void HostSlot87() = 0;
    virtual void HostSlot88() = 0;
    virtual void HostSlot89() = 0;
    virtual CMResult StartSampleDescriptor() = 0;
    virtual CMResult EndSampleDescriptor() = 0;
    virtual CMResult WriteLKV(uint32_t key, uint32_t length, const void* value) = 0;
};

// The least memory that an output buffer must offer for its sample descriptions.
inline constexpr uint32_t kMinSampleDescSize = 660;

// The records of a sample; each value is 32 bits.
inline constexpr uint32_t kLkvPictureOffset = 48297;
inline constexpr uint32_t kLkvPictureType = 64185;
inline constexpr uint32_t kLkvHasParameterSets = 16;
inline constexpr uint32_t kLkvPicturesSinceIntra = 17;

enum class SamplePictureType : uint32_t { None = 0, I = 1, P = 2, B = 3 };
