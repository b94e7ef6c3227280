// The codec class: encoding into the host's output buffer, and describing what it holds.
#include <algorithm>
#include <utility>

#include "codec/H264LGXCodec.h"
#include "codec/encode/EncoderContext.h"
#include "interfaces/Attributes.h"
#include "plugin/CodeTables.h"

namespace codec {
namespace {

constexpr size_t kSampleAlignment = H264LGXEncoderContext::kSampleAlignment;

// Both size attributes get the same value and both offsets 0. A size of 0 tells the host that the
// call delivered nothing. The first attribute that fails ends the loop, and those before it keep
// their new values.
CMResult PublishSize(BufferDescriptor& output, uint32_t size) {
    for (const auto& [attribute, value] :
         {std::pair{BDA_FirstSize, size}, {BDA_SecondSize, size}, {BDA_FirstOffset, 0}, {BDA_SecondOffset, 0}})
        if (CMResult result = Set(output, attribute, value)) return result;
    return kCmOk;
}

// The memory that describes the samples, or why there is none.
CMResult SampleDescription(BufferDescriptor& output, std::span<uint8_t>& description) {
    void* memory = nullptr;
    uint32_t size = 0;
    if (CMResult result = Get(output, BDA_SampleDescMemory, memory)) return result;
    if (CMResult result = Get(output, BDA_SampleDescSize, size)) return result;
    // The size is tested before the pointer, so an output that has neither is reported as too
    // small.
    if (size < kMinSampleDescSize) return kCmSampleDescTooSmall;
    if (!memory) return kCmNoSampleDescMemory;
    description = {static_cast<uint8_t*>(memory), size};
    return kCmOk;
}

}  // namespace

CMResult CCMZorvH264LGXCodecQ9::EncodeFrameInternal(BufferDescriptor& picture, BufferDescriptor& output) {
    if (!configured_) return Fail(kCmCodecNotReady, "H264LGXEncoder: Codec Not Ready\n");
    void *raster = nullptr, *memory = nullptr;
    if (CMResult result = Get(picture, BDA_Data, raster)) return result;
    if (CMResult result = Get(output, BDA_Data, memory)) return result;
    if (!raster || !memory) return Fail(kCmBadArguments, "H264LGXEncoder: Invalid Buffer\n");

    uint32_t capacity = 0;
    FrameParams params;
    if (CMResult result = Get(output, BDA_BufferSize, capacity)) return result;
    if (CMResult result = Get(picture, BDA_LinePitch, params.linePitch)) return result;
    if (CMResult result = Get(picture, BDA_FieldGap, params.fieldGap)) return result;
    // The encoder keeps these values, and EncodeInto passes on nothing but the picture's address,
    // so they must be set first.
    implementation_->SetEncoderFrameParams(params);
    return EncodeInto(static_cast<const uint8_t*>(raster), {static_cast<uint8_t*>(memory), capacity}, output);
}

CMResult CCMZorvH264LGXCodecQ9::FlushBuffersInternal(BufferDescriptor& output) {
    if (!configured_) return Fail(kCmCodecNotReady, "H264LGXEncoderQ9: Codec Not Ready\n");
    void* memory = nullptr;
    uint32_t capacity = 0;
    if (CMResult result = Get(output, BDA_Data, memory)) return result;
    if (CMResult result = Get(output, BDA_BufferSize, capacity)) return result;
    if (!memory) return Fail(kCmBadArguments, "H264LGXEncoder: (compBuffer == NULL) CodecFlushBuffers\n");
    // The null picture marks the end of the stream. EncodeInto hands it to the encoder and also
    // takes it as the sign that every remaining sample must be described in this call.
    return EncodeInto(nullptr, {static_cast<uint8_t*>(memory), capacity}, output);
}

// Encodes, describes, pads, publishes and only then commits. CommitDelivery comes last because
// each earlier return must leave the samples with the encoder, to be offered again.
CMResult CCMZorvH264LGXCodecQ9::EncodeInto(const uint8_t* picture, std::span<uint8_t> memory,
                                           BufferDescriptor& output) {
    // Without a description the host could not take the samples, so they wait for a call that has one.
    std::span<uint8_t> description;
    const CMResult describable = SampleDescription(output, description);
    // The encoder zeroes what it does not fill, so in whole words the padding is already there.
    size_t produced = 0;
    // The picture is encoded even when there is no usable description, as returning early would
    // lose it from the stream. The third argument then keeps the encoder from writing samples out.
    if (int error = implementation_->EncodeFrame(picture, memory, describable == kCmOk, produced))
        return Fail(plugin::TranslateError(error), "H264LGXEncoder: Encode Stream failed\n");
    if (describable != kCmOk) {
        if (CMResult result = PublishSize(output, 0)) return result;
        // The missing description is an error only if a sample is waiting for it. While the
        // encoder has nothing to give out yet, the host may leave it away.
        return implementation_->HasWaitingOutput() ? describable : kCmOk;
    }

    // The samples that the host cannot hold the descriptions of stay waiting, like those that do not fit the buffer:
    // they come with the next call, or all of them with the flush.
    size_t described = 0, delivered = produced;
    if (produced != 0) {
        const std::span<const FrameInfo_t> pictures = implementation_->GetFrameInfo();
        if (CMResult result = DescribeSamples(description, pictures, picture == nullptr, described)) return result;
        // The offset of the first sample left out is also the length of all those before it. With
        // samples at 0, 4000 and 9000 and two of them described, 9000 bytes are delivered.
        if (described < pictures.size()) delivered = pictures[described].offset;
    }
    // Rounds up to a whole multiple: with an alignment of 4, 9001 would become 9004 and 9000 would
    // stay. The host is told the padded size, but the encoder is told the unpadded one, since the
    // padding belongs to no sample.
    const size_t padded = (delivered + kSampleAlignment - 1) / kSampleAlignment * kSampleAlignment;
    std::fill(memory.begin() + static_cast<ptrdiff_t>(delivered), memory.begin() + static_cast<ptrdiff_t>(padded), 0);
    if (CMResult result = PublishSize(output, static_cast<uint32_t>(padded))) return result;
    // When nothing was produced the sample count is not touched, and the published size of 0 is
    // what tells the host so.
    if (produced != 0)
        if (CMResult result = Set(output, BDA_SampleCount, static_cast<uint32_t>(described))) return result;
    // Until the host holds their descriptions, the samples written stay waiting as well.
    implementation_->CommitDelivery(delivered);
    return kCmOk;
}

// The first pass finds out how many samples fit. If the fourth of five fails, described is 3 and a
// second pass writes just those three. At the end of the stream no later call could take the rest,
// so there the failure is returned, as it is when not even one sample fits.
CMResult CCMZorvH264LGXCodecQ9::DescribeSamples(std::span<uint8_t> description, std::span<const FrameInfo_t> pictures,
                                                bool atEnd, size_t& described) {
    const CMResult result = WriteDescriptions(description, pictures, described);
    if (result == kCmOk || atEnd || described == 0) return result;
    // Written again without the sample that did not fit, of which the host's object may keep a part.
    return WriteDescriptions(description, pictures.first(described), described);
}

CMResult CCMZorvH264LGXCodecQ9::WriteDescriptions(std::span<uint8_t> description, std::span<const FrameInfo_t> pictures,
                                                  size_t& written) {
    written = 0;
    // Clearing the whole memory also removes what an earlier pass left behind, which matters when
    // DescribeSamples writes a shorter list over a longer one.
    std::ranges::fill(description, 0);
    if (CMResult result =
            sampleDescription_->AttachMemory(description.data(), static_cast<uint32_t>(description.size())))
        return result;
    for (const FrameInfo_t& picture : pictures) {
        if (CMResult result = AddNewSample(picture)) {
            // The memory belongs to the host's buffer, so it is detached on failure too. The error
            // returned is that of the sample, and written keeps the number of samples completed
            // before it.
            sampleDescription_->DetachMemory();
            return result;
        }
        ++written;
    }
    if (CMResult result = sampleDescription_->DetachMemory()) {
        LogFormattedMessage(plugin::kLogError, "H264LGXEncoderQ9: SampleDesc DetachMemory Failed %d\n",
                            static_cast<int>(result));
        // Without a successful detach none of the descriptions count as written, so
        // DescribeSamples does not try again.
        written = 0;
        return result;
    }
    return kCmOk;
}

// Writes one descriptor: start, the offset, three further values, end. A failure in between leaves
// it unended; WriteDescriptions then detaches the memory and does not count the sample.
CMResult CCMZorvH264LGXCodecQ9::AddNewSample(const FrameInfo_t& picture) {
    // The value is passed by address from this call's own parameter, with a size of 4 bytes for
    // every key.
    const auto write = [&](uint32_t key, uint32_t value) {
        return sampleDescription_->WriteLKV(key, sizeof value, &value);
    };

    if (CMResult result = sampleDescription_->StartSampleDescriptor())
        return Fail(result,
                    "AddNewSample\t\t\t\t\t\t\t\t\t\t  (CMZorvH264LGXCodec): Unable to Start new sample descriptor\n");
    if (CMResult result = write(kLkvPictureOffset, picture.offset))
        return Fail(result, "AddNewSample\t\t\t\t\t\t\t\t\t\t  (CMZorvH264LGXCodec): Unable to write the LKV \n");
    for (const auto& [key, value] : {std::pair{kLkvPictureType, CodeOf(picture.type)},
                                     {kLkvHasParameterSets, picture.hasParameterSets},
                                     {kLkvPicturesSinceIntra, picture.picturesSinceIntra}}) {
        if (CMResult result = write(key, value))
            return Fail(result, "AddNewSample\t\t\t\t\t\t\t\t\t\t  (CMZorvH264LGX): Unable to write the LKV \n");
    }
    if (CMResult result = sampleDescription_->EndSampleDescriptor())
        return Fail(result, "AddNewSample\t\t\t\t\t\t\t\t\t\t  (CMZorvH264LGX): Unable to end sample descriptor \n");
    return kCmOk;
}

}  // namespace codec
