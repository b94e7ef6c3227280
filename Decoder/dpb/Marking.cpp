/*
 * Updates the short-term and long-term marks of the stores after a reference picture, which is
 * what frees old stores for new frames. The stream's own operations are applied in their order,
 * then the current picture gets its short-term mark, and without adaptive marking the sliding
 * window drops the oldest frames. A gap in frame numbers is filled by claiming stores and sending
 * them through the same marking.
 */
#include "Decoder/dpb/Marking.h"

#include <algorithm>

namespace decoder {
namespace {

// At least 1, so that the window does not drop the picture just marked when the stream declares no
// reference frames.
int MaxReferenceFrames(const DecodedPictureBuffer& dpb) { return std::max(dpb.size().num_ref_frames, 1); }

DECODER_FRAME_STORE* OldestShortTermFrame(FrameStores& stores, const PictureNumbers& numbers) {
    DECODER_FRAME_STORE* oldest = nullptr;
    for (DECODER_FRAME_STORE& store : stores) {
        // A frame with even one long-term field is not for the window to drop.
        if (store.short_term_marks == 0 || store.long_term_marks != 0) continue;
        // FrameNum starts again at MaxFrameNum, so the wrapped number gives the age: with a limit
        // of 16 and a current number of 1, frame 15 counts as -1 and is older than frame 0.
        if (!oldest || numbers.FrameNumWrap(store) < numbers.FrameNumWrap(*oldest)) oldest = &store;
    }
    return oldest;
}

// 8.2.5.3, with the new picture marked already.
void SlideWindow(DecodedPictureBuffer& dpb, const PictureNumbers& numbers) {
    FrameStores& stores = dpb.stores();
    // Counts frames, not fields, so the second field of a reference frame adds nothing.
    auto referenced = std::count_if(stores.begin(), stores.end(), [](auto& store) { return store.IsReferenced(); });
    for (; referenced > MaxReferenceFrames(dpb); --referenced) {
        DECODER_FRAME_STORE* oldest = OldestShortTermFrame(stores, numbers);
        // Only frames with long-term marks are left, and those stay even above the limit.
        if (!oldest) return;
        oldest->short_term_marks = 0;
    }
}

// The index is taken from any other frame that holds it, even if `picture` does not exist.
void MarkLongTerm(FrameStores& stores, StoredPicture picture, uint32_t LongTermFrameIdx) {
    for (DECODER_FRAME_STORE& store : stores) {
        if (store.index == picture.store) {
            // Only the named fields change over: for the top field of a frame with short-term
            // marks 3, the short-term marks become 2 and the long-term ones gain bit 0.
            store.short_term_marks &= ~FieldsOf(picture.structure);
            store.long_term_marks |= FieldsOf(picture.structure);
            store.LongTermFrameIdx = LongTermFrameIdx;
        } else if (store.LongTermFrameIdx == LongTermFrameIdx) {
            store.long_term_marks = 0;
        }
    }
}

// 8.2.5.4.
void ApplyMemoryManagementOp(DecodedPictureBuffer& dpb, StoredPicture current, const PictureNumbers& numbers,
                             const MemoryManagementOp& op) {
    FrameStores& stores = dpb.stores();
    // The stream codes the distance less one: from picture number 10, a coded 2 means 10 - 2 - 1 =
    // 7.
    const int64_t picNumX = numbers.CurrPicNum() - op.difference_of_pic_nums_minus1 - 1;
    switch (op.operation) {
        case Mmco::UnmarkShortTerm:
            if (const StoredPicture target = numbers.FindShortTerm(stores, picNumX))
                stores[target.store].short_term_marks &= ~FieldsOf(target.structure);
            break;
        case Mmco::UnmarkLongTerm:
            if (const StoredPicture target = numbers.FindLongTerm(stores, op.long_term_pic_num))
                stores[target.store].long_term_marks &= ~FieldsOf(target.structure);
            break;
        case Mmco::ShortTermToLongTerm: {
            const StoredPicture target = numbers.FindShortTerm(stores, picNumX);
            // If the picture is not found, a current frame still takes the index from its holder,
            // while a current field leaves the holder its marks.
            if (target || current.structure == kFrameMb) MarkLongTerm(stores, target, op.long_term_frame_idx);
            break;
        }
        case Mmco::LimitLongTermIndex:
            // A limit of 2 keeps indices 0 and 1; a limit of 0 unmarks every long-term frame.
            for (DECODER_FRAME_STORE& store : stores)
                if (store.LongTermFrameIdx >= op.max_long_term_frame_idx_plus1) store.long_term_marks = 0;
            break;
        case Mmco::UnmarkAll: dpb.UnmarkAllReferences(); break;
        case Mmco::CurrentToLongTerm: MarkLongTerm(stores, current, op.long_term_frame_idx); break;
        default: break;
    }
}

}  // namespace

void MarkReferencePictures(DecodedPictureBuffer& dpb, DECODER_FRAME_STORE& store, const PictureNumbers& numbers,
                           const DecRefPicMarking& marking) {
    const StoredPicture current{store.index, numbers.structure};
    if (marking.long_term_reference_flag) MarkLongTerm(dpb.stores(), current, 0);
    for (const MemoryManagementOp& op : marking.operations) ApplyMemoryManagementOp(dpb, current, numbers, op);
    // This follows the operations, so that UnmarkAll does not remove the new mark. Fields that
    // have just become long-term get no short-term mark.
    store.short_term_marks |= FieldsOf(current.structure) & ~store.long_term_marks;
    if (!marking.adaptive_ref_pic_marking_mode_flag) SlideWindow(dpb, numbers);
}

void FillFrameNumGap(DecodedPictureBuffer& dpb, PictureNumberHistory& history, const DECODER_SPS_STRUCTURE& sps,
                     uint32_t frame_num) {
    // The modulo carries the distance over the wrap: from 14 to 2 with a limit of 16 it is 4, so
    // 15, 0 and 1 are missing.
    const uint32_t step = (frame_num - history.PrevRefFrameNum()) % sps.MaxFrameNum();
    if (step <= 1) return;
    // Of a long gap only the end matters: the sliding window would drop the rest again.
    for (uint32_t missing = std::min<uint32_t>(step - 1, MaxReferenceFrames(dpb)); missing > 0; --missing) {
        DECODER_FRAME_STORE* store = dpb.ClaimFrameStore();
        if (!store) return;
        store->FrameNum = (frame_num - missing) % sps.MaxFrameNum();
        store->order = history.BeginNonExistingFrame(sps, store->FrameNum);
        store->has_order_count = sps.order.pic_order_cnt_type != 0;
        // Marking each frame before the next is claimed keeps its store from being taken again,
        // and lets the window free older ones.
        MarkReferencePictures(dpb, *store, {kFrameMb, store->FrameNum, sps.MaxFrameNum()}, {});
    }
}

}  // namespace decoder
