// From the records of a costed frame to the figures of the whole.
#pragma once

#include "H264VidEncode/src/lookahead/LowResResult.h"

namespace encoder {

// Settles each macroblock on the cheaper of intra and inter coding, as far as the picture's type allows, and sums the
// result up. `distance` is the picture's from its nearest reference, in picture order count.
void lowres_summarize(LOWRES_RESULT& result, int mb_columns, int distance);

}  // namespace encoder
