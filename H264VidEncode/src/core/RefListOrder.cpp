#include "H264VidEncode/src/core/RefListOrder.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace encoder {
namespace {

using Stores = std::span<const REF_FRAME_STORE>;

// Where a store stands in an order, lowest first; nothing when it takes no part.
using Rank = std::optional<int64_t>;

// The frames, or the fields of one parity, in the order of `rank(store, part)`.
template <typename Order>
WorkingList sorted_pictures(Stores stores, PictureStructure part, const Order& rank) {
    WorkingList list;
    for (Rank previous;;) {
        Rank best;
        size_t best_store = 0;
        for (size_t i = 0; i < stores.size(); ++i) {
            const Rank candidate = rank(stores[i], part);
            if (!candidate || (previous && *candidate <= *previous) || (best && *candidate >= *best)) continue;
            best = candidate;
            best_store = i;
        }
        if (!best) return list;
        list.push_back({static_cast<uint8_t>(best_store), part});
        previous = best;
    }
}

// Frames follow the order. Fields alternate, starting with the parity of the current picture, and each parity follows
// the order by itself (H.264 8.2.4.2.5).
template <typename Order>
void append_in_order(WorkingList& list, Stores stores, PictureStructure current, const Order& rank) {
    const WorkingList same = sorted_pictures(stores, current, rank);
    const WorkingList opposite =
        is_field(current) ? sorted_pictures(stores, opposite_field(current), rank) : WorkingList{};
    for (int i = 0; i < std::max(same.size(), opposite.size()); ++i) {
        if (i < same.size()) list.push_back(same[i]);
        if (i < opposite.size()) list.push_back(opposite[i]);
    }
}

Rank long_term_rank(const REF_FRAME_STORE& store, PictureStructure part) {
    return store.is_long_term(part) ? Rank{store.long_term_frame_idx} : std::nullopt;
}

WorkingList build_list_p(Stores stores, FrameNumbering current, PictureStructure structure) {
    WorkingList list;
    append_in_order(list, stores, structure, [current](const REF_FRAME_STORE& store, PictureStructure part) {
        return store.is_short_term(part) ? Rank{-store.frame_num_wrap(current)} : std::nullopt;
    });
    append_in_order(list, stores, structure, long_term_rank);
    return list;
}

// List 0 takes the past first and list 1 the future, each side with the nearest picture first.
WorkingList build_list_b(Stores stores, int32_t poc, PictureStructure structure, bool future_first) {
    constexpr int64_t kOtherSide = int64_t{1} << 32;  // beyond any distance
    WorkingList list;
    append_in_order(list, stores, structure, [=](const REF_FRAME_STORE& store, PictureStructure part) -> Rank {
        const int64_t distance = int64_t{store.poc(PictureStructure::Frame)} - poc;
        if (!store.is_short_term(part) || (distance == 0 && !is_field(part))) return std::nullopt;
        return std::abs(distance) + ((distance > 0) == future_first ? 0 : kOtherSide);
    });
    append_in_order(list, stores, structure, long_term_rank);
    return list;
}

std::array<WorkingList, 2> build_lists_b(Stores stores, int32_t poc, PictureStructure structure) {
    std::array lists = {build_list_b(stores, poc, structure, false), build_list_b(stores, poc, structure, true)};
    if (lists[1].size() > 1 && lists[1] == lists[0]) std::swap(lists[1][0], lists[1][1]);
    return lists;
}

}  // namespace

WorkingList build_frame_list_p(Stores stores, FrameNumbering current) {
    return build_list_p(stores, current, PictureStructure::Frame);
}

WorkingList build_field_list_p(Stores stores, FrameNumbering current, PictureStructure parity) {
    return build_list_p(stores, current, parity);
}

std::array<WorkingList, 2> build_frame_lists_b(Stores stores, int32_t poc) {
    return build_lists_b(stores, poc, PictureStructure::Frame);
}

std::array<WorkingList, 2> build_field_lists_b(Stores stores, int32_t poc, PictureStructure parity) {
    return build_lists_b(stores, poc, parity);
}

}  // namespace encoder
