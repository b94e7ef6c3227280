/*
 * Keeps copies of frame motion in a ring of entries found by decode_index, so that a store whose
 * motion was overwritten can get back that of the frame it stands for.
 */
#include "Decoder/dpb/MotionHistory.h"

#include <algorithm>
#include <new>

namespace decoder {

void MotionHistory::Keep(const Allocator& allocator, const DECODER_FRAME_STORE& store) {
    if (!store.motion) return;
    KeptFrame& kept = frames_[next_];
    // The entry gives up its old identity before its buffer is touched. If the allocation fails,
    // Recall cannot match it, and the next Keep tries the same entry.
    kept.decode_index = kNoFrame;
    try {
        if (kept.motion.size() != store.motion.size())
            kept.motion =
                allocator.NewArrayForOverwrite<DECODER_MB_MOTION_STRUCTURE>(store.motion.size(), "MotionHistory");
    } catch (const std::bad_alloc&) {
        return;
    }
    std::ranges::copy(store.motion.span(), kept.motion.begin());
    kept.decode_index = store.decode_index;
    kept.coded_as_fields = store.coded_as_fields;
    next_ = (next_ + 1) % kKeptFrames;
}

void MotionHistory::Recall(DECODER_FRAME_STORE& store) const {
    if (store.motion_of == store.decode_index) return;
    const auto kept = std::ranges::find(frames_, store.decode_index, &KeptFrame::decode_index);
    // Without a match of equal size, the store keeps its motion and motion_of still names the
    // other frame.
    if (kept == frames_.end() || kept->motion.size() != store.motion.size()) return;
    std::ranges::copy(kept->motion.span(), store.motion.begin());
    store.coded_as_fields = kept->coded_as_fields;
    store.motion_of = store.decode_index;
}

}  // namespace decoder
