/*
 * Resolves the neighbours of a macroblock when frame and field pairs meet, and sets up the finder
 * for one slice. Positions are first turned into lines of a macroblock pair, 0 to 31, so that one
 * conversion serves both kinds of pair. The left side comes from a table built at compile time,
 * while the neighbours above are looked up for each macroblock.
 */
#include "Decoder/macroblock/Neighbours.h"

namespace decoder {
namespace {

constexpr int kPairLines = 2 * kMbSize;

// Table 6-4 is plain geometry: a line of the current macroblock is a line of its pair, and that line belongs to one
// macroblock of the neighbouring pair. Lines above the pair are negative.
constexpr int PairLine(int line, bool field, int bottom) { return field ? 2 * line + bottom : line + kMbSize * bottom; }

constexpr PairRow RowInPair(int pairLine, bool field) {
    const int line = (pairLine + kPairLines) % kPairLines;
    const int bottom = field ? line % 2 : line / kMbSize;
    const int ownLine = field ? line / 2 : line % kMbSize;
    return {static_cast<uint8_t>(bottom), static_cast<uint8_t>(ownLine / 4)};
}

constexpr LeftGeometry MakeGeometry(bool field, int bottom, bool leftField) {
    LeftGeometry geometry{};
    for (int y = 0; y < 4; ++y) {
        geometry.beside[y] = RowInPair(PairLine(4 * y, field, bottom), leftField);
        geometry.diagonal[y] = RowInPair(PairLine(4 * y - 1, field, bottom), leftField);
    }
    return geometry;
}

// By 4 * (field macroblock) + 2 * (bottom macroblock) + (field pair on the left).
constexpr auto kMbaffGeometries = [] {
    std::array<LeftGeometry, 8> geometries{};
    for (int i = 0; i < 8; ++i) geometries[i] = MakeGeometry((i & 4) != 0, i >> 1 & 1, (i & 1) != 0);
    return geometries;
}();

NeighbourMb MbHolding(int pairLine, const std::array<NeighbourMb, 2>& pair) {
    return pair[RowInPair(pairLine, pair[0]->mb_field_decoding_flag).bottom_mb];
}

}  // namespace

// The row mask 1 alternates between two rows of contexts; with MBAFF, 3 keeps two rows of pairs.
NeighbourFinder::NeighbourFinder(const SliceParameters& slice, std::span<DECODER_MB_CONTEXT> neighbour_buffer)
    : contexts_(neighbour_buffer.data()),
      motion_(slice.picture.Motion()),
      width_(slice.picture.PicWidthInMbs),
      rowMask_(slice.picture.MbaffFrameFlag ? kNeighbourRows - 1 : 1),
      firstAddress_(slice.first_mb_in_slice),
      groups_(slice.slice_group_map),
      group_(groups_ ? groups_[firstAddress_] : 0) {}

// A row of -1 gives a negative address, which fails the slice test, so callers need no check at
// the top of the picture.
std::array<NeighbourMb, 2> NeighbourFinder::FindPair(int x, int pairRow) const {
    if (!InSlice(x, pairRow)) return {kUnavailable, kUnavailable};
    return {At(x, 2 * pairRow), At(x, 2 * pairRow + 1)};
}

void NeighbourFinder::SetupNeighboursMbaff(int x, int y, bool field, Neighbours& neighbours) const {
    const int pairRow = y >> 1;
    const int bottom = y & 1;
    neighbours.left_pair = FindPair(x - 1, pairRow);
    neighbours.geometry = kMbaffGeometries[4 * field + 2 * bottom + neighbours.left_pair[0]->mb_field_decoding_flag];

    // Only the bottom macroblock of a frame pair finds this line inside its own pair, at -1 + 16 =
    // 15. Above and to its right lies a pair that is decoded later, hence unavailable.
    const int lineAbove = PairLine(-1, field, bottom);
    if (lineAbove >= 0) {
        neighbours.above = At(x, y - 1);
        neighbours.above_right = kUnavailable;
        neighbours.above_left = MbHolding(lineAbove, neighbours.left_pair);
    } else {
        neighbours.above = MbHolding(lineAbove, FindPair(x, pairRow - 1));
        neighbours.above_right = MbHolding(lineAbove, FindPair(x + 1, pairRow - 1));
        neighbours.above_left = MbHolding(lineAbove, FindPair(x - 1, pairRow - 1));
    }
}

}  // namespace decoder
