// The generic codec: the operations of `ICodec`, written once over hooks that know the compression.
//
// Every frame passes through one internal buffer descriptor. The transmogrifier connects it to the host's uncompressed
// buffer, and the hooks to the compressed one.
#pragma once

#include <memory>
#include <type_traits>

#include "conversion/raster/Transmogrifier.h"
#include "interfaces/ICodec.h"
#include "plugin/CMUnknown.h"
#include "plugin/capabilities/CDFCache.h"
#include "plugin/capabilities/CapabilityInfo.h"

namespace plugin {

// The compressed side of `ICodec::DecodeFrame`.
struct FrameBuffers {
    BufferDescriptor& sample;
    BufferDescriptor& firstReferenceState;
    BufferDescriptor& secondReferenceState;
    BufferDescriptor& currentState;
};

class CCMLGXCodec : public Exposes<TypedSlots<CCMLGXCodec, ICodec>, CCMUnknown> {
public:
    using Exposes::Exposes;

    TQSResult InitializeInstance(ITQSUnknown* host) override;

    CMResult SetInputOutputDataFormats(IDataFormat* input, IDataFormat* output) final;
    CMResult ProcessBuffers(BufferDescriptor* input, BufferDescriptor* output) final;
    CMResult DecodeFrame(BufferDescriptor* sample, BufferDescriptor* auxiliary, BufferDescriptor* firstReferenceState,
                         BufferDescriptor* secondReferenceState, BufferDescriptor* currentState,
                         BufferDescriptor* output, uint32_t cachedPicture) final;
    CMResult Preset(BufferDescriptor* sample, CDF* format, void* unused) final;
    CMResult FlushBuffers(BufferDescriptor* output) final;
    CMResult GetCapabilities(CDF** format) final;

    CMResult ReservedOperation86() final { return kCmNotImplemented; }
    CMResult ReservedOperation88() final { return kCmNotImplemented; }
    CMResult ReservedOperation89() final { return kCmNotImplemented; }
    CMResult ReservedOperation94() final { return kCmNotImplemented; }
    CMResult ReservedOperation95() final { return kCmNotImplemented; }
    CMResult ReservedOperation96() final { return kCmNotImplemented; }
    CMResult ReservedOperation97() final { return kCmNotImplemented; }
    CMResult ReservedOperation98() final { return kCmNotImplemented; }
    CMResult ReservedOperation99() final { return kCmNotImplemented; }

    CMResult SetText(const Guid& id, const char* text, uint32_t size) final {
        return SetStringParameter(id, text, size);
    }
    CMResult GetText(const Guid& id, char* text, uint32_t* size) final { return GetStringParameter(id, text, size); }
    CMResult SetDataFormatType(const Guid& id, IDataFormatType_t value) final { return SetParameter(id, value); }

    // Host objects for a format; null after a logged failure.
    Ref<CDF> CreateCDFFromCompInfo(const CompInfo_t& row);
    Ref<UDF> CreateUDFFromRasterRecord(const UncompressedFormatParams_t& params, const CompInfo_t& row);

protected:
    // Each reads what `ConfigureCodec` needs, or refuses the pair.
    virtual CMResult TranslateDecodeParameters(CDF& compressed, UDF& uncompressed) = 0;
    virtual CMResult TranslateEncodeParameters(CDF& compressed, UDF& uncompressed) = 0;
    // Opens the codec for `Operation()` and makes the transmogrifier that suits the formats.
    virtual CMResult ConfigureCodec(std::unique_ptr<conversion::CTransmogrifier>& transmogrifier) = 0;

    virtual CMResult EncodeFrameInternal(BufferDescriptor& picture, BufferDescriptor& output) = 0;
    virtual CMResult DecodeFrameInternal(const FrameBuffers& buffers, BufferDescriptor& picture,
                                         uint32_t cachedPicture) = 0;
    // Leaves a `BDA_Status` on `picture`.
    virtual CMResult DecodeStreamInternal(BufferDescriptor& input, BufferDescriptor& picture) = 0;
    virtual CMResult PresetInternal(BufferDescriptor* sample, CDF* format) = 0;
    virtual CMResult FlushBuffersInternal(BufferDescriptor& output) = 0;
    virtual CMResult FlushBuffersInternal() = 0;

    virtual CapabilityInfo_t GetCapabilitiesInternal() const = 0;
    // Published as `DFA_PictureStateSize`.
    virtual uint32_t GetCompressedFrameSizeInternal(const CompInfo_t& row) const = 0;
    // On success, `maxFrameSize` is published as `DFA_MaxFrameSize`.
    virtual CMResult SetFormatAttributesInternal(const CompInfo_t& row, uint32_t& maxFrameSize) const = 0;

    // What the typed slots do. A codec class may answer the unsigned 16-bit and 32-bit ones itself.
    template <typename T>
    CMResult SetValue(const Guid& id, T value) {
        if constexpr (std::is_arithmetic_v<T>)
            return SetNumericParameter(id, value);
        else
            return SetParameter(id, value);
    }
    template <typename T>
    CMResult GetValue(const Guid& id, T* value) {
        return GetParameter(id, value);
    }
    virtual CMResult SetValue(const Guid& id, uint32_t value) { return SetNumericParameter(id, value); }
    virtual CMResult SetValue(const Guid& id, uint16_t value) { return SetNumericParameter(id, value); }
    virtual CMResult GetValue(const Guid& id, uint32_t* value) { return GetParameter(id, value); }
    virtual CMResult GetValue(const Guid& id, uint16_t* value) { return GetParameter(id, value); }

    CodecOperation_t Operation() const { return operation_; }

private:
    friend TypedSlots;

    template <typename Body>
    CMResult Guarded(Body body);

    CMResult Configure(CodecOperation_t operation, CDF& compressed, UDF& uncompressed);
    CMResult ConnectHostBuffer(BufferDescriptor& uncompressed);
    CMResult Encode(BufferDescriptor& input, BufferDescriptor& output);
    CMResult DecodeStream(BufferDescriptor& input, BufferDescriptor& output);
    CMResult DeliverPicture(BufferDescriptor& output);

    Ref<IDataFormat> CreateDataFormat(const Guid& classId);
    void BuildCapabilityCache();

    CodecOperation_t operation_ = CodecOperation_t::None;
    std::unique_ptr<conversion::CTransmogrifier> transmogrifier_;  // only while the last configuration succeeded
    Ref<BufferDescriptor> internalBuffer_;
    CDFCache capabilities_;
    bool capabilitiesBuilt_ = false;
};

}  // namespace plugin
