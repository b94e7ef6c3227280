// Lays the pictures out in runs, in display order. A run ends with its anchor, an IDR, I or P picture; the pictures
// before that are B pictures. No B picture comes right before an IDR picture.
//
// All positions are input numbers. The answers about a picture hold for those of the open run.
#pragma once

#include <cstdint>

#include "H264VidEncode/src/lookahead/LowResResult.h"
#include "H264VidEncode/src/object/EncParams.h"

namespace encoder {

class CH264VidEncGopState {
public:
    // The first run is picture 0, an IDR picture.
    explicit CH264VidEncGopState(const GopSettings& settings);

    int GetRunStart() const { return static_cast<int>(run_start_); }
    int64_t GetRunAnchor() const { return run_start_ + run_length_ - 1; }
    int GetBFrames() const { return bframes_; }

    PictureType GetAnchorClass(int picture) const;
    ReferenceKind GetPictureKind(int picture) const;
    int32_t GetPictureOrder(int picture) const;

    // Closes the open run and lays out the next.
    void Advance();

    // Makes `picture` the next IDR picture. A run that began before it now ends with the picture before.
    void Restart(int picture);

    // For a scheduler that adapts the length of the runs: feed the look-ahead results of a run, then update. A run gets
    // longer while its B pictures save more than its anchor costs extra.
    void AccumulateAdaptive(const LOWRES_RESULT& result);
    void UpdateAdaptiveBFrames();

private:
    void CloseRun();
    void LayOutRun();

    // Positions are wide, so that a period of any size can be added to them.
    const int64_t i_distance_;
    const int64_t idr_distance_;
    const int max_bframes_;
    const bool adaptive_;
    int bframes_;

    int64_t run_start_ = 0;
    int64_t run_length_ = 1;
    int64_t next_p_ = 0;
    int64_t next_i_ = 0;  // this and the next fall behind the open run when their distance is 0
    int64_t next_idr_ = 0;
    int64_t last_idr_ = 0;

    struct AdaptiveCosts {
        int64_t first_anchor = 0;
        int64_t last_anchor = 0;
        int64_t saved_by_b = 0;
    } adapt_;
};

}  // namespace encoder
