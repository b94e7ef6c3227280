/*
 * Fills the caller's picture info with the cropped planes of a decoded frame or, in native mode,
 * with a filled block. BeginFrame opens one output turn per frame in pacing.turn_open;
 * OutputFinishedPicture uses it up here, while in native mode CompletePicture does so when it
 * seals the block. A native block travels from AcceptNativeBlock through output_stack and the
 * current picture to sealed_block, and ReturnNativeBlock or FlushNative hands it out.
 */
#include "Decoder/Output.h"

#include <algorithm>
#include <utility>

#include "Decoder/native/NativeWriter.h"

namespace decoder {
namespace {

// Workers finish a picture in their own time, so with them the turn comes at a frame's first slice. That changes
// nothing: what leaves is always an earlier frame.
bool IsTurnOfCurrentFrame(const H264_DECODER_STRUCTURE& decoder) {
    if (decoder.threads.HasWorkers()) return true;
    const DECODER_PICTURE_CONTEXT& picture = *decoder.current_picture;
    // A first field normally leaves the turn to its second, but once some field has ended without
    // a partner, a first field takes the turn itself.
    return picture.complete && (picture.field_pairing != FieldPairing::FirstField || decoder.pacing.lone_field_seen);
}

void OutputCurrentFrame(H264_DECODER_STRUCTURE& decoder, CALLER_FRAME_BUFFER* copy, H264_OUTPUT_PICTURE_INFO& info) {
    const DECODER_PICTURE_CONTEXT& picture = *decoder.current_picture;
    if (!picture.complete || picture.field_pairing == FieldPairing::FirstField) return;
    const DECODER_FRAME_STORE& store = *picture.frame_store;
    decoder.dpb.stores().GetCroppedFramePlanes(store, info);
    if (copy && (picture.key.is_reference || picture.key.IsField()))
        std::copy(store.samples.begin(), store.samples.end(), copy->Samples());
}

void HandOutBlock(NATIVE_PICTURE_BLOCK& block, uint32_t validBytes, H264_OUTPUT_PICTURE_INFO& info) {
    info.caller_buffer = &block;
    info.native_ready = true;
    info.native_bytes = validBytes;
    // A block can be ready yet show nothing: a second field's turn was already used by the first,
    // so CompletePicture seals it with no picture selected.
    info.picture_available = block.coding.output_store_index != kNoNativeStore;
}

// A sealed block goes back like an empty one, and its picture is lost.
void GiveBackHeldBlock(H264_DECODER_STRUCTURE& decoder, H264_OUTPUT_PICTURE_INFO& info) {
    info.caller_buffer =
        decoder.sealed_block ? std::exchange(decoder.sealed_block, nullptr) : decoder.output_stack.PopOutputBuffer();
}

}  // namespace

// Leaves caller_buffer alone, since it also carries the caller's empty block in.
void ClearOutputPictureInfo(H264_OUTPUT_PICTURE_INFO& info) {
    info.picture_available = false;
    info.planes = {};
    info.native_ready = false;
    info.native_bytes = 0;
}

void OutputFinishedPicture(H264_DECODER_STRUCTURE& decoder, const FrameModeBuffers* frameMode,
                           H264_OUTPUT_PICTURE_INFO& info) {
    if (!decoder.current_picture) return;
    // The turn is tested before it is closed, so a frame still incomplete after its first slice
    // keeps its turn for a later one, and further slices get nothing.
    if (frameMode) {
        OutputCurrentFrame(decoder, frameMode->output, info);
    } else if (IsTurnOfCurrentFrame(decoder) && std::exchange(decoder.pacing.turn_open, false)) {
        if (const DECODER_FRAME_STORE* store = decoder.dpb.SelectOutputPicture())
            decoder.dpb.stores().GetCroppedFramePlanes(*store, info);
    }
}

void OutputPreviousPicture(H264_DECODER_STRUCTURE& decoder, H264_OUTPUT_PICTURE_INFO& info) {
    if (const DECODER_FRAME_STORE* store = decoder.dpb.FlushOnePicture())
        decoder.dpb.stores().GetCroppedFramePlanes(*store, info);
}

void AcceptNativeBlock(H264_DECODER_STRUCTURE& decoder, H264_OUTPUT_PICTURE_INFO& info) {
    // Nulling the caller's pointer leaves the decoder as the block's one holder.
    if (info.caller_buffer) decoder.output_stack.PushOutputBuffer(std::exchange(info.caller_buffer, nullptr));
}

void ReturnNativeBlock(H264_DECODER_STRUCTURE& decoder, H264_OUTPUT_PICTURE_INFO& info) {
    if (decoder.sealed_block) {
        HandOutBlock(*std::exchange(decoder.sealed_block, nullptr), NativeBlockSize(decoder.geometry()), info);
    } else {
        info.caller_buffer = decoder.output_stack.PopOutputBuffer();
    }
}

void FlushNative(H264_DECODER_STRUCTURE& decoder, H264_OUTPUT_PICTURE_INFO& info) {
    if (!info.caller_buffer) {
        GiveBackHeldBlock(decoder, info);
    } else if (decoder.sealed_block) {
        NativePictureCoding& coding = decoder.sealed_block->coding;
        // A sealed block that shows nothing yet takes a waiting picture along.
        if (coding.output_store_index == kNoNativeStore)
            coding.output_store_index = NativeStoreIndex(decoder.dpb.FlushOnePicture());
        // Must come first, as ReturnNativeBlock overwrites caller_buffer.
        AcceptNativeBlock(decoder, info);
        ReturnNativeBlock(decoder, info);
    } else if (const DECODER_FRAME_STORE* store = decoder.dpb.FlushOnePicture()) {
        // With nothing sealed, the caller's own block goes straight back carrying just a header,
        // hence the smaller byte count.
        WriteHeaderOnlyBlock(*info.caller_buffer, decoder.geometry(), *store);
        HandOutBlock(*info.caller_buffer, sizeof(NATIVE_PICTURE_BLOCK), info);
    }
}

}  // namespace decoder
