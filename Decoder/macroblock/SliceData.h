// Decodes slice_data() (H.264 7.3.4): every macroblock is parsed and at once reconstructed into the picture, or, in
// native mode, written to its native record.
#pragma once

#include <span>

#include "Decoder/macroblock/SliceParameters.h"

namespace decoder {

class BITSTREAM_READER;

struct SliceResult {
    int code;         // 0 or a negative error code.
    int mbs_decoded;  // Also after an error.
};

// `bits` stands just behind the slice header. `neighbour_buffer` is scratch of `NeighbourBufferSize` records.
//
// A damaged macroblock ends an I slice with its error code; in P and B slices it becomes a skipped one. Running out of
// data, or into a macroblock that another slice has covered, ends any slice with an error.
SliceResult DecodeSliceData(const SliceParameters& slice, const BITSTREAM_READER& bits,
                            std::span<DECODER_MB_CONTEXT> neighbour_buffer);

}  // namespace decoder
