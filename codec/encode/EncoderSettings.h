// The encoder's settings for a compression format.
#pragma once

#include "H264VidEncode/src/object/H264VidEncode.h"
#include "common/FormatRecords.h"

namespace codec {

// Sets `encoder` up for `row` and opens it. Returns the code of the first setting that it refuses.
int OpenEncoderFor(const CompInfo_t& row, encoder::CH264VidEncodeIf& encoder);

}  // namespace codec
