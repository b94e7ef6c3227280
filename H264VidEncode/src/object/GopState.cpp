#include "H264VidEncode/src/object/GopState.h"

#include <algorithm>

#include "H264VidEncode/src/lookahead/LowResFrame.h"

namespace encoder {

CH264VidEncGopState::CH264VidEncGopState(const GopSettings& settings)
    : i_distance_(settings.IntraPeriod()),
      idr_distance_(settings.idr_frame_period),
      max_bframes_(settings.bframe_count),
      adaptive_(settings.adaptive_bframes),
      bframes_(adaptive_ ? std::min(1, max_bframes_) : max_bframes_) {}

PictureType CH264VidEncGopState::GetAnchorClass(int picture) const {
    if (picture == next_idr_ || picture == next_i_) return PictureType::I;
    return picture == next_p_ ? PictureType::P : PictureType::B;
}

ReferenceKind CH264VidEncGopState::GetPictureKind(int picture) const {
    if (picture == next_idr_) return ReferenceKind::Idr;
    return GetAnchorClass(picture) == PictureType::B ? ReferenceKind::NonReference : ReferenceKind::Reference;
}

int32_t CH264VidEncGopState::GetPictureOrder(int picture) const {
    return static_cast<int32_t>(2 * (picture - (picture >= next_idr_ ? next_idr_ : last_idr_)));
}

void CH264VidEncGopState::Advance() {
    CloseRun();
    LayOutRun();
}

void CH264VidEncGopState::CloseRun() {
    const int64_t anchor = GetRunAnchor();
    if (anchor == next_idr_ || anchor == next_i_) next_i_ = anchor + i_distance_;
    if (anchor == next_idr_) {
        last_idr_ = anchor;
        next_idr_ += idr_distance_;
    }
    next_p_ = anchor + bframes_ + 1;
    run_start_ = anchor + 1;
}

void CH264VidEncGopState::LayOutRun() {
    const int64_t anchor = next_i_ >= run_start_ ? std::min(next_i_, next_p_) : next_p_;
    if (next_idr_ >= run_start_ && next_idr_ <= anchor)
        Restart(static_cast<int>(next_idr_));
    else
        run_length_ = anchor - run_start_ + 1;
}

void CH264VidEncGopState::Restart(int picture) {
    next_idr_ = next_i_ = picture;
    // With a run that starts at 1 and an IDR picture due at 3, the run becomes 1 to 2 and ends
    // with a P picture. If the IDR picture is the run's own start, max keeps it as a run of one.
    next_p_ = std::max<int64_t>(picture - 1, run_start_);
    run_length_ = next_p_ - run_start_ + 1;
}

void CH264VidEncGopState::AccumulateAdaptive(const LOWRES_RESULT& result) {
    if (!adaptive_) return;
    const LOWRES_GOP_INFO& info = lowres_get_gop_info(result);
    const int64_t cost = lowres_get_frame_info(result).picture_cost;
    if (info.scene_cut) adapt_ = {};
    if (info.type == PictureType::P) {
        adapt_.last_anchor = cost;
        if (adapt_.first_anchor == 0) adapt_.first_anchor = cost;
    } else if (info.type == PictureType::B) {
        adapt_.saved_by_b += 2 * (adapt_.first_anchor - cost);
    }
}

void CH264VidEncGopState::UpdateAdaptiveBFrames() {
    if (!adaptive_) return;
    // A first P cost of 100, a B of 70 and a last P of 130 give 2 * 30 = 60 saved against 30
    // extra, so the count grows by one.
    const bool pays_off = adapt_.saved_by_b > adapt_.last_anchor - adapt_.first_anchor;
    bframes_ = std::min(std::max(bframes_ + (pays_off ? 1 : -1), 1), max_bframes_);
    adapt_ = {};
}

}  // namespace encoder
