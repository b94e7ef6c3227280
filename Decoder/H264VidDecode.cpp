/*
 * Implements the decoder's public calls on top of the parsing, slice, output and thread code.
 * Creating and restarting share one path, which parses the sequence parameter set before it builds
 * or reuses a decoder. After that, each NAL unit is read, decoded into a claimed slice context
 * and, if it was a slice, followed by an output step that depends on the mode and the result.
 * Exceptions from starting and decoding are turned into error codes here.
 */
#include "Decoder/H264VidDecode.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "Decoder/DecoderStructure.h"
#include "Decoder/Output.h"
#include "Decoder/Picture.h"
#include "Decoder/Slice.h"
#include "Decoder/native/NativePictureBlock.h"
#include "common/ErrorCodes.h"

namespace decoder {
namespace {

// The barrier between throwing code and callers that expect codes: lack of memory has its own
// code, and anything else becomes kErrorUndefined.
template <typename Operation>
int Guarded(Operation operation) noexcept {
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return kErrorInMemoryAllocation;
    } catch (...) {
        return kErrorUndefined;
    }
}

DecoderHandle NewDecoder(const DecoderOptions& options, const FrameGeometry& geometry) {
    Owned<H264_DECODER_STRUCTURE> decoder =
        Allocator(options.allocate, options.release)
            .New<H264_DECODER_STRUCTURE>("H264_DECODER_STRUCTURE", options, geometry);
    // Kept inside the object because callers hold a raw pointer, from which H264DecodeDeinit must
    // still find the right way to release it.
    decoder->deleter = decoder.get_deleter();
    return DecoderHandle(decoder.release());
}

// Uses `decoder` if there is one of the same width, and otherwise replaces it: starting workers again for each change
// of height would make a stream that alternates between two heights crawl.
int StartDecoder(NalUnitBytes nal, const DecoderOptions& options, DecoderHandle& decoder) {
    // Takes effect even if the parameter set below turns out to be bad, since the setting belongs
    // to the process and not to the decoder.
    SetDecoderThreading(options.threading);
    const NalUnit unit = ReadNALUnit(nal);
    if (unit.nal_unit_type != NalUnitType::Sps) return kErrorInBitstream;
    NALU_PACKET packet;
    DECODER_SPS_STRUCTURE sps;
    DECODER_VUI_STRUCTURE vui;
    const Allocator allocator(options.allocate, options.release);
    // Parsed with a local packet and into local structures, since there may be no decoder yet and
    // its geometry has to be known before one can be chosen.
    if (int error = ParseSeqParameterSet(packet.convertEBSPtoRBSP(unit.payload, allocator), sps, vui)) return error;

    // The old decoder goes before the new one is made, so the two never hold memory at the same
    // time.
    if (decoder && decoder->geometry().PicWidthInMbs != sps.geometry.PicWidthInMbs) decoder.reset();
    if (!decoder) decoder = NewDecoder(options, sps.geometry);
    // Needed for a new decoder too: its constructor sets neither the parameter sets nor an
    // instance id.
    decoder->StartStream(sps, vui);
    return kSuccessful;
}

bool IsSlice(NalUnitType type) { return type == NalUnitType::Slice || type == NalUnitType::IdrSlice; }

int DecodeUnit(H264_DECODER_STRUCTURE& decoder, const NalUnit& unit, const FrameModeBuffers* frameMode) {
    const NalUnitType type = unit.nal_unit_type;
    // Ignored units leave here, before they could wait for a context.
    if (!IsSlice(type) && type != NalUnitType::Sps && type != NalUnitType::Pps) return kSuccessful;

    // With all contexts busy this blocks until a worker ends a slice. Parameter sets borrow the
    // context just for its packet buffer and never enqueue it, so the next unit can claim it
    // again.
    DECODER_SLICE_CONTEXT& slice = decoder.threads.ClaimSliceContext();
    slice.bits = slice.nalu_packet.convertEBSPtoRBSP(unit.payload, decoder.allocator);
    switch (type) {
        case NalUnitType::Sps:
            // Set before parsing, so a set that fails to parse counts as seen too.
            decoder.parameter_set_seen = true;
            return decoder.parameter_sets.ReadSeqParameterSet(slice.bits);
        case NalUnitType::Pps: return decoder.parameter_sets.ReadPicParameterSet(slice.bits);
        default: return DecodeSlice(decoder, unit, slice, frameMode);
    }
}

BufferLayout LayoutOf(const H264_DECODER_STRUCTURE& decoder) {
    const FrameGeometry& geometry = decoder.geometry();
    const DpbSize& size = decoder.dpb.size();
    BufferLayout layout{};
    layout.num_ref_frames = size.num_ref_frames;
    layout.store_count = decoder.dpb.stores().size();
    // Stores that may still be taken: with 16 allowed and 5 present it is 11. It stays at 0 should
    // more be present than the size asks for.
    layout.spare_store_count = std::max(size.max_store_count - decoder.dpb.stores().size(), 0);
    layout.PicSizeInMbs = geometry.FrameSizeInMbs();
    layout.luma_pitch = layout.luma_width = geometry.LumaWidth();
    layout.luma_height = geometry.LumaHeight();
    layout.chroma_pitch = layout.chroma_width = geometry.ChromaWidth();
    layout.chroma_height = geometry.ChromaHeight();
    return layout;
}

// Copies a whole structure out as 32-bit words. The caller's array must be long enough, from 1
// word for a flag to 32 for the VUI parameters, as no length is passed to check.
template <typename Words>
int Answer(const Words& words, uint32_t* out) {
    static_assert(sizeof words % sizeof *out == 0);
    std::memcpy(out, &words, sizeof words);
    return kSuccessful;
}

}  // namespace

