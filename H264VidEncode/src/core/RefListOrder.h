// The initial order of the reference picture lists (H.264 8.2.4.2), over any array of frame stores.
//
// Of several stores with the same frame number or order count, only the first enters a list.
#pragma once

#include <array>
#include <span>

#include "H264VidEncode/src/core/FixedList.h"
#include "H264VidEncode/src/core/RefFrameStore.h"

namespace encoder {

inline constexpr int kMaxListEntries = 32;

// A frame, or one field of it.
struct StoredPicture {
    uint8_t store = 0;  // index into the array of stores
    PictureStructure structure = PictureStructure::Frame;

    friend bool operator==(StoredPicture, StoredPicture) = default;
};

using WorkingList = FixedList<StoredPicture, kMaxListEntries>;

WorkingList build_frame_list_p(std::span<const REF_FRAME_STORE> stores, FrameNumbering current);
WorkingList build_field_list_p(std::span<const REF_FRAME_STORE> stores, FrameNumbering current,
                               PictureStructure parity);

// List 0, then list 1.
std::array<WorkingList, 2> build_frame_lists_b(std::span<const REF_FRAME_STORE> stores, int32_t poc);
std::array<WorkingList, 2> build_field_lists_b(std::span<const REF_FRAME_STORE> stores, int32_t poc,
                                               PictureStructure parity);

}  // namespace encoder
