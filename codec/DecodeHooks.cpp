// The codec class: decoding from the host's compressed buffers.
#include <cstdint>

#include "codec/H264LGXCodec.h"
#include "interfaces/Attributes.h"
#include "plugin/CodeTables.h"

namespace codec {
namespace {

constexpr const char* kNotReady = "H264LGX: Codec Not Ready\n";
constexpr const char* kInvalidParameter = "H264LGX: Invalid parameter to decode frame\n";
constexpr uintptr_t kRasterAlignment = 16;

uint8_t* MemoryOf(BufferDescriptor& buffer) { return static_cast<uint8_t*>(GetOr(buffer, BDA_Data)); }

// A buffer without memory becomes an empty span, whatever size it states, so a null pointer is not
// paired with a length.
ByteSpan BytesOf(BufferDescriptor& buffer) {
    const uint8_t* memory = MemoryOf(buffer);
    return {memory, memory ? GetOr(buffer, BDA_BufferSize) : 0};
}

}  // namespace

// A size of 0 counts as unstated and is replaced by the size last published to the host, which
// ConfigureCodec takes from the row and PresetInternal from the sample. The decoder therefore gets
// a usable size even if the host sets only the memory.
PictureState CCMZorvH264LGXCodecQ9::StateOf(BufferDescriptor& buffer) const {
    const uint32_t size = GetOr(buffer, BDA_BufferSize);
    return {MemoryOf(buffer), size != 0 ? size : publishedStateSize_};
}

// Both decode paths come through here before they call the implementation, because the pitch and
// field gap are handed over separately from the raster. An address ending in 0x10 passes the
// alignment test, and one ending in 0x18 leaves a remainder of 8 and is refused. A null raster
// passes as well, so a caller that needs memory has to test for it.
CMResult CCMZorvH264LGXCodecQ9::PrepareOutput(BufferDescriptor& picture, uint8_t*& raster) {
    raster = MemoryOf(picture);
    if (reinterpret_cast<uintptr_t>(raster) % kRasterAlignment != 0)
        return Fail(kCmBufferNotAligned, "H264LGX: Buffer is not aligned\n");
    // The transmogrifier has checked the buffer against these very values, so none may be guessed.
    FrameParams params;
    if (CMResult result = Get(picture, BDA_FieldGap, params.fieldGap)) return result;
    if (CMResult result = Get(picture, BDA_LinePitch, params.linePitch)) return result;
    implementation_->SetDecoderFrameParams(params);
    return kCmOk;
}

CMResult CCMZorvH264LGXCodecQ9::TranslateDecodeResult(int code) {
    // The log gets the implementation's own number, because the translated result that the host
    // sees no longer shows it.
    if (code != kSuccessful) LogFormattedMessage(plugin::kLogError, "H264LGX:Codec Decode Error %d\n", code);
    return plugin::TranslateError(code);
}

CMResult CCMZorvH264LGXCodecQ9::DecodeFrameInternal(const plugin::FrameBuffers& buffers, BufferDescriptor& picture,
                                                    uint32_t cachedPicture) {
    if (!configured_) return Fail(kCmCodecNotReady, kNotReady);
    const FrameRequest request{BytesOf(buffers.sample), StateOf(buffers.firstReferenceState),
                               StateOf(buffers.secondReferenceState), StateOf(buffers.currentState),
                               static_cast<uint16_t>(cachedPicture)};
    uint8_t* raster = nullptr;
    if (CMResult result = PrepareOutput(picture, raster)) return result;
    return TranslateDecodeResult(implementation_->DecodeFrame(request, raster));
}

CMResult CCMZorvH264LGXCodecQ9::DecodeStreamInternal(BufferDescriptor& input, BufferDescriptor& picture) {
    if (!configured_) return Fail(kCmCodecNotReady, kNotReady);
    uint8_t* const memory = MemoryOf(input);
    StreamStatus status{GetOr(input, BDA_Status), BD_BufferStatus_t::None};
    uint8_t* raster = nullptr;
    // Only the end of the stream may come without memory: the decoder then gets an empty span with
    // size 0 and can still give out pictures that it holds.
    if (!memory && status.input != BD_BufferStatus_t::EndOfStream) return Fail(kCmBadArguments, kInvalidParameter);
    if (CMResult result = PrepareOutput(picture, raster)) return result;
    if (!raster) return Fail(kCmBadArguments, kInvalidParameter);

    // Taking an unreadable size for 0 would drop the input without a word.
    uint32_t size = 0;
    if (CMResult result = memory ? Get(input, BDA_BufferSize, size) : kCmOk) return result;
    if (CMResult result = TranslateDecodeResult(implementation_->DecodeStream({memory, size}, raster, status)))
        return result;

    // The implementation has updated both halves of the status by now. An error above returns
    // earlier, so the host's status attributes then stay as they were.
    if (CMResult result = Set(input, BDA_Status, status.input)) return result;
    if (CMResult result = Set(picture, BDA_Status, status.output)) return result;
    if (CMResult result = Set(input, BDA_FirstStreamResult, 0)) return result;
    return Set(input, BDA_SecondStreamResult, 0);
}

CMResult CCMZorvH264LGXCodecQ9::PresetInternal(BufferDescriptor* sample, CDF* format) {
    if (!configured_) return Fail(kCmCodecNotReady, kNotReady);
    if (!sample || !format) return Fail(kCmBadArguments, "H264LGX: Invalid parameter to preset\n");

    PresetGeometry geometry;
    if (CMResult result = plugin::TranslateError(implementation_->Preset(BytesOf(*sample), geometry))) return result;
    // The format states the height of one field and the preset that of the frame: 540 lines with a
    // field count of 2 match a geometry height of 1080.
    if (GetOr(*format, DFA_CodedHeight) * GetOr(*format, DFA_FieldCount) != geometry.height)
        return kCmPresetHeightMismatch;
    if (GetOr(*format, DFA_CodedWidth) != geometry.width) return kCmPresetWidthMismatch;

    Set(*format, DFA_PeakBitRate, 0);
    if (CMResult result = Set(*format, DFA_PictureStateSize, geometry.pictureStateSize)) return result;
    // Changed only once the format has taken the new size, so that StateOf does not assume a size
    // that the host was never told.
    publishedStateSize_ = geometry.pictureStateSize;
    return kCmOk;
}

CMResult CCMZorvH264LGXCodecQ9::FlushBuffersInternal() {
    // An implementation is enough here, even if its configuration failed and configured_ is still
    // false.
    if (!implementation_) return kCmCodecNotReady;
    implementation_->FlushDecoderBuffers();
    return kCmOk;
}

}  // namespace codec
