/*
 * Assigns each macroblock of a frame to a slice group by one of seven map types.
 * BuildSliceGroupMap wraps the caller's buffer in a Map, and FillMap picks the function that fills
 * it. Positions and lengths from the parameter set are compared with the picture only here, and a
 * false result becomes kErrorFmo. The buffer may then be partly written and must not be used.
 */
#include "Decoder/syntax/SliceGroupMap.h"

#include <algorithm>
#include <utility>

#include "common/ErrorCodes.h"

namespace decoder {
namespace {

// A view of the caller's buffer in raster order. `units` must hold width * height entries, as At
// does not check.
struct Map {
    std::span<uint8_t> units;
    int width;
    int height;

    uint8_t& At(int x, int y) const { return units[y * width + x]; }
};

bool MapInterleaved(const SliceGroups& groups, const Map& map) {
    const auto runs = std::span(groups.run_length_minus1).first(groups.count);
    // Besides refusing runs longer than the picture, this keeps the run + 1 below from wrapping to
    // 0, which would never shrink `rest`.
    if (*std::max_element(runs.begin(), runs.end()) >= map.units.size()) return false;
    std::span<uint8_t> rest = map.units;
    for (int group = 0; !rest.empty(); group = (group + 1) % groups.count) {
        // Runs of 3 and 2 over 11 units give 0 0 0 1 1 0 0 0 1 1 0, the last run being cut short.
        const size_t run = std::min<size_t>(runs[group] + 1, rest.size());
        std::fill_n(rest.begin(), run, group);
        rest = rest.subspan(run);
    }
    return true;
}

bool MapDispersed(const SliceGroups& groups, const Map& map) {
    // The product is halved, not the count: with 3 groups, rows 0, 1 and 2 shift by 0, 1 and 3.
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) map.At(x, y) = (x + y * groups.count / 2) % groups.count;
    return true;
}

bool MapForeground(const SliceGroups& groups, const Map& map) {
    std::fill(map.units.begin(), map.units.end(), groups.count - 1);
    // Going downwards lets the lowest group win where rectangles overlap. The last group is the
    // background.
    for (int group = groups.count - 2; group >= 0; --group) {
        if (groups.top_left[group] > groups.bottom_right[group] || groups.bottom_right[group] >= map.units.size())
            return false;
        // Corners are raster addresses: in a map 10 wide, 12 and 34 span columns 2 to 4 of rows 1
        // to 3.
        const auto first = static_cast<int>(groups.top_left[group]);
        const auto last = static_cast<int>(groups.bottom_right[group]);
        if (first % map.width > last % map.width) return false;
        for (int y = first / map.width; y <= last / map.width; ++y)
            for (int x = first % map.width; x <= last % map.width; ++x) map.At(x, y) = group;
    }
    return true;
}

// Group 0 spirals outwards from the centre (8.2.2.4); `direction` 1 turns it counter-clockwise.
void MapBoxOut(int direction, int unitsInGroup0, const Map& map) {
    std::fill(map.units.begin(), map.units.end(), 1);
    int x = (map.width - direction) / 2;
    int y = (map.height - direction) / 2;
    int left = x, right = x, top = y, bottom = y;
    int xDir = direction - 1;
    int yDir = direction;
    const int turn = 2 * direction - 1;
    for (int assigned = 0; assigned < unitsInGroup0;) {
        // Counts a unit only if it was still 1, as the path can cross units again once the box is
        // held at an edge. unitsInGroup0 must not exceed the map size, or the loop would not end.
        assigned += std::exchange(map.At(x, y), 0);
        // On reaching a side of the box, the path widens it by one and turns. In a 4x4 map with
        // direction 0 it runs (2,2), (1,2), (1,1), (2,1), (3,1).
        if (xDir == -1 && x == left) {
            x = left = std::max(left - 1, 0);
            yDir = turn, xDir = 0;
        } else if (xDir == 1 && x == right) {
            x = right = std::min(right + 1, map.width - 1);
            yDir = -turn, xDir = 0;
        } else if (yDir == -1 && y == top) {
            y = top = std::max(top - 1, 0);
            xDir = -turn, yDir = 0;
        } else if (yDir == 1 && y == bottom) {
            y = bottom = std::min(bottom + 1, map.height - 1);
            xDir = turn, yDir = 0;
        } else {
            x += xDir;
            y += yDir;
        }
    }
}

bool MapEvolving(const SliceGroups& groups, uint32_t slice_group_change_cycle, const Map& map) {
    const auto size = static_cast<int64_t>(map.units.size());
    if (groups.SliceGroupChangeRate > size) return false;
    const auto unitsInGroup0 = static_cast<int>(std::min(groups.SliceGroupChangeRate * slice_group_change_cycle, size));
    const int direction = groups.slice_group_change_direction_flag ? 1 : 0;
    if (groups.slice_group_map_type == SliceGroupMapType::BoxOut) {
        MapBoxOut(direction, unitsInGroup0, map);
        return true;
    }

    // Direction 1 gives the upper left part to group 1: of 99 units with 30 in group 0, the first
    // 69 get 1 and the last 30 get 0.
    const int64_t sizeOfUpperLeftGroup = direction == 0 ? unitsInGroup0 : size - unitsInGroup0;
    const bool byColumns = groups.slice_group_map_type == SliceGroupMapType::Wipe;
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            const int rank = byColumns ? x * map.height + y : y * map.width + x;
            map.At(x, y) = rank < sizeOfUpperLeftGroup ? direction : 1 - direction;
        }
    return true;
}

bool MapExplicit(const SliceGroups& groups, const Map& map) {
    if (groups.slice_group_id.size() != map.units.size()) return false;
    std::copy(groups.slice_group_id.begin(), groups.slice_group_id.end(), map.units.begin());
    return true;
}

bool FillMap(const SliceGroups& groups, uint32_t slice_group_change_cycle, const Map& map) {
    switch (groups.slice_group_map_type) {
        case SliceGroupMapType::Interleaved: return MapInterleaved(groups, map);
        case SliceGroupMapType::Dispersed: return MapDispersed(groups, map);
        case SliceGroupMapType::Foreground: return MapForeground(groups, map);
        case SliceGroupMapType::Explicit: return MapExplicit(groups, map);
        // Takes the three evolving types. A value outside the enumeration fails Evolves.
        default: return groups.Evolves() && MapEvolving(groups, slice_group_change_cycle, map);
    }
}

}  // namespace

int BuildSliceGroupMap(const SliceGroups& groups, const DECODER_SPS_STRUCTURE& sps, uint32_t slice_group_change_cycle,
                       std::span<uint8_t> map) {
    if (sps.profile_idc != kProfileBaseline) return kErrorFmo;
    const Map frame{map, sps.geometry.PicWidthInMbs, sps.geometry.FrameHeightInMbs};
    return FillMap(groups, slice_group_change_cycle, frame) ? kSuccessful : kErrorFmo;
}

}  // namespace decoder
