/*
 * Works out which neighbouring samples the blocks of an intra macroblock may use, and which modes
 * its neighbours hand down to it. Both go through `IsUsable`, so that the constraint on inter
 * neighbours applies to samples and modes alike. The availability sets have one bit per 4x4 block
 * in decoding order, and blocks whose left, upper or upper left neighbour lies inside the
 * macroblock start out as available.
 */
#include "Decoder/macroblock/IntraModes.h"

namespace decoder {
namespace {

constexpr unsigned kUpperLeftColumn = BlockBits(0, 2);
constexpr unsigned kLowerLeftColumn = BlockBits(8, 10);

// Where the upper right neighbours of blocks lie. The other blocks have theirs in one that is decoded later.
struct TopRightSources {
    unsigned inside;
    unsigned above;
    unsigned above_right;
};
constexpr TopRightSources kTopRight4x4 = {BlockBits(2, 6, 8, 9, 10, 12, 14), BlockBits(0, 1, 4), BlockBits(5)};
constexpr TopRightSources kTopRight8x8 = {BlockBits(8), BlockBits(0), BlockBits(4)};

// Without the constraint any nonzero kind passes; a kind of 0 is never usable. The pointer is not
// checked, so an absent neighbour needs a record too.
bool IsUsable(const CurrentMb& current, NeighbourMb neighbour) {
    return (neighbour->mb_kind & (current.slice.constrained_intra_pred_flag ? kIntraKinds : ~0U)) != 0;
}

}  // namespace

void SetIntraAvailability(CurrentMb& current) {
    const Neighbours& neighbours = current.neighbours;
    const auto from = [&](NeighbourMb neighbour, unsigned blocks) { return IsUsable(current, neighbour) ? blocks : 0; };
    // Beside a field pair, the lines of a frame macroblock alternate between both macroblocks, and need both.
    const auto fromLeft = [&](int y, unsigned blocks) {
        return from(neighbours.Beside(y).mb, blocks) & from(neighbours.Diagonal(y + 1).mb, blocks);
    };
    const TopRightSources& topRight = current.mb.mb_kind == kMbIntra8x8 ? kTopRight8x8 : kTopRight4x4;

    IntraAvailability& available = current.mb.intra.available;
    available.left = ~kLeftColumnBlocks | fromLeft(0, kUpperLeftColumn) | fromLeft(2, kLowerLeftColumn);
    available.top = ~kTopRowBlocks | from(neighbours.above, kTopRowBlocks);
    available.topright =
        topRight.inside | from(neighbours.above, topRight.above) | from(neighbours.above_right, topRight.above_right);
    // In the left column, the corners of different blocks may lie in different macroblocks, hence
    // one `Diagonal` lookup per row. Blocks 1, 4 and 5 have theirs above.
    available.topleft = ~(kTopRowBlocks | kLeftColumnBlocks) | from(neighbours.above, BlockBits(1, 4, 5)) |
                        from(neighbours.Diagonal(0).mb, BlockBits(0)) | from(neighbours.Diagonal(1).mb, BlockBits(2)) |
                        from(neighbours.Diagonal(2).mb, BlockBits(8)) | from(neighbours.Diagonal(3).mb, BlockBits(10));
}

IntraModePredictor::IntraModePredictor(const CurrentMb& current)
    : above_(current.neighbours.above->bottom_intra_modes) {
    if (!IsUsable(current, current.neighbours.above)) above_.fill(kIntraModeUnavailable);
    for (int y = 0; y < 4; ++y) {
        const NeighbourRow left = current.neighbours.Beside(y);
        // In MBAFF the neighbour's row can differ from `y`, so its modes are indexed by
        // `left.row`.
        left_[y] = IsUsable(current, left.mb) ? left.mb->right_intra_modes[left.row] : kIntraModeUnavailable;
    }
}

}  // namespace decoder
