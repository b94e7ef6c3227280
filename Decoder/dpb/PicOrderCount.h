// Derives picture order counts (H.264 8.2.1). A hostile stream can make them wrap, never overflow.
#pragma once

#include <cstdint>

#include "Decoder/dpb/FrameStore.h"
#include "Decoder/syntax/SliceHeader.h"

namespace decoder {

// What earlier pictures leave behind for the numbering of the next. Any values are safe.
class PictureNumberHistory {
public:
    // The counts of the picture that begins now.
    OrderCounts BeginPicture(const DECODER_SPS_STRUCTURE& sps, const PictureKey& key);

    // The same for a frame that fills a gap in frame_num. Under pic_order_cnt_type 0 the result means nothing.
    OrderCounts BeginNonExistingFrame(const DECODER_SPS_STRUCTURE& sps, uint32_t frame_num);

    // After a picture with memory_management_control_operation 5, whose counts are rebased so that it comes at 0.
    void RestartAt(OrderCounts& order);

    uint32_t PrevRefFrameNum() const { return PrevRefFrameNum_; }

    // An I picture of order count `order` began without the references that the stream held before it. The pictures
    // that come after it and before it in output order predict from those too, and the bookkeeping cannot tell which
    // pictures their lists name, until the counts begin again.
    void BeginAfresh(int32_t order) {
        afresh_ = 1;
        afreshAt_ = order;
    }
    bool PrecedesAfreshStart(int32_t order) const { return afresh_ != 0 && order < afreshAt_; }

private:
    OrderCounts CountsFromLsb(const PicOrderCoding& coding, const PictureKey& key);

    uint32_t PrevRefFrameNum_ = 0;
    uint32_t prevPicOrderCntMsb_ = 0;
    uint32_t prevPicOrderCntLsb_ = 0;
    uint32_t prevFrameNum_ = 0;
    uint32_t prevFrameNumOffset_ = 0;
    uint32_t afresh_ = 0;  // As a word, for the history is saved as plain words.
    int32_t afreshAt_ = 0;
};

}  // namespace decoder
