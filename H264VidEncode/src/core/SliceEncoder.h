// Codes one slice of the current picture.
#pragma once

#include <cstdint>
#include <span>

#include "H264VidEncode/src/core/NalUnit.h"
#include "H264VidEncode/src/core/Picture.h"
#include "H264VidEncode/src/ratecontrol/RateControl.h"

namespace encoder {

// Writes the RBSP of the picture's next slice with `bs`. A slice covers its share of the macroblock rows or, when
// slices are cut by size, as many macroblocks as fit; the last possible slice takes all that are left. `qp` holds while
// rate control is off.
//
// The result is kErrorWriteData when the slice overflows the writer's buffer, or when its first macroblock alone is too
// large for the slice size.
int encode_slice(PICTURE_CODER& coder, RATE_CONTROL& rate_control, int qp, BIT_WRITER& bs,
                 SLICE_STATISTICS& statistics);

}  // namespace encoder
