// The reference lists of the picture being coded, as motion search and prediction see them.
#pragma once

#include <array>
#include <cstdint>

#include "H264VidEncode/src/core/FixedList.h"
#include "H264VidEncode/src/core/RefListOrder.h"

namespace encoder {

// A reference frame or field. Its luma planes can be read 32 samples beyond every edge, its chroma planes 16.
struct REF_LIST_ENTRY {
    // Full samples, then the horizontal, vertical and centre half samples (G, b, h and j of H.264 8.4.2.2.1).
    std::array<const uint8_t*, 4> luma{};
    const uint8_t* cb = nullptr;
    const uint8_t* cr = nullptr;
    int luma_stride = 0;  // between rows of this frame or field
    int chroma_stride = 0;
    int chroma_offset = 0;  // added to vertical chroma vectors into a field of the other parity (H.264 8.4.1.4)

    StoredPicture picture;
    int32_t poc = 0;
    bool long_term = false;
    uint8_t picture_id = 0;  // see field_picture_id()
};

// Names a part of the frame that has `frame_id`. The frame goes by the id of its top field.
constexpr int field_picture_id(int frame_id, PictureStructure part) { return 2 * frame_id + first_row(part); }
inline constexpr int kMaxPictureIds = 64;

using RefList = FixedList<REF_LIST_ENTRY, kMaxListEntries>;

// List 0 and list 1 for the macroblocks of one structure. A frame uses the frame set and a field the set of its own
// parity; in an MBAFF frame the two field sets serve the field macroblocks.
struct RefListSet {
    std::array<RefList, 2> lists;

    // B pictures only. The weight of list 1, out of 64, in a bi-prediction, by [ref_idx_l0][ref_idx_l1].
    static constexpr int kEqualWeight = 32;
    std::array<std::array<int16_t, kMaxListEntries>, kMaxListEntries> bipred_weight{};

    // B pictures only. DistScaleFactor of temporal direct prediction, by ref_idx_l0.
    std::array<int16_t, kMaxListEntries> direct_scale{};

    // B pictures only. The ref_idx_l0 of each picture id that the co-located picture may name; -1 where there is none.
    std::array<int8_t, kMaxPictureIds> list0_index{};
};

}  // namespace encoder
