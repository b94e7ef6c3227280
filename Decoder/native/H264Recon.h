// The consumer of native mode: turns native picture blocks into pictures, apart from the decoder that parsed them.
// Results are 0 or a code of ErrorCodes.h. One thread at a time may use a reconstructor.
#pragma once

#include <cstdint>

#include "Decoder/OutputPictureInfo.h"
#include "common/Memory.h"

namespace decoder {

struct SLICE_RECON_STRUCTURE;

struct SliceReconParams {
    uint32_t initial_frames;  // Frame stores made at once.
    uint32_t further_frames;  // Those that may be added when a block asks for them; at most 33 in all.
    uint32_t luma_height;     // Of the coded frame.
    uint32_t luma_width;
    uint32_t chroma_height;  // Half of the luma size, or 0.
    uint32_t chroma_width;
};

// Reports the geometry in `info`. Unless both callbacks are given, the default pair is used.
int AllocSliceRecon(MemAllocCallback allocate, MemFreeCallback release, H264_OUTPUT_PICTURE_INFO& info,
                    SLICE_RECON_STRUCTURE*& handle, const SliceReconParams& params);

int FreeSliceRecon(SLICE_RECON_STRUCTURE* recon);

// Knows only kParamDecodeFlags, which always asks for exact decoding.
int SliceReconGetParam(int32_t code, uint32_t* value, const SLICE_RECON_STRUCTURE* recon);

// Reconstructs the block in `info.caller_buffer`, then hands out the frame that it names for showing, if any. Blocks
// must come in the order in which the decoder handed them out.
int ReconstructSliceRecon(H264_OUTPUT_PICTURE_INFO& info, SLICE_RECON_STRUCTURE* recon);

}  // namespace decoder
