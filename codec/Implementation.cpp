/*
 * Puts one encoder and one decoder behind the single interface that the codec class calls.
 * Configure closes both, opens the one that the operation asks for and records the choice in
 * mode_. Calls about errors and the tent filter follow that choice through Side(), whereas frame,
 * option and flush calls go straight to the context they are named for. Configure therefore has to
 * come before any coding.
 */
#include "codec/Implementation.h"

#include <new>

#include "codec/encode/EncoderContext.h"
#include "plugin/CodeTables.h"
#include "plugin/ModuleState.h"

namespace codec {
namespace {

class ZorvH264LGXCodecQ9 final : public IZorvLGXCodecInterface {
public:
    int Configure(const UncompressedFormatParams_t& host, const CompInfo_t& row, CodecOperation_t operation) override {
        // Recorded before the attempt to open, so that after a failed open GetLastErrorCode still
        // asks the side that failed.
        mode_ = operation;
        // Both sides are closed, not just the one about to open, because the previous
        // configuration may have been for the other operation.
        encoder_.Close();
        decoder_.Close();
        try {
            if (mode_ == CodecOperation_t::Encode) return encoder_.Open(host, row);
            if (mode_ == CodecOperation_t::Decode) return decoder_.Open(host, row);
            return kErrorInvalidCodecOperation;
        } catch (const std::bad_alloc&) {
            return plugin::kOpenOutOfMemory;
        }
    }

    void SetEncoderFrameParams(const FrameParams& params) override { encoder_.SetFrameParams(params); }
    int EncodeFrame(const uint8_t* picture, std::span<uint8_t> output, bool deliver, size_t& produced) override {
        return encoder_.EncodeFrame(picture, output, deliver, produced);
    }
    void CommitDelivery(size_t bytes) override { encoder_.CommitDelivery(bytes); }
    bool HasWaitingOutput() const override { return encoder_.HasWaitingOutput(); }
    std::span<const FrameInfo_t> GetFrameInfo() const override { return encoder_.GetFrameInfo(); }
    void SetEncoderOption(uint32_t option) override { encoder_.SetOption(option); }
    uint32_t GetEncoderOption() const override { return encoder_.GetOption(); }

    int Preset(ByteSpan sample, PresetGeometry& geometry) override {
        // Preset and the two decode calls need a started module and otherwise return an error
        // without reaching the decoder.
        return plugin::IsModuleStarted() ? decoder_.Preset(sample, geometry) : kErrorNoInitialization;
    }
    int DecodeFrame(const FrameRequest& request, uint8_t* raster) override {
        return plugin::IsModuleStarted() ? decoder_.DecodeFrame(request, raster) : kErrorNoInitialization;
    }
    int DecodeStream(ByteSpan input, uint8_t* raster, StreamStatus& status) override {
        return plugin::IsModuleStarted() ? decoder_.DecodeStream(input, raster, status) : kErrorNoInitialization;
    }
    void SetDecoderFrameParams(const FrameParams& params) override { decoder_.SetFrameParams(params); }
    void FlushDecoderBuffers() override { decoder_.FlushDecoderBuffers(); }
    void SetDecoderOption(uint32_t option) override { decoder_.SetOption(option); }
    uint32_t GetDecoderOption() const override { return decoder_.GetOption(); }

    int GetLastErrorCode() override { return Side() ? Side()->GetLastError() : kErrorInvalidCodecOperation; }

    void GetErrorText(int code, std::span<char> text) override {
        // Without a chosen side the text is left exactly as the caller passed it.
        if (Side()) CopyErrorText(code, text);
    }

    int GetCodecProperty(CodecProperty property, uint32_t& value) override {
        if (property != CodecProperty::TentFilter) return kErrorInvalidParameterCode;
        // Without a chosen side the value stays as the caller set it and the call still succeeds,
        // while SetCodecProperty reports an invalid operation in that case.
        if (Side()) value = Side()->GetTentFilter();
        return kSuccessful;
    }

    int SetCodecProperty(CodecProperty property, uint32_t value) override {
        if (property != CodecProperty::TentFilter) return kErrorInvalidParameterCode;
        return Side() ? Side()->SetTentFilter(value) : kErrorInvalidCodecOperation;
    }

private:
    // Null until Configure has been given encode or decode, and again after it is given anything
    // else, so callers must test it. The pointer is to a member and must not be deleted.
    CodecSide* Side() {
        if (mode_ == CodecOperation_t::Encode) return &encoder_;
        if (mode_ == CodecOperation_t::Decode) return &decoder_;
        return nullptr;
    }

    CodecOperation_t mode_ = CodecOperation_t::None;
    H264LGXEncoderContext encoder_;
    H264LGXDecoderContext decoder_;
};

}  // namespace

// Null means either that the module is not started or that memory ran out. ConfigureCodec reports
// both as kCmNoImplementation and tries again when it is next called.
std::unique_ptr<IZorvLGXCodecInterface> CreateCodecImplementation() {
    if (!plugin::IsModuleStarted()) return nullptr;
    return std::unique_ptr<IZorvLGXCodecInterface>(new (std::nothrow) ZorvH264LGXCodecQ9);
}

}  // namespace codec
