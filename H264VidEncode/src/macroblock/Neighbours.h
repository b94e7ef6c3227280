// Where the neighbours of each block lie (H.264 6.4.11 and 6.4.12), as constant tables.
#pragma once

#include <array>
#include <cstdint>

#include "H264VidEncode/src/macroblock/BlockLayout.h"

namespace encoder {

// The macroblocks around the current one. Each names the top macroblock of an MBAFF pair, and the next slot is its
// bottom macroblock. Without MBAFF only the named slots are used.
enum NeighbourSlot : uint8_t {
    kSlotCurrent = 0,
    kSlotLeft = 2,
    kSlotAbove = 4,
    kSlotAboveRight = 6,
    kSlotAboveLeft = 8,
    kSlotNone = 10,  // Always empty.
    kSlotCount
};

struct BlockLocation {
    uint8_t slot = kSlotNone;
    uint8_t block = 0;
};

// A block that is coded later than the described one is in kSlotNone.
struct NEIGHBOUR_DESCRIPTOR {
    BlockLocation a, b, c, d;  // Left, above, above right, above left.
};

// The luma blocks, a bit for each luma4x4BlkIdx, whose neighbour A, B, C or D lies in one slot.
struct LumaBlocksBySlot {
    uint16_t a = 0, b = 0, c = 0, d = 0;
};

// By coefficient block. The neighbours of a DC block are the same DC block of the macroblocks to the left and above.
struct NeighbourTable {
    constexpr NEIGHBOUR_DESCRIPTOR& operator[](int block) { return blocks[block]; }
    constexpr const NEIGHBOUR_DESCRIPTOR& operator[](int block) const { return blocks[block]; }

    std::array<NEIGHBOUR_DESCRIPTOR, kCoefficientBlocks> blocks{};
    std::array<LumaBlocksBySlot, kSlotCount> luma_by_slot{};  // the same for the luma blocks, turned around
};

// Which of the pairs around an MBAFF macroblock are field pairs.
struct PairPattern {
    bool bottom = false;  // The macroblock is the second of its pair.
    bool current = false, left = false, above = false, above_right = false, above_left = false;
};

const NeighbourTable& frame_neighbour_table();
const NeighbourTable& mbaff_neighbour_table(const PairPattern& pattern);

}  // namespace encoder
