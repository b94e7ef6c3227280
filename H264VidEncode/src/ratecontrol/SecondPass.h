// The second of two passes. It plans each picture's QP from what the first pass found out about the pictures ahead, and
// corrects the plan by playing those pictures through the buffer.
#pragma once

#include "H264VidEncode/src/ratecontrol/BufferModel.h"
#include "H264VidEncode/src/ratecontrol/SampleWindow.h"

namespace encoder {

struct RC_SECOND_PASS {
    RC_SAMPLE_WINDOW window;
    int64_t last_anchor_qscale = 0;
    int64_t previous_anchor_qscale = 0;
};

// kRcDefaultQp where the first pass left nothing to plan from.
int ratectrl_second_pass_qp(RC_SECOND_PASS& pass, const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv);

void ratectrl_second_pass_end(RC_SECOND_PASS& pass, const RC_PICTURE& picture, const RC_OUTCOME& outcome);

}  // namespace encoder
