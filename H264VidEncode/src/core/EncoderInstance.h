// What a core encoder owns. Its callers see only the name; see Encoder.h.
#pragma once

#include <cstdint>

#include "H264VidEncode/src/core/FixedList.h"
#include "H264VidEncode/src/core/Picture.h"
#include "H264VidEncode/src/core/SupplementalUnits.h"
#include "H264VidEncode/src/ratecontrol/RateControl.h"
#include "common/Memory.h"

namespace encoder {

struct H264_ENCODER_INSTANCE {
    Owned<PICTURE_CODER> coder;
    RateControlPtr rate_control;
    Buffer<uint8_t> bitstream;  // holds the RBSP of one unit at a time
    FixedList<uint8_t, kMaxUserDataBytes> user_data;
    bool in_picture = false;
    CallbackDeleter<H264_ENCODER_INSTANCE> release;  // of this record itself
};

}  // namespace encoder