int H264DecodeInit(NalUnitBytes sps, const DecoderOptions& options, H264_OUTPUT_PICTURE_INFO& info,
                   H264_DECODER_STRUCTURE*& handle) {
    handle = nullptr;
    return H264DecodeRestart(sps, options, info, handle);
}

int H264DecodeRestart(NalUnitBytes sps, const DecoderOptions& options, H264_OUTPUT_PICTURE_INFO& info,
                      H264_DECODER_STRUCTURE*& handle) {
    // From here the decoder is owned locally and the caller's handle is null. An error return
    // therefore destroys the old decoder, and the handle is set again only on success.
    DecoderHandle decoder(std::exchange(handle, nullptr));
    ClearOutputPictureInfo(info);
    if (int error = Guarded([&] { return StartDecoder(sps, options, decoder); })) return error;
    DescribeGeometry(decoder->geometry(), info);
    info.native_block_size = options.native ? NativeBlockSize(decoder->geometry()) : 0;
    handle = decoder.release();
    return kSuccessful;
}

int H264DecodeDeinit(H264_DECODER_STRUCTURE* decoder) {
    if (!decoder) return kErrorNullArgument;
    // Copied out first, because the member dies with the object that it is about to release.
    const auto deleter = decoder->deleter;
    deleter(decoder);
    return kSuccessful;
}

int H264DecodeNAL(NalUnitBytes nal, H264_OUTPUT_PICTURE_INFO& info, H264_DECODER_STRUCTURE* decoder,
                  const FrameModeBuffers* frameMode) {
    ClearOutputPictureInfo(info);
    if (!decoder) return kErrorNullArgument;
    const NalUnit unit = ReadNALUnit(nal);
    const bool isSlice = IsSlice(unit.nal_unit_type);
    // Comes before decoding, so that a block the caller offers in info is taken up before the
    // slice is parsed.
    if (isSlice && decoder->native_mode) AcceptNativeBlock(*decoder, info);

    int result = Guarded([&] { return DecodeUnit(*decoder, unit, frameMode); });
    // A unit that fails on its own leaves a worker's failure for the next call to report.
    if (result == kSuccessful && decoder->threads.TakeFailure()) result = kErrorInBitstream;
    if (!isSlice) return result;

    if (decoder->native_mode) {
        // Runs whatever the result, unlike the sample output below, which depends on it.
        ReturnNativeBlock(*decoder, info);
    } else if (result == kSuccessful) {
        OutputFinishedPicture(*decoder, frameMode, info);
    } else if (result == kErrorNoFreeImage) {
        OutputPreviousPicture(*decoder, info);  // Makes room for the next picture.
    }
    return result;
}

