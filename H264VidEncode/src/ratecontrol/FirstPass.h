// The first of two passes: an average-bit-rate controller that keeps the QP steady, so that its record of each frame
// tells the second pass how hard that frame is.
#pragma once

#include "H264VidEncode/src/ratecontrol/BufferModel.h"
#include "H264VidEncode/src/ratecontrol/CostModel.h"
#include "H264VidEncode/src/ratecontrol/QpScale.h"
#include "H264VidEncode/src/ratecontrol/SceneSample.h"

namespace encoder {

// A mean over fields that halves its memory before it can overflow.
struct RC_RUNNING_MEAN {
    int64_t sum = 0;
    int count = 0;

    void Add(int64_t value, int fields);
    int64_t Mean() const { return sum / NonZero(count); }
};

struct RC_FIRST_PASS {
    RC_RUNNING_MEAN qscales;
    PerPictureType<RC_RUNNING_MEAN> costs;

    int window_capacity = 0;  // one second at the peak rate; 0 before the first picture
    int64_t window_fill = 0;  // bits spent beyond the bit rate

    Fixed cost_ratio = kOne;  // of the current picture to the mean of its type
    Fixed smoothed_ratio_sum = 0;
    Fixed smoothed_weight = 0;

    Fixed qscale = qp_to_scale(kRcDefaultQp);
    int older_anchor_qp = 0;
    int newer_anchor_qp = 0;

    RC_SCENE_SAMPLE open_sample;  // its QP is a sum until the frame is complete
    int open_pictures = 0;
};

// The QP of the picture. For an anchor it is never below `lowest_qp`, the constant-rate picker's choice.
int ratectrl_abr_qp(RC_FIRST_PASS& pass, const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv,
                    const RC_COST_MODEL& model, int lowest_qp);

// Accounts for the picture, and returns the record of the frame if the picture completes one.
std::optional<SceneSampleRecord> ratectrl_write_scene_sample(RC_FIRST_PASS& pass, const RC_PICTURE& picture,
                                                             const RC_OUTCOME& outcome);

}  // namespace encoder
