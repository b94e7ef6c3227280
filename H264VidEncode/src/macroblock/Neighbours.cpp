/*
 * Computes which slot and block hold the left, upper, upper-right and upper-left neighbours of
 * each block. Geometry maps a sample position to a macroblock, the describe functions ask it about
 * samples just outside a block, and make_table collects the answers together with reverse masks by
 * slot. The tables know positions only; whether a slot holds a usable macroblock is for their
 * reader to check. One table serves slices without MBAFF, and 64 cover the mixtures of frame and
 * field pairs.
 */
#include "H264VidEncode/src/macroblock/Neighbours.h"

namespace encoder {
namespace {

// A sample in the macroblock of some slot.
struct SampleLocation {
    int slot, x, y;
};

// Without MBAFF the "pairs" are single macroblocks.
class Geometry {
public:
    constexpr Geometry(bool mbaff, PairPattern pattern) : mbaff_(mbaff), pattern_(pattern) {}

    // Table 6-4 is geometry: find the row of the frame on which the sample lies, then the macroblock that owns that
    // row. `size` is the side of a macroblock in the sample's plane.
    constexpr SampleLocation locate(int x, int y, int size) const {
        const int pair_height = mbaff_ ? 2 * size : size;
        // Rows count from the top of the current pair. Row 5 of a bottom field macroblock is row
        // 11, which belongs to row 11 of the top macroblock in a frame pair to the left, but to
        // row 5 of the bottom one in a field pair.
        const int row = pattern_.current ? 2 * y + pattern_.bottom : y + size * pattern_.bottom;
        const int pair = pair_at(x, row, size);
        if (pair == kSlotNone) return {kSlotNone, 0, 0};
        // The added size keeps the remainder from going negative: x = -1 becomes 15, and row -1 of
        // a pair 32 high becomes 31.
        const int pair_x = (x + size) % size, pair_row = (row + pair_height) % pair_height;
        if (is_field_pair(pair)) return {pair + pair_row % 2, pair_x, pair_row / 2};
        return {pair + pair_row / size, pair_x, pair_row % size};
    }

    constexpr int own_slot() const { return kSlotCurrent + pattern_.bottom; }

private:
    static constexpr int pair_at(int x, int row, int size) {
        if (row < 0) return x < 0 ? kSlotAboveLeft : x < size ? kSlotAbove : kSlotAboveRight;
        // Nothing to the right on the pair's own rows is coded yet. This also denies the bottom
        // macroblock of a frame pair an upper-right neighbour outside the pair.
        return x < 0 ? kSlotLeft : x < size ? kSlotCurrent : kSlotNone;
    }

    constexpr bool is_field_pair(int pair) const {
        switch (pair) {
            case kSlotLeft: return pattern_.left;
            case kSlotAbove: return pattern_.above;
            case kSlotAboveRight: return pattern_.above_right;
            case kSlotAboveLeft: return pattern_.above_left;
            default: return pattern_.current;
        }
    }

    bool mbaff_;
    PairPattern pattern_;
};

constexpr BlockLocation location(int slot, int block) {
    return {static_cast<uint8_t>(slot), static_cast<uint8_t>(block)};
}

constexpr NEIGHBOUR_DESCRIPTOR describe_luma(const Geometry& geometry, int block) {
    const auto neighbour = [&](int dx, int dy) {
        const SampleLocation sample =
            geometry.locate(BLOCK_XY_TABLE[block].x + dx, BLOCK_XY_TABLE[block].y + dy, kMbSize);
        const int found = block_at(sample.x, sample.y);
        // A block with a higher index in the same macroblock is coded later, so it is no
        // neighbour. The upper right of block 3 is block 4, and is dropped.
        return sample.slot == geometry.own_slot() && found > block ? BlockLocation{} : location(sample.slot, found);
    };
    return {neighbour(-1, 0), neighbour(0, -1), neighbour(4, -1), neighbour(-1, -1)};
}

constexpr NEIGHBOUR_DESCRIPTOR describe_chroma_ac(const Geometry& geometry, int block) {
    const int quarter = (block - kChromaAcBlock) % 4;
    const auto neighbour = [&](int dx, int dy) {
        const SampleLocation sample = geometry.locate(quarter % 2 * 4 + dx, quarter / 2 * 4 + dy, kChromaMbSize);
        // block - quarter is the first block of the same chroma plane, so a neighbour never
        // crosses from one plane to the other.
        return location(sample.slot, block - quarter + block_at(sample.x, sample.y));
    };
    return {neighbour(-1, 0), neighbour(0, -1), {}, {}};
}

constexpr NeighbourTable make_table(const Geometry& geometry) {
    NeighbourTable table{};
    for (int block = 0; block < kLumaBlocks; ++block) table[block] = describe_luma(geometry, block);
    for (int block = kChromaAcBlock; block < kLumaDcBlock; ++block) table[block] = describe_chroma_ac(geometry, block);
    // A DC block borrows the left and upper slots of luma block 0, which must therefore be
    // described first, and pairs with the DC block of the same index there.
    for (const int block : {kChromaDcBlock, kChromaDcBlock + 1, kLumaDcBlock})
        table[block] = {location(table[0].a.slot, block), location(table[0].b.slot, block), {}, {}};
    // Inverts the table, so that intra_neighbour_masks can admit or drop all blocks that depend on
    // a slot at once. kSlotNone is used as an index too.
    for (int block = 0; block < kLumaBlocks; ++block) {
        const NEIGHBOUR_DESCRIPTOR& around = table[block];
        const auto bit = static_cast<uint16_t>(1U << block);
        table.luma_by_slot[around.a.slot].a |= bit;
        table.luma_by_slot[around.b.slot].b |= bit;
        table.luma_by_slot[around.c.slot].c |= bit;
        table.luma_by_slot[around.d.slot].d |= bit;
    }
    return table;
}

constexpr int kPatternCount = 64;

// Inverse of index_of, and dependent on the order of the fields in PairPattern. A bottom
// macroblock in a frame pair beside a left field pair has index 1 + 4 = 5.
constexpr PairPattern pattern_of(int index) {
    const auto bit = [index](int position) { return (index >> position & 1) != 0; };
    return {bit(0), bit(1), bit(2), bit(3), bit(4), bit(5)};
}

constexpr int index_of(const PairPattern& p) {
    return p.bottom | p.current << 1 | p.left << 2 | p.above << 3 | p.above_right << 4 | p.above_left << 5;
}

}  // namespace

const NeighbourTable& frame_neighbour_table() {
    static constexpr NeighbourTable kTable = make_table(Geometry(false, {}));
    return kTable;
}

// Builds all tables on the first call. They last as long as the program, so working records can
// keep pointers to them.
const NeighbourTable& mbaff_neighbour_table(const PairPattern& pattern) {
    static const auto tables = [] {
        std::array<NeighbourTable, kPatternCount> all{};
        for (int index = 0; index < kPatternCount; ++index) all[index] = make_table(Geometry(true, pattern_of(index)));
        return all;
    }();
    return tables[index_of(pattern)];
}

}  // namespace encoder
