// The constant-bit-rate QP picker. At each picture it chooses a QP for every picture type, and afterwards it learns
// from what that picture took.
#pragma once

#include "H264VidEncode/src/ratecontrol/BufferModel.h"
#include "H264VidEncode/src/ratecontrol/CostModel.h"
#include "H264VidEncode/src/ratecontrol/History.h"

namespace encoder {

struct RC_CBR_PICKER {
    explicit RC_CBR_PICKER(int frame_mb_count);

    RC_COST_MODEL model;
    RC_HISTORY history;
    PerPictureType<int> last_field_bits;

    // The QPs of the last two I or P pictures; 0 until there was one.
    int last_anchor_qp = 0;
    int previous_anchor_qp = 0;
};

// Replaces what is known about costs by the estimate that comes with a scene cut, if there is one.
void ratectrl_seed_costs(RC_CBR_PICKER& picker, const RC_PICTURE& picture);

// Each QP lies between the picture's minimum and 51.
PerPictureType<int> ratectrl_cbr_pick(RC_CBR_PICKER& picker, const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv);

void ratectrl_record_actual(RC_CBR_PICKER& picker, const RC_PICTURE& picture, const RC_OUTCOME& outcome);
void ratectrl_update_costs(RC_CBR_PICKER& picker, const RC_PICTURE& picture, const RC_OUTCOME& outcome);
void ratectrl_shift_anchor_qp(RC_CBR_PICKER& picker, int anchor_qp);

}  // namespace encoder
