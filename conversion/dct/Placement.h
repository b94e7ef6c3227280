// Where the blocks of a unit go in a planar picture. Every distance is in bytes.
#pragma once

#include <cstddef>

#include "conversion/dct/InverseDct.h"

namespace conversion::dct {

// The luma blocks of a unit.
enum Arrangement : uint32_t {
    kFrame = 1,   // two above two
    kField = 2,   // two of one field, two of the other
    kRow = 4,     // four side by side
    kFolded = 8,  // as kField, with the lower half of the unit to the right of the upper half
};

inline constexpr uint32_t kEveryArrangement = kFrame | kField | kRow | kFolded;

enum class PlaneForm {
    FullWords,
    ReducedBytes,       // holds both fields unless `singleField` is set
    ReducedFieldBytes,  // always holds one field
};

// Flags 2, 3 on a pair of chroma blocks announce that the two planes take turns.
enum class AlternatingChroma { Never, ByFirstPair, ByEitherPair };

struct PlacementRules {
    PlaneForm planes;
    Arrangement rowOfFields;      // what a UnitLayout with both `row` and `field` means
    uint32_t lastPlaneFirst = 0;  // the arrangements in which blocks 4 and 5 go to the last plane
    AlternatingChroma alternating = AlternatingChroma::Never;
};

// The lines of one block.
struct BlockArea {
    ptrdiff_t origin = 0;
    ptrdiff_t stride = 0;
    ptrdiff_t fold = 0;  // non-zero: the lower half starts this far to the right of the upper half, not below it

    ptrdiff_t LineOffset(int line, int height) const {
        return fold && line >= height / 2 ? origin + fold + (line - height / 2) * stride : origin + line * stride;
    }
};

using UnitAreas = std::array<BlockArea, kBlocksPerUnit>;

// A block's origin follows from its position in the unit, and its stride from its flag.
UnitAreas PlaceUnit(const PlacementRules& rules, const CInverseDCT& settings, const UnitLayout& layout,
                    const BlockFlags& flags);

}  // namespace conversion::dct
