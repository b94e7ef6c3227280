#include "H264VidEncode/src/ratecontrol/SliceAccount.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "H264VidEncode/src/ratecontrol/QpScale.h"
#include "H264VidEncode/src/ratecontrol/RateControl.h"

namespace encoder {
namespace {

// What the buffer can give the picture while it keeps `reserve`, and no more than the picture's ceiling.
int64_t Room(const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv, int reserve) {
    const int64_t room = int64_t{vbv.occupancy} - reserve;
    return picture.ceiling_bits > 0 ? std::min(room, picture.ceiling_bits) : room;
}

// The QP that keeps a tenth of the buffer, and the picture below its ceiling, if the rest of the picture goes like the
// slice so far.
int ProjectedQp(const RC_SLICE_STATE& slice, const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv) {
    const bool too_early_to_tell = slice.mbs_coded == 0 || slice.cost_used <= slice.estimated_cost / 20;
    if (too_early_to_tell) return slice.base_qp;

    const int slice_bits = fx_mul(fx_div(slice.estimated_cost, slice.cost_used), slice.bits_used);
    const int64_t picture_bits = fx_mul(slice_bits, fx_div(picture.summed_mb_cost, slice.estimated_cost));
    const int64_t room = Room(picture, vbv, vbv.size / 10);
    if (picture_bits <= room) return slice.qp_sum / slice.mbs_coded;
    if (room < 1) return kEmergencyQp;
    constexpr int kSafetyMargin = 2;
    return scale_to_qp(std::max<int64_t>(slice.qscale_sum / slice.mbs_coded * picture_bits / room, kOne)) +
           kSafetyMargin;
}

// Whether the slice has used up its share of all but the last twentieth of the buffer, or of the picture's ceiling.
bool IsOverdrawn(const RC_SLICE_STATE& slice, const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv) {
    const Fixed share = fx_div(slice.estimated_cost, picture.summed_mb_cost);
    return fx64_mul(Room(picture, vbv, vbv.size / 20), int64_t{share} + 1) < slice.bits_used;
}

// Strongest at QP 36, and gone at 21 and 51.
int ActivityOffset(int qp, const RC_PICTURE& picture, const LOWRES_MACROBLOCK& mb) {
    const int strength = 15 - std::abs(qp - 36);
    const int reach = std::min(qp - picture.min_qp, kMaxQp - qp);
    if (strength <= 0 || reach <= 0) return 0;
    const int activity = std::max((mb.source_activity + mb.residual_activity) / 2, 1);
    const int average = picture.average_activity;
    const Fixed ratio = (average + 2 * activity) * kOne / (activity + 2 * average);  // from 1/2 to 2
    return std::clamp(strength * scale12_to_qp(ratio) / 12, -reach, reach);
}

}  // namespace

int ChooseMacroblockQp(RC_SLICE_STATE& slice, const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv, int mb_address,
                       const LOWRES_MACROBLOCK& mb) {
    int qp = IsOverdrawn(slice, picture, vbv) ? kEmergencyQp : ProjectedQp(slice, picture, vbv);
    slice.qp_sum += qp;
    slice.qscale_sum += qp_to_scale(qp);
    slice.cost_used += std::max(ExpectedCost(mb, picture.type), 1);
    if (qp == kEmergencyQp) return qp;

    if (std::cmp_less(mb_address, picture.qp_offsets.size()))
        qp += picture.qp_offsets[mb_address];
    else if (slice.adapts_to_activity)
        qp += ActivityOffset(qp, picture, mb);
    return std::clamp(qp, picture.min_qp, kMaxQp);
}

}  // namespace encoder
