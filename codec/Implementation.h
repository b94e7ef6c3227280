// The codec behind the host-facing class: an encoder side, a decoder side, and the mode that selects one of them.
//
// Results are 0 or a code of common/ErrorCodes.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "codec/decode/DecoderContext.h"
#include "codec/encode/FrameInfo.h"

namespace codec {

enum class CodecProperty : int32_t { TentFilter = 1 };

struct ModuleState {
    uint32_t available;
    uint32_t detail;
};

class IZorvLGXCodecInterface {
public:
    virtual ~IZorvLGXCodecInterface() = default;

    // Opens the side for `operation` and closes the other. Also answers plugin::kOpenOutOfMemory.
    virtual int Configure(const UncompressedFormatParams_t& host, const CompInfo_t& row,
                          CodecOperation_t operation) = 0;

    // See H264LGXEncoderContext.
    virtual void SetEncoderFrameParams(const FrameParams& params) = 0;
    virtual int EncodeFrame(const uint8_t* picture, std::span<uint8_t> output, bool deliver, size_t& produced) = 0;
    virtual void CommitDelivery(size_t bytes) = 0;
    virtual bool HasWaitingOutput() const = 0;
    virtual std::span<const FrameInfo_t> GetFrameInfo() const = 0;
    virtual void SetEncoderOption(uint32_t option) = 0;
    virtual uint32_t GetEncoderOption() const = 0;

    // See H264LGXDecoderContext. The first three also need the module to be running.
    virtual int Preset(ByteSpan sample, PresetGeometry& geometry) = 0;
    virtual int DecodeFrame(const FrameRequest& request, uint8_t* raster) = 0;
    virtual int DecodeStream(ByteSpan input, uint8_t* raster, StreamStatus& status) = 0;
    virtual void SetDecoderFrameParams(const FrameParams& params) = 0;
    virtual void FlushDecoderBuffers() = 0;
    virtual void SetDecoderOption(uint32_t option) = 0;
    virtual uint32_t GetDecoderOption() const = 0;

    // These go to the side that the mode selects. Without one, the getters leave their argument alone.
    virtual int GetLastErrorCode() = 0;
    virtual void GetErrorText(int code, std::span<char> text) = 0;
    virtual int GetCodecProperty(CodecProperty property, uint32_t& value) = 0;
    virtual int SetCodecProperty(CodecProperty property, uint32_t value) = 0;

    // The answers of an implementation in software: it is always available, and has no further operation.
    virtual ModuleState GetModuleState() const { return {.available = 1, .detail = 0}; }
    virtual int Unsupported() { return kErrorFunctionNotSupported; }
};

// Null while the module is not running, and when memory runs out.
std::unique_ptr<IZorvLGXCodecInterface> CreateCodecImplementation();

}  // namespace codec
