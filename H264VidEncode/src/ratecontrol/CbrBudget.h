// How many bits the next picture of each type should take: the first half of the constant-bit-rate QP picker.
#pragma once

#include "H264VidEncode/src/ratecontrol/BufferModel.h"
#include "H264VidEncode/src/ratecontrol/FixedPoint.h"
#include "H264VidEncode/src/ratecontrol/History.h"

namespace encoder {

// The sizes that an I and a P picture would have if they were coded now at `qp`.
struct RC_SIZE_PREDICTION {
    int i_bits;
    int p_bits;
    int qp;
};

// A QP is kept while the size that it gives strays from `bits` by no more than the two fractions.
struct RC_TARGET {
    int bits = 0;
    Fixed jitter_up = 0;
    Fixed jitter_down = 0;
};

PerPictureType<RC_TARGET> PlanTargets(const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv, const RC_HISTORY& history,
                                      const RC_SIZE_PREDICTION& prediction);

// `target`, lowered as far as it takes to keep a reserve in the buffer.
int ratectrl_buffer_target(const RC_BUFFER_MODEL& vbv, int target);

}  // namespace encoder
