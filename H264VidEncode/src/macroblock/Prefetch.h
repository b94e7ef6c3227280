// Asks the processor for the memory that the next macroblocks of the row will need.
#pragma once

#include "H264VidEncode/src/core/Picture.h"

namespace encoder {

// A macroblock touches one cache line in each of some two hundred rows, more streams than a processor follows by
// itself. `work` is a loaded frame macroblock. Has no effect on any result.
void prefetch_ahead(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work, const PICTURE_CODER& coder);

}  // namespace encoder
