// Takes a slice from its header to the macroblock layer.
#pragma once

#include "Decoder/DecoderStructure.h"

namespace decoder {

// `slice` holds the unit's RBSP. The slice is decoded at once, or queued for a worker; a redundant one is dropped.
// A refused header leaves the pictures as they were. Throws std::bad_alloc.
int DecodeSlice(H264_DECODER_STRUCTURE& decoder, const NalUnit& unit, DECODER_SLICE_CONTEXT& slice,
                const FrameModeBuffers* frameMode);

}  // namespace decoder
