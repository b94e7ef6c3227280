/*
 * Derives the output order counts of each picture from its slice header fields and from the
 * numbers of the pictures before it. BeginPicture first brings the frame number history up to
 * date, then picks one of three methods by pic_order_cnt_type. Pictures must therefore be passed
 * in decoding order, since each call changes what the next one is measured against.
 */
#include "Decoder/dpb/PicOrderCount.h"

namespace decoder {
namespace {

// All arithmetic here is unsigned, and becomes signed in this one place.
OrderCounts ToOrderCounts(MbStructure structure, uint32_t top, uint32_t bottom) {
    // For a single field, both entries take its count, so the minimum over the two is that count
    // as well.
    if (structure == kTopFieldMb) bottom = top;
    if (structure == kBottomFieldMb) top = bottom;
    return {{static_cast<int32_t>(top), static_cast<int32_t>(bottom)}};
}

uint32_t SumOfOffsets(const PicOrderCoding& coding, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum += coding.offset_for_ref_frame[i];
    return sum;
}

// Type 1 (8.2.1.2).
OrderCounts CountsFromCycle(const PicOrderCoding& coding, const PictureKey& key, uint32_t frameCount) {
    const uint32_t cycleLength = coding.num_ref_frames_in_pic_order_cnt_cycle;
    // An empty cycle gives 0, which also keeps the divisions below from dividing by zero.
    uint32_t absFrameNum = cycleLength != 0 ? frameCount : 0;
    // A non-reference picture builds on the reference frame before it, and offset_for_non_ref_pic
    // then sets it apart.
    if (!key.is_reference && absFrameNum > 0) --absFrameNum;

    uint32_t expected = key.is_reference ? 0 : coding.offset_for_non_ref_pic;
    if (absFrameNum > 0) {
        // Whole cycles come first, then the begun one: with offsets 2 and 4 and absFrameNum 5, two
        // cycles give 12 and the first offset of the third makes 14.
        expected += (absFrameNum - 1) / cycleLength * SumOfOffsets(coding, cycleLength);
        expected += SumOfOffsets(coding, (absFrameNum - 1) % cycleLength + 1);
    }
    const uint32_t top = expected + key.delta_pic_order_cnt[0];
    return ToOrderCounts(key.structure, top, top + coding.offset_for_top_to_bottom_field + key.delta_pic_order_cnt[1]);
}

// Type 2 (8.2.1.3).
OrderCounts CountsFromFrameNum(const PictureKey& key, uint32_t frameCount) {
    // For frame 3 a reference picture gets 6 and a non-reference picture 5, just ahead of it.
    const uint32_t count = key.IdrPicFlag ? 0 : 2 * frameCount - (key.is_reference ? 0 : 1);
    return ToOrderCounts(key.structure, count, count);
}

}  // namespace

// Type 0 (8.2.1.1).
OrderCounts PictureNumberHistory::CountsFromLsb(const PicOrderCoding& coding, const PictureKey& key) {
    const uint32_t MaxPicOrderCntLsb = uint32_t{1} << coding.log2_max_pic_order_cnt_lsb;
    const uint32_t lsb = key.pic_order_cnt_lsb;
    uint32_t msb = prevPicOrderCntMsb_;
    // A jump of half the range or more is a wrap. With a range of 16, going from 14 to 2 adds 16
    // to the high part, and going from 2 to 14 takes 16 away.
    if (lsb < prevPicOrderCntLsb_ && prevPicOrderCntLsb_ - lsb >= MaxPicOrderCntLsb / 2) msb += MaxPicOrderCntLsb;
    if (lsb > prevPicOrderCntLsb_ && lsb - prevPicOrderCntLsb_ > MaxPicOrderCntLsb / 2) msb -= MaxPicOrderCntLsb;
    // Only reference pictures move the base, so a lost or dropped non-reference picture does not
    // disturb later counts.
    if (key.is_reference) {
        prevPicOrderCntMsb_ = msb;
        prevPicOrderCntLsb_ = lsb;
    }
    return ToOrderCounts(key.structure, msb + lsb, msb + lsb + key.delta_pic_order_cnt_bottom);
}

OrderCounts PictureNumberHistory::BeginPicture(const DECODER_SPS_STRUCTURE& sps, const PictureKey& key) {
    if (key.IdrPicFlag) *this = {};
    // A frame number lower than the last has wrapped: with a limit of 16, 0 after 15 raises the
    // offset by 16, and the count goes on at 16.
    const uint32_t FrameNumOffset = prevFrameNumOffset_ + (prevFrameNum_ > key.frame_num ? sps.MaxFrameNum() : 0);
    prevFrameNumOffset_ = FrameNumOffset;
    prevFrameNum_ = key.frame_num;
    if (key.is_reference) PrevRefFrameNum_ = key.frame_num;

    switch (sps.order.pic_order_cnt_type) {
        case 0: return CountsFromLsb(sps.order, key);
        case 1: return CountsFromCycle(sps.order, key, FrameNumOffset + key.frame_num);
        default: return CountsFromFrameNum(key, FrameNumOffset + key.frame_num);
    }
}

OrderCounts PictureNumberHistory::BeginNonExistingFrame(const DECODER_SPS_STRUCTURE& sps, uint32_t frame_num) {
    PictureKey key;
    key.is_reference = true;
    key.frame_num = frame_num;
    key.pic_order_cnt_lsb = prevPicOrderCntLsb_;  // Leaves the history of type 0 as it is.
    return BeginPicture(sps, key);
}

void PictureNumberHistory::RestartAt(OrderCounts& order) {
    // The earlier field becomes 0 and the distance between the two stays: counts of 20 and 21
    // become 0 and 1.
    const auto origin = static_cast<uint32_t>(order.PicOrderCnt());
    order = ToOrderCounts(kFrameMb, order.field[0] - origin, order.field[1] - origin);
    *this = {};
    // Set after the reset, which would clear it: later low parts are measured from the top field's
    // new count.
    prevPicOrderCntLsb_ = order.field[0];
}

}  // namespace decoder
