// Reconstructs a slice from the native records that parsing it left behind.
#pragma once

#include "Decoder/macroblock/SliceParameters.h"

namespace decoder {

// Follows `next_mb_addr` through `picture.native_records`, from the record `first_mb_raster` on, for `mb_count`
// macroblocks or to the end of the chain. Records have been in other hands and are checked: at the first that is not
// valid the result is an error code, and the macroblocks before it stay in the picture.
int ReconstructSlice(const CodedPicture& picture, const ReconstructionParameters& parameters, int first_mb_raster,
                     int mb_count);

}  // namespace decoder
