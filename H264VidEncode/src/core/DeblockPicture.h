// The deblocking filter over a whole picture (H.264 8.7).
#pragma once

#include "H264VidEncode/src/core/Picture.h"

namespace encoder {

// Filters the reconstruction of the current picture in place, as its slice headers say. All its slices must be coded:
// intra prediction needs the unfiltered samples until then.
void deblock_reconstructed_picture(PICTURE_CODER& coder);

}  // namespace encoder
