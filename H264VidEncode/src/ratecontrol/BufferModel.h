// The video buffering verifier: bits arrive at the peak rate, and each picture takes its own out at once.
#pragma once

#include <cstdint>

#include "H264VidEncode/src/core/EncoderSettings.h"

namespace encoder {

struct RC_BUFFER_MODEL {
    int bit_rate = 0;
    int peak_rate = 0;
    int size = 0;
    int occupancy = 0;
    int arrival = 0;          // during the current picture
    int excess = 0;           // of the last overflow, until filler data takes it off
    int largest_picture = 0;  // bits of a frame's access unit; 0 for none
};

// A size of 0 means two seconds at the bit rate; an initial fullness outside the given size means 80% of that.
void ratectrl_vbv_set(RC_BUFFER_MODEL& vbv, const ENC_RATE_RECORD& rate);

void ratectrl_vbv_begin(RC_BUFFER_MODEL& vbv, int duration);

// False when the buffer did not hold `bits`.
bool ratectrl_vbv_end(RC_BUFFER_MODEL& vbv, int bits);

// Filler data comes out of the excess first, then out of the buffer.
void ratectrl_vbv_stuff(RC_BUFFER_MODEL& vbv, int bits);

}  // namespace encoder
