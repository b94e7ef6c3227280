/*
 * Keeps the order counts of stored frames and frees stores for the sliding window. A store is
 * freed by clearing its state, which is also what the count of stores in use looks at.
 */
#include "H264VidEncode/src/core/RefFrameStore.h"

#include <algorithm>
#include <limits>

#include "common/ErrorCodes.h"

namespace encoder {

int32_t REF_FRAME_STORE::poc(PictureStructure part) const {
    if (is_field(part)) return part == PictureStructure::TopField ? top_poc : bottom_poc;

    // An unmarked field must not win the minimum. With neither field marked the result is this
    // largest value.
    constexpr int32_t kUnmarked = std::numeric_limits<int32_t>::max();
    return std::min(state & (kTopShortTerm | kTopLongTerm) ? top_poc : kUnmarked,
                    state & (kBottomShortTerm | kBottomLongTerm) ? bottom_poc : kUnmarked);
}

void REF_FRAME_STORE::set_poc(PictureStructure part, int32_t value) {
    if (part != PictureStructure::BottomField) top_poc = value;
    if (part != PictureStructure::TopField) bottom_poc = value;
}

REF_FRAME_STORE* oldest_short_term_frame(std::span<REF_FRAME_STORE> stores, FrameNumbering current) {
    REF_FRAME_STORE* oldest = nullptr;
    for (REF_FRAME_STORE& store : stores) {
        // Needs exactly both short-term bits, so lone fields and frames with a long-term field are
        // passed over.
        if (store.state != kShortTermFrame) continue;
        if (!oldest || store.frame_num_wrap(current) < oldest->frame_num_wrap(current)) oldest = &store;
    }
    return oldest;
}

int count_stores_in_use(std::span<const REF_FRAME_STORE> stores) {
    return static_cast<int>(
        std::count_if(stores.begin(), stores.end(), [](const REF_FRAME_STORE& store) { return store.in_use(); }));
}

int sliding_window_unmark(std::span<REF_FRAME_STORE> stores, int num_ref_frames, FrameNumbering current) {
    // Leaves room for one more frame: with a limit of 4 and 4 in use, one is freed. A limit of 0
    // ends in the error even when every store is free.
    for (int count = count_stores_in_use(stores); count >= num_ref_frames; --count) {
        REF_FRAME_STORE* oldest = oldest_short_term_frame(stores, current);
        if (!oldest) return kErrorPictureMarking;
        oldest->state = 0;
    }
    return kSuccessful;
}

}  // namespace encoder
