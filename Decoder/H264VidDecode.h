// The H.264 decoder: 8-bit 4:2:0 and 4:0:0; I, P and B slices; frames, fields and MBAFF; CAVLC and CABAC.
//
// Create a decoder on a sequence parameter set, feed it one NAL unit per call, then flush until no picture comes out.
// Any bytes are safe to feed, and a decoder stays usable after an error. Results are 0 or a code of ErrorCodes.h; no
// exception escapes. One thread at a time may use a decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "Decoder/OutputPictureInfo.h"
#include "common/ErrorCodes.h"
#include "common/Memory.h"

namespace decoder {

struct DspTable;
struct H264_DECODER_STRUCTURE;

// Callers know a missing argument by the code for missing memory.
inline constexpr int kErrorNullArgument = kErrorInMemoryAllocation;

// One NAL unit of an Annex B stream, with or without its start code.
using NalUnitBytes = std::span<const uint8_t>;

struct DecoderOptions {
    bool threading = false;  // Decode slices on worker threads. Frame mode never uses them.
    bool native = false;     // Hand out parsed macroblocks instead of samples; see NativePictureBlock.h.
    MemAllocCallback allocate = nullptr;
    MemFreeCallback release = nullptr;
    const DspTable* kernels = nullptr;  // Null for the fastest.
};

// `sps` fixes the coded size for good; it is reported in `info`. On failure `handle` is null.
int H264DecodeInit(NalUnitBytes sps, const DecoderOptions& options, H264_OUTPUT_PICTURE_INFO& info,
                   H264_DECODER_STRUCTURE*& handle);

// Waits for the workers and releases everything. Pictures that were not flushed are lost.
int H264DecodeDeinit(H264_DECODER_STRUCTURE* decoder);

// As H264DecodeDeinit followed by H264DecodeInit, but cheap: the workers are kept when `sps` has the same width, and
// the memory of the pictures when it has the same coded size.
// `handle` may be null; otherwise `options` must be those it was created with.
int H264DecodeRestart(NalUnitBytes sps, const DecoderOptions& options, H264_OUTPUT_PICTURE_INFO& info,
                      H264_DECODER_STRUCTURE*& handle);

// Decodes a slice or a parameter set and ignores other units. A call hands out at most one picture, and so do all the
// calls for one frame or field pair together. `frameMode` is null for stream decoding, in output order.
//
// A slice that failed on a worker makes a later call return kErrorInBitstream; that call's unit is decoded all the
// same.
int H264DecodeNAL(NalUnitBytes nal, H264_OUTPUT_PICTURE_INFO& info, H264_DECODER_STRUCTURE* decoder,
                  const FrameModeBuffers* frameMode = nullptr);

// Ends the stream and hands out the next picture that is left, if any.
int H264DecodeFlush(H264_OUTPUT_PICTURE_INFO& info, H264_DECODER_STRUCTURE* decoder);

// The seq_parameter_set_id that the picture parameter set `id` names, or -1 if the decoder holds no such set.
int H264DecodeSequenceOfPictureSet(const H264_DECODER_STRUCTURE& decoder, uint32_t id);

// Waits for the slices on workers; then false while the failure of one has not been returned by H264DecodeNAL yet.
bool H264DecodeCheckTasks(H264_DECODER_STRUCTURE& decoder);

// Makes the next slice begin a new frame, even if its header matches the picture in progress.
void H264DecodeMarkFrameStart(H264_DECODER_STRUCTURE& decoder);

// For a caller of frame mode that decodes out of order, and keeps with each picture a saved state: the marks, numbers
// and order counts of the picture buffer, and the motion of a reference frame, which a B picture takes its direct
// prediction from when that frame is its co-located picture. When the caller steps back, the frame store has
// meanwhile taken the motion of pictures decoded later.
inline constexpr size_t kDecoderStateBytes = 1024;
// The motion that a saved state keeps of a frame of `mbCount` macroblocks.
constexpr size_t SavedMotionBytes(size_t mbCount) { return 84 * mbCount; }

// What a caller kept of a picture. A state shorter than kDecoderStateBytes is passed over.
struct SavedPictureState {
    std::span<const uint8_t> state;
    std::span<const uint8_t> motion;
};

// Ends the picture in progress. When the last picture finished is a reference frame and `motion` can hold it, its
// motion is saved too.
void H264DecodeSaveState(H264_DECODER_STRUCTURE& decoder, std::span<uint8_t, kDecoderStateBytes> state,
                         std::span<uint8_t> motion);
// Ends the picture in progress and restores the bookkeeping of `state`, and the motion of each reference frame that it
// names from whichever of `motionOf` saved it. Changes nothing more, and returns false, unless `state` is what this
// very decoder saved since it was created or restarted; motion that it did not save is passed over.
bool H264DecodeRestoreState(H264_DECODER_STRUCTURE& decoder, std::span<const uint8_t, kDecoderStateBytes> state,
                            std::span<const SavedPictureState> motionOf);
// Whether the bookkeeping holds as a reference the picture after which `state` was saved: a frame of its frame_num and
// order counts. A state that this decoder did not save holds nothing of it; one that names no frame is taken at its
// word.
bool H264DecodeHoldsReference(const H264_DECODER_STRUCTURE& decoder,
                              std::span<const uint8_t, kDecoderStateBytes> state);

// Whether the picture after which `later` was saved was decoded from the bookkeeping that `earlier` holds, the frame
// after which `earlier` was saved among it, both states this decoder's. A B picture between the two is decoded after
// the later and predicts from what the later's marking kept (8.2.5), even where that gave up the earlier.
bool H264DecodeContinues(const H264_DECODER_STRUCTURE& decoder, std::span<const uint8_t, kDecoderStateBytes> later,
                         std::span<const uint8_t, kDecoderStateBytes> earlier);

// Whether the sequence keeps a single reference frame. The bookkeeping after a reference picture then holds that
// picture alone, so that a B picture decoded after it predicts from it alone (8.2.5.3), whatever came before.
bool H264DecodeKeepsSingleReferenceFrame(const H264_DECODER_STRUCTURE& decoder);

// False when this decoder saved `state` under sequence parameter sets (if `sequenceSets`) or picture parameter sets (if
// `pictureSets`) that code otherwise than those it holds now: a picture that predicts from the one saved there, and
// does not bring sets of that kind itself, would be parsed under sets that it was not coded with. A state that this
// decoder did not save is taken at its word.
bool H264DecodeHasParameterSetsOf(const H264_DECODER_STRUCTURE& decoder,
                                  std::span<const uint8_t, kDecoderStateBytes> state, bool sequenceSets,
                                  bool pictureSets);

// The store that holds, in the bookkeeping, the picture after which `state` was saved: a reference frame of its
// frame_num and order counts; -1 when there is none or it is not known.
int H264DecodeFindReference(const H264_DECODER_STRUCTURE& decoder, std::span<const uint8_t, kDecoderStateBytes> state);

enum DecoderParam : int32_t {
    kParamVui = 16,           // Get only: the 32 words of VuiParameters.
    kParamBufferLayout = 32,  // Get only: the 10 words of BufferLayout.
    kParamDecodeFlags = 48,   // See DecodeFlags.h.
    kParamOutputOption = 64,  // Kept for the caller.
    kParamThreading = 80,     // Process-wide without a decoder: the choice of the last H264DecodeInit or set call.
};
inline constexpr uint32_t kAllDecodeFlags = 0xFFFFFFFF;  // Exact decoding, as a new decoder does.

struct BufferLayout {
    uint32_t num_ref_frames;
    uint32_t store_count;
    uint32_t spare_store_count;
    uint32_t PicSizeInMbs;
    uint32_t luma_pitch;
    uint32_t luma_height;
    uint32_t luma_width;
    uint32_t chroma_pitch;
    uint32_t chroma_height;
    uint32_t chroma_width;
};

// `threading` counts only for kParamThreading with a non-zero value.
int H264DecodeSetParam(int32_t code, const uint32_t* value, H264_DECODER_STRUCTURE* decoder, bool threading = false);
int H264DecodeGetParam(int32_t code, uint32_t* out, const H264_DECODER_STRUCTURE* decoder);

struct DecoderDeleter {
    void operator()(H264_DECODER_STRUCTURE* decoder) const { H264DecodeDeinit(decoder); }
};
using DecoderHandle = std::unique_ptr<H264_DECODER_STRUCTURE, DecoderDeleter>;

}  // namespace decoder
