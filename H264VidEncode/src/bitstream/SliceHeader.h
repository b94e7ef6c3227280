// What surrounds the macroblocks of a slice (H.264 7.3.3, 7.3.2.10).
#pragma once

#include "H264VidEncode/src/core/Picture.h"

namespace encoder {

// Writes slice_header() and starts the slice's entropy coder.
void write_slice_header(SLICE_CONTEXT& slice, const PICTURE_CODER& coder);

// Ends the slice data. Afterwards the slice's writer holds the whole RBSP.
void write_slice_trailing(SLICE_CONTEXT& slice);

// No fewer bits than the RBSP would have if the slice ended here.
int slice_bits_when_ended(const SLICE_CONTEXT& slice);

}  // namespace encoder
