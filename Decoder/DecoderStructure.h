// All the state of one decoder.
#pragma once

#include <cstdint>
#include <optional>

#include "Decoder/CallerReferences.h"
#include "Decoder/DecodeFlags.h"
#include "Decoder/DecoderThreads.h"
#include "Decoder/H264VidDecode.h"
#include "Decoder/PictureContext.h"
#include "Decoder/dpb/DecodedPictureBuffer.h"
#include "Decoder/dpb/PicOrderCount.h"
#include "Decoder/native/OutputStack.h"
#include "Decoder/syntax/ParameterSets.h"

namespace decoder {

// One picture may leave for each frame that comes in, so that a caller who keeps one picture per sample loses none.
struct OutputPacing {
    bool turn_open = false;  // The current frame has not had its turn yet.
    // A field pair normally has its turn at the second field. Once the stream has shown that a second field may never
    // come, it is the first.
    bool lone_field_seen = false;
};

// What a decoder starts afresh when it is restarted.
struct StreamState {
    uint64_t instance_id = 0;  // Unique in the process; ties a saved state to this stream.
    DecodeFlags decode_flags;
    uint32_t output_option = 0;
    PictureNumberHistory history;
    bool frame_start = false;
    bool restored = false;  // The bookkeeping is that of a picture-state buffer, for the picture that begins next.
    bool parameter_set_seen = false;  // A sequence parameter set has come since the last slice.
    bool frame_damaged = false;       // The current frame lacks macroblocks.
    // The last picture came in one slice. The next one probably does too, so its first slice runs as the only one.
    bool one_slice_pictures = true;
    OutputPacing pacing;
    CallerReferencePolicy caller_references;
    uint32_t finished_reference = kNoFrame;  // The decode_index of the last picture, if it ended as a reference frame.
    // The decode_index of the reference frame whose restored bookkeeping the current or last picture went on from.
    uint32_t continued_from = kNoFrame;
    OutputStack output_stack;
    NATIVE_PICTURE_BLOCK* sealed_block = nullptr;  // To be handed out by the call in progress.
};

struct H264_DECODER_STRUCTURE : StreamState {
    // Throws std::bad_alloc.
    H264_DECODER_STRUCTURE(const DecoderOptions& options, const FrameGeometry& geometry);

    // Forgets all parameter sets and pictures, and begins with `sps`, of the same width. At another height the stores
    // are built anew, and the workers and their slice contexts stay. Throws std::bad_alloc.
    void StartStream(const DECODER_SPS_STRUCTURE& sps, const DECODER_VUI_STRUCTURE& vui);

    const FrameGeometry& geometry() const { return dpb.stores().geometry(); }

    const Allocator allocator;
    CallbackDeleter<H264_DECODER_STRUCTURE> deleter;
    const bool native_mode;
    const DspTable& dsp;

    ParameterSets parameter_sets;
    DecodedPictureBuffer dpb;
    Buffer<DeblockRecord> deblock_records;
    std::optional<DECODER_PICTURE_CONTEXT> current_picture;
    DecoderThreads threads;  // Last, so that the workers end before what they use is released.
};

}  // namespace decoder
