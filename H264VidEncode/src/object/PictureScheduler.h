// Decides the type of each picture, with the look-ahead's help, and the order in which the pictures are coded.
//
// B pictures wait in the cache until the anchor after them has arrived; that anchor gets the lower coding number.
#pragma once

#include "H264VidEncode/src/lookahead/LowResFrame.h"
#include "H264VidEncode/src/object/FrameCache.h"
#include "H264VidEncode/src/object/GopState.h"

namespace encoder {

class PictureScheduler {
public:
    // Throws std::bad_alloc.
    explicit PictureScheduler(const CH264VidEncParams& params);

    // Looks at the pictures that are new in the cache, and gives a coding number to every one that can now have one.
    void Schedule(CH264VidEncFrameCache& cache);

    const CH264VidEncGopState& gop() const { return gop_; }
    size_t lookahead_size() const { return lowres_result_size(*lookahead_); }

private:
    void LookAhead(CInputFrame& frame);
    PictureStructure ChooseStructure(const SOURCE_PICTURE& source) const;
    void CloseRun(CH264VidEncFrameCache& cache);
    void Decide(CInputFrame& frame);

    const CH264VidEncParams& params_;
    CH264VidEncGopState gop_;
    LowResEncoderPtr lookahead_;
    int next_coding_number_ = 0;
};

}  // namespace encoder
