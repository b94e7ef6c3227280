// Finds the lowest profile and level that admit the settings, or checks the ones that were asked for (H.264 Annex A).
#pragma once

#include "H264VidEncode/src/object/EncParams.h"

namespace encoder {

// Sets `profile` and `core.profile_idc`. Returns 0 or kErrorInvalidProfile.
int ChooseProfile(CH264VidEncParams& params);

// Sets `level` and `core.level_idc`. When no level is high enough, the stream declares the highest and `level` stays
// automatic. Returns 0 or kErrorInvalidLevel.
//
// Picture size, macroblock rate, reference memory, bit rate and buffer size count. The limits on motion vectors per
// macroblock pair, on small bi-predicted blocks and on the compression ratio are not enforced.
int ChooseLevel(CH264VidEncParams& params);

}  // namespace encoder
