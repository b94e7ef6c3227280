// The module's one component: the class of every codec instance that the host creates.
//
// It fills the generic codec's hooks, turning host objects into plain memory for the implementation and its codes into
// the host's. The hooks are spread over H264LGXCodec.cpp (identity, parameters), ConfigureHooks.cpp, EncodeHooks.cpp
// and DecodeHooks.cpp.
#pragma once

#include <memory>

#include "codec/Implementation.h"
#include "plugin/CMLGXCodec.h"

namespace codec {

TQSResult CreateCodecInstance(ITQSUnknown* host, ITQSUnknown* outer, const Guid& interfaceId, void** out);

class CCMZorvH264LGXCodecQ9 final : public plugin::Exposes<ICMDebug, plugin::CCMLGXCodec> {
public:
    explicit CCMZorvH264LGXCodecQ9(ITQSUnknown* outer) : Exposes(outer, kCodecId) {}

    TQSResult InitializeInstance(ITQSUnknown* host) override;

    CMResult GetLastCodecError(int32_t* code) override;
    CMResult GetCodecErrorText(int32_t code, char* text, int32_t length) override;

private:
    CMResult SetValue(const Guid& id, uint32_t value) override;
    CMResult SetValue(const Guid& id, uint16_t value) override;
    CMResult GetValue(const Guid& id, uint32_t* value) override;
    CMResult GetValue(const Guid& id, uint16_t* value) override;

    CMResult TranslateDecodeParameters(CDF& compressed, UDF& uncompressed) override;
    CMResult TranslateEncodeParameters(CDF& compressed, UDF& uncompressed) override;
    CMResult TranslateParameters(CDF& compressed, UDF& uncompressed);
    CMResult ConfigureCodec(std::unique_ptr<conversion::CTransmogrifier>& transmogrifier) override;
    plugin::CapabilityInfo_t GetCapabilitiesInternal() const override;
    uint32_t GetCompressedFrameSizeInternal(const CompInfo_t& row) const override;
    CMResult SetFormatAttributesInternal(const CompInfo_t& row, uint32_t& maxFrameSize) const override;

    CMResult EncodeFrameInternal(BufferDescriptor& picture, BufferDescriptor& output) override;
    CMResult FlushBuffersInternal(BufferDescriptor& output) override;
    CMResult EncodeInto(const uint8_t* picture, std::span<uint8_t> memory, BufferDescriptor& output);
    // Describes the first of `pictures` that the description holds, at least one and all of them `atEnd`, and gives
    // their count.
    CMResult DescribeSamples(std::span<uint8_t> description, std::span<const FrameInfo_t> pictures, bool atEnd,
                             size_t& described);
    CMResult WriteDescriptions(std::span<uint8_t> description, std::span<const FrameInfo_t> pictures, size_t& written);
    CMResult AddNewSample(const FrameInfo_t& picture);

    CMResult DecodeFrameInternal(const plugin::FrameBuffers& buffers, BufferDescriptor& picture,
                                 uint32_t cachedPicture) override;
    CMResult DecodeStreamInternal(BufferDescriptor& input, BufferDescriptor& picture) override;
    CMResult PresetInternal(BufferDescriptor* sample, CDF* format) override;
    CMResult FlushBuffersInternal() override;
    PictureState StateOf(BufferDescriptor& buffer) const;
    CMResult PrepareOutput(BufferDescriptor& picture, uint8_t*& raster);
    CMResult TranslateDecodeResult(int code);

    Ref<SampleDescription> sampleDescription_;
    UncompressedFormatParams_t hostFormat_;
    CompInfo_t row_;
    uint32_t publishedStateSize_ = 0;  // what the host was told last, and so what a buffer of unstated size holds
    std::unique_ptr<IZorvLGXCodecInterface> implementation_;
    bool configured_ = false;  // at least once; there is an implementation from then on
};

}  // namespace codec