int H264DecodeFlush(H264_OUTPUT_PICTURE_INFO& info, H264_DECODER_STRUCTURE* decoder) {
    ClearOutputPictureInfo(info);
    if (!decoder) return kErrorNullArgument;
    // The picture in progress must end before the references are unmarked and the numbering
    // history is cleared, as finishing it still belongs to the old stream.
    FinishCurrentPicture(*decoder);
    decoder->dpb.UnmarkAllReferences();
    decoder->history = {};
    if (!decoder->native_mode) {
        OutputPreviousPicture(*decoder, info);
        return kSuccessful;
    }
    // Returns the error in place of a picture. Taking the failure clears it, so the next flush
    // gets past this point and hands out what is left.
    if (decoder->threads.TakeFailure()) return kErrorInBitstream;
    FlushNative(*decoder, info);
    return kSuccessful;
}

bool H264DecodeCheckTasks(H264_DECODER_STRUCTURE& decoder) {
    decoder.threads.WaitDecoderTasksIdle();
    // Looks at the failure without clearing it, so H264DecodeNAL can still report it.
    return !decoder.threads.HasFailure();
}

void H264DecodeMarkFrameStart(H264_DECODER_STRUCTURE& decoder) { decoder.frame_start = true; }

int H264DecodeSetParam(int32_t code, const uint32_t* value, H264_DECODER_STRUCTURE* decoder, bool threading) {
    // Threading is the one parameter that works without a decoder; past this check the other cases
    // may dereference it freely.
    if (!value || (!decoder && code != kParamThreading)) return kErrorNullArgument;
    switch (code) {
        case kParamDecodeFlags: decoder->decode_flags.bits = *value; return kSuccessful;
        case kParamOutputOption: decoder->output_option = *value; return kSuccessful;
        case kParamThreading:
            // A decoder's workers are fixed when it is created, so the choice cannot be changed
            // through it.
            if (decoder) return kErrorUnsupportedParamType;
            // Both must agree: a value of 1 with threading false still turns the setting off.
            SetDecoderThreading(*value != 0 && threading);
            return kSuccessful;
        default: return kErrorUnsupportedParamType;
    }
}

int H264DecodeSequenceOfPictureSet(const H264_DECODER_STRUCTURE& decoder, uint32_t id) {
    const DECODER_PPS_STRUCTURE* pps = decoder.parameter_sets.Pps(id);
    return pps ? pps->seq_parameter_set_id : -1;
}

int H264DecodeGetParam(int32_t code, uint32_t* out, const H264_DECODER_STRUCTURE* decoder) {
    if (!out || (!decoder && code != kParamThreading)) return kErrorNullArgument;
    switch (code) {
        case kParamVui:
            if (!decoder->parameter_sets.Vui().valid) return kErrorVuiParamNotPresent;
            return Answer(decoder->parameter_sets.Vui().parameters, out);
        case kParamBufferLayout: return Answer(LayoutOf(*decoder), out);
        case kParamDecodeFlags: return Answer(decoder->decode_flags.bits, out);
        case kParamOutputOption: return Answer(decoder->output_option, out);
        case kParamThreading:
            // For a decoder this tells whether workers really started, which can be false although
            // threading was asked for; without one it is the process-wide choice.
            return Answer(uint32_t{decoder ? decoder->threads.HasWorkers() : GetDecoderThreadCount() > 0}, out);
        default: return kErrorUnsupportedParamType;
    }
}

}  // namespace decoder
