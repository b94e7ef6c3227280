/*
 * Carries the host's calls to a concrete codec, whose work sits behind the `...Internal` methods,
 * `ConfigureCodec` and the two parameter translations. `SetInputOutputDataFormats` has to succeed
 * before frames can pass, because it installs the transmogrifier that converts between host
 * rasters and the codec's pictures. Each frame then goes through `internalBuffer_`: host buffer,
 * transmogrifier and codec when encoding, and the reverse when decoding. The capability list is
 * separate from this state and is built on the first request.
 */
#include "plugin/CMLGXCodec.h"

#include <utility>

#include "interfaces/Attributes.h"
#include "plugin/capabilities/FormatAttributes.h"

namespace plugin {
namespace {

constexpr const char* kInvalidDescriptors = "Invalid buffer descriptors\n";
constexpr const char* kNoTransmogrifier = "Transmogrifer not initialized\n";

// A format without the attribute counts as uncompressed, because `GetOr` then yields the zero
// value, `False`.
bool IsCompressed(IDataFormat& format) { return GetOr(format, DFA_Compressed) == _tqsBool::True; }

}  // namespace

// No exception reaches the host.
template <typename Body>
CMResult CCMLGXCodec::Guarded(Body body) {
    // The helpers below run inside a guarded entry point and may throw. State that they changed
    // before the exception stays changed; only the result is replaced.
    try {
        return body();
    } catch (...) {
        return Fail(kCmException, "Codec Operation failed\n");
    }
}

// Runs outside `Guarded` and reports in the framework's result family. The internal buffer is
// created before the base class takes the host, so a failure here leaves the base uninitialised.
TQSResult CCMLGXCodec::InitializeInstance(ITQSUnknown* host) {
    if (!host) return kTqsInvalidArgument;
    Ref<ITQSComponentFactory> factory;
    if (const TQSResult result = Query(*host, factory); Failed(result)) return result;
    // `Failed` lets positive codes through, so a query can count as a success and still deliver no
    // factory.
    if (!factory) return kTqsNullPointer;
    if (const TQSResult result = Create(*factory, internalBuffer_); Failed(result)) return result;
    return CCMUnknown::InitializeInstance(host);
}

CMResult CCMLGXCodec::SetInputOutputDataFormats(IDataFormat* input, IDataFormat* output) {
    return Guarded([&] {
        if (!input || !output) return kCmBadArguments;
        if (input->IsValid() != _tqsBool::True || output->IsValid() != _tqsBool::True) return kCmInvalidDataFormat;
        const bool decodes = IsCompressed(*input);
        // Equal answers mean two compressed or two uncompressed formats, which name no direction.
        // Otherwise the input alone decides: compressed input means decoding.
        if (decodes == IsCompressed(*output))
            return Fail(kCmBadArguments, "SetInputOutputDataFormats: Invalid Codec operation\n");
        // `Configure` takes the compressed format first, so encoding swaps input and output.
        return decodes ? Configure(CodecOperation_t::Decode, *input, *output)
                       : Configure(CodecOperation_t::Encode, *output, *input);
    });
}

CMResult CCMLGXCodec::Configure(CodecOperation_t operation, CDF& compressed, UDF& uncompressed) {
    // Should anything below fail, no frame may pass between a raster and a codec that disagree about its size.
    transmogrifier_.reset();
    // A value left by a failed configuration does no harm to frame calls: `ProcessBuffers` and
    // `DecodeFrame` test `transmogrifier_` before they read it.
    operation_ = operation;

    if (operation == CodecOperation_t::Decode) {
        if (CMResult result = TranslateDecodeParameters(compressed, uncompressed))
            return Fail(result, "Translate Decode Parameters could not be done.\n");
    } else if (CMResult result = TranslateEncodeParameters(compressed, uncompressed)) {
        return Fail(result, "Translate Encode Parameters could not be done.\n");
    }

    // Held locally until it has accepted both formats, so the member is either null or fully
    // configured.
    std::unique_ptr<conversion::CTransmogrifier> transmogrifier;
    if (CMResult result = ConfigureCodec(transmogrifier)) return Fail(result, "Configure Codec Failed.\n");
    // A codec can report success without supplying a converter, which is a failure of its own
    // here.
    if (!transmogrifier) return Fail(kCmNoTransmogrifier, kNoTransmogrifier);
    if (CMResult result = transmogrifier->SetDataFormats(compressed, uncompressed, operation))
        return Fail(result, "Transmogrifier Set Data Formats Failed.\n");
    // The last step, since a non-null member is what opens the way for frames.
    transmogrifier_ = std::move(transmogrifier);
    return kCmOk;
}

CMResult CCMLGXCodec::ProcessBuffers(BufferDescriptor* input, BufferDescriptor* output) {
    return Guarded([&] {
        if (!input || !output) return Fail(kCmBadArguments, kInvalidDescriptors);
        if (!transmogrifier_) return Fail(kCmNoTransmogrifier, kNoTransmogrifier);
        return operation_ == CodecOperation_t::Encode ? Encode(*input, *output) : DecodeStream(*input, *output);
    });
}

CMResult CCMLGXCodec::Encode(BufferDescriptor& input, BufferDescriptor& output) {
    // `ConnectHostBuffer` has already reported its failure through `Fail`, so the code goes back
    // as it is; codec failures are reported here.
    if (CMResult result = ConnectHostBuffer(input)) return result;
    if (CMResult result = EncodeFrameInternal(*internalBuffer_, output)) return Fail(result, "Encode frame failed.\n");
    return kCmOk;
}

CMResult CCMLGXCodec::DecodeStream(BufferDescriptor& input, BufferDescriptor& output) {
    // The output is connected before decoding because the codec has to know where its picture
    // goes.
    if (CMResult result = ConnectHostBuffer(output)) return result;
    if (CMResult result = DecodeStreamInternal(input, *internalBuffer_)) return Fail(result, "Decode Stream failed.\n");
    // Kept instead of returned at once, so that the codec's status still reaches the host when the
    // conversion fails.
    const CMResult delivered = DeliverPicture(output);

    // The status is all that tells the host of a picture, so a failure to pass it on is a failure of the call.
    BD_BufferStatus_t status{};
    CMResult announced = Get(*internalBuffer_, BDA_Status, status);
    if (announced == kCmOk) announced = Set(output, BDA_Status, status);
    // The earlier failure wins: if both the delivery and the status copy fail, the host sees the
    // code of the delivery.
    return delivered != kCmOk ? delivered : announced;
}

CMResult CCMLGXCodec::DecodeFrame(BufferDescriptor* sample, BufferDescriptor* auxiliary,
                                  BufferDescriptor* firstReferenceState, BufferDescriptor* secondReferenceState,
                                  BufferDescriptor* currentState, BufferDescriptor* output, uint32_t cachedPicture) {
    return Guarded([&] {
        if (!sample || !auxiliary || !firstReferenceState || !secondReferenceState || !currentState || !output)
            return Fail(kCmBadArguments, kInvalidDescriptors);
        if (!transmogrifier_) return Fail(kCmNoTransmogrifier, kNoTransmogrifier);
        // `operation_` means something only once a transmogrifier is installed, hence the order of
        // these two checks.
        if (operation_ == CodecOperation_t::Encode) return kCmNotImplemented;

        if (CMResult result = ConnectHostBuffer(*output)) return result;
        // Holds references to the host's descriptors for the length of this call; the output is
        // not among them, as the codec writes to `internalBuffer_`.
        const FrameBuffers buffers{*sample, *firstReferenceState, *secondReferenceState, *currentState};
        if (CMResult result = DecodeFrameInternal(buffers, *internalBuffer_, cachedPicture))
            return Fail(result, "Decode frame failed.\n");
        return DeliverPicture(*output);
    });
}

// When encoding, this brings the picture in. When decoding, it tells the codec where the picture is to go.
CMResult CCMLGXCodec::ConnectHostBuffer(BufferDescriptor& uncompressed) {
    if (CMResult result = transmogrifier_->TransformToCodec(uncompressed, Required(internalBuffer_)))
        return Fail(result, "Transform uncompressed to codec input could not be done.\n");
    return kCmOk;
}

CMResult CCMLGXCodec::DeliverPicture(BufferDescriptor& output) {
    // The way back from `ConnectHostBuffer`; it relies on that call having been made for the same
    // output, with the codec run in between.
    if (CMResult result = transmogrifier_->TransformFromCodec(*internalBuffer_, output))
        return Fail(result, "Transform codec output to uncompressed could not be done.\n");
    return kCmOk;
}

CMResult CCMLGXCodec::Preset(BufferDescriptor* sample, CDF* format, void*) {
    return Guarded([&] {
        // Needs no earlier configuration, and passes both pointers on unchecked, so
        // `PresetInternal` has to deal with null.
        if (CMResult result = PresetInternal(sample, format)) return Fail(result, "Preset Internal failed.\n");
        return kCmOk;
    });
}

CMResult CCMLGXCodec::FlushBuffers(BufferDescriptor* output) {
    return Guarded([&] {
        // The overload follows the pointer: a buffer receives drained output, null asks for a
        // discard. The transmogrifier is not involved in either.
        if (CMResult result = output ? FlushBuffersInternal(*output) : FlushBuffersInternal())
            return Fail(result, "FlushBuffersInternal failed.\n");
        return kCmOk;
    });
}

CMResult CCMLGXCodec::GetCapabilities(CDF** format) {
    return Guarded([&] {
        // A walk takes one call per step, so the list is built once and kept; rebuilding it would
        // pull the entries away from under the host's position.
        if (!capabilitiesBuilt_) BuildCapabilityCache();
        capabilitiesBuilt_ = true;
        return NextCapability(capabilities_, format);
    });
}

void CCMLGXCodec::BuildCapabilityCache() {
    const CapabilityInfo_t info = GetCapabilitiesInternal();
    if (info.encodeRanges.empty() && info.decodeRanges.empty())
        return LogMessage(kLogError, "CMCodec: No Capabilities. Neither encode, nor decode\n");

    // A direction without ranges gets the null GUID. With encode ranges only, each entry carries
    // `codecId` as its encoder and `kNullGuid` as its decoder.
    const Guid decoderId = info.decodeRanges.empty() ? kNullGuid : info.codecId;
    const Guid encoderId = info.encodeRanges.empty() ? kNullGuid : info.codecId;
    for (const CompInfo_t& row : info.formats) {
        const Ref<CDF> format = CreateCDFFromCompInfo(row);
        // Ends the build at the first row that fails; entries added for earlier rows stay in the
        // list.
        if (!format) return LogMessage(kLogError, "CMCodec: Memory error. Failed to create CDF from CompInfo\n");
        AddCapability(capabilities_, *format, decoderId, encoderId);
    }
}

Ref<IDataFormat> CCMLGXCodec::CreateDataFormat(const Guid& classId) {
    Ref<ITQSComponentFactory> factory;
    Ref<IDataFormat> format;
    // Each failure is logged here and comes back as an empty reference, which callers must test
    // before use.
    if (Failed(Query(Host(), factory))) {
        LogMessage(kLogError, "CMCodec : Error getting component factory\n");
        return {};
    }
    // Stricter than `Failed`: a positive code such as `kTqsNoEntry` is refused too, since an
    // object is needed.
    if (Create(Required(factory), format, classId) != kTqsOk) {
        LogMessage(kLogError, "CMCodec : Error creating CDF\n");
        return {};
    }
    Required(format);
    return format;
}

Ref<CDF> CCMLGXCodec::CreateCDFFromCompInfo(const CompInfo_t& row) {
    Ref<CDF> format = CreateDataFormat(kCdfClassId);
    // Only defined here; `EditAttributes` receives it below, after the null check, so `*format` is
    // not touched when creation failed.
    const auto write = [&] {
        WriteFormatIdentity(*format, row);
        WriteFormatDetails(*format, row);
        Set(*format, DFA_PictureStateSize, GetCompressedFrameSizeInternal(row));
        uint32_t maxFrameSize = 0;
        // The size is published only when the codec reports success; otherwise the attribute is
        // left unwritten instead of showing 0.
        if (SetFormatAttributesInternal(row, maxFrameSize) == kCmOk) Set(*format, DFA_MaxFrameSize, maxFrameSize);
    };
    // An empty format returns at once, as `CreateDataFormat` has logged the reason. Only a failed
    // edit reaches the message below, and the half-written format is then dropped.
    if (!format || EditAttributes(*format, write)) return format;
    LogMessage(kLogError, "CMCodec : Error creating CDF\n");
    return {};
}

Ref<UDF> CCMLGXCodec::CreateUDFFromRasterRecord(const UncompressedFormatParams_t& params, const CompInfo_t& row) {
    Ref<UDF> format = CreateDataFormat(kUdfClassId);
    // Follows the same pattern as `CreateCDFFromCompInfo`: the caller gets a completely written
    // format or an empty reference.
    if (!format || EditAttributes(*format, [&] { WriteUncompressedFormat(*format, params, row); })) return format;
    LogMessage(kLogError, "CMCodec : Error creating UDF\n");
    return {};
}

}  // namespace plugin
