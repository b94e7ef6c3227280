// The macroblocks around the current one (H.264 6.4.11, 6.4.12).
//
// A neighbour that is not available has stand-in records, so most readers need no test for it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "Decoder/macroblock/SliceParameters.h"

namespace decoder {

struct NeighbourMb {
    const DECODER_MB_CONTEXT* context;
    const DECODER_MB_MOTION_STRUCTURE* motion;

    const DECODER_MB_CONTEXT* operator->() const { return context; }
    bool IsAvailable() const { return context->mb_kind != kMbUnavailable; }
};

// A row of 4x4 blocks in a neighbour.
struct NeighbourRow {
    NeighbourMb mb;
    int row;
};

// A row of 4x4 blocks in a macroblock pair.
struct PairRow {
    uint8_t bottom_mb;
    uint8_t row;
};

// For each row of blocks of the current macroblock, where the sample left of its first line and the sample above that
// one lie in the pair on the left. The first diagonal lies in `Neighbours::above_left`.
struct LeftGeometry {
    std::array<PairRow, 4> beside;
    std::array<PairRow, 4> diagonal;
};

// Without MBAFF: each row of blocks lies beside the same row of the one macroblock on the left.
inline constexpr LeftGeometry kPlainGeometry = {{{{0, 0}, {0, 1}, {0, 2}, {0, 3}}}, {{{0, 3}, {0, 0}, {0, 1}, {0, 2}}}};

struct Neighbours {
    std::array<NeighbourMb, 2> left_pair;  // Without MBAFF only the first is used.
    NeighbourMb above;
    NeighbourMb above_right;
    NeighbourMb above_left;
    LeftGeometry geometry;

    NeighbourRow Beside(int y) const { return {left_pair[geometry.beside[y].bottom_mb], geometry.beside[y].row}; }
    NeighbourRow Diagonal(int y) const {
        const PairRow place = geometry.diagonal[y];
        return {y == 0 ? above_left : left_pair[place.bottom_mb], place.row};
    }
    // mbAddrA of 6.4.11.1.
    NeighbourMb Left() const { return Beside(0).mb; }
    // Whether `Beside(y)` is row `y` of `left_pair[0]` for every row, as it always is without MBAFF.
    bool BesideIsPlain() const {
        return std::bit_cast<uint64_t>(geometry.beside) == std::bit_cast<uint64_t>(kPlainGeometry.beside);
    }
};

// Finds the records of a slice's macroblocks. Only those of the same slice are available, and which these are follows
// from the addresses alone, so no record that another thread may be writing is ever looked at.
class NeighbourFinder {
public:
    NeighbourFinder(const SliceParameters& slice, std::span<DECODER_MB_CONTEXT> neighbour_buffer);

    DECODER_MB_CONTEXT* Context(int x, int y) const { return ContextRow(y) + x; }
    DECODER_MB_MOTION_STRUCTURE* Motion(int x, int y) const { return motion_ + y * width_ + x; }

    // Whether the slice has passed the macroblock in column `x` of `row`, or with MBAFF the pair there.
    bool InSlice(int x, int row) const { return InSliceAt(x, row * width_ + x); }

    // Without MBAFF. The neighbours lie at fixed distances from the macroblock in both arrays.
    void SetupNeighbours(int x, int y, Neighbours& neighbours) const {
        const int address = y * width_ + x;
        DECODER_MB_CONTEXT* const row = ContextRow(y);
        DECODER_MB_CONTEXT* const aboveRow = ContextRow(y - 1);
        DECODER_MB_MOTION_STRUCTURE* const own = motion_ + address;
        const auto find = [&](DECODER_MB_CONTEXT* contexts, int column, int offset) {
            return InSliceAt(column, address + offset) ? NeighbourMb{contexts + column, own + offset} : kUnavailable;
        };
        neighbours.left_pair[0] = find(row, x - 1, -1);
        neighbours.above = find(aboveRow, x, -width_);
        neighbours.above_right = find(aboveRow, x + 1, 1 - width_);
        neighbours.above_left = find(aboveRow, x - 1, -1 - width_);
        neighbours.geometry = kPlainGeometry;
    }

    // Without MBAFF, when the slice has just decoded `left`, the macroblock on the left: it and the two above the
    // current one were the neighbours of that one, so only the one above and to the right is new.
    void MoveRight(int x, int y, NeighbourMb left, Neighbours& neighbours) const {
        const int aboveRight = (y - 1) * width_ + x + 1;
        neighbours.left_pair[0] = left;
        neighbours.above_left = neighbours.above;
        neighbours.above = neighbours.above_right;
        neighbours.above_right =
            InSliceAt(x + 1, aboveRight) ? NeighbourMb{ContextRow(y - 1) + x + 1, motion_ + aboveRight} : kUnavailable;
    }

    // For the top or bottom macroblock of a frame or field pair.
    void SetupNeighboursMbaff(int x, int y, bool field, Neighbours& neighbours) const;

    // With MBAFF: the top and bottom macroblock of a pair.
    std::array<NeighbourMb, 2> FindPair(int x, int pairRow) const;

private:
    static constexpr NeighbourMb kUnavailable = {&kUnavailableContext, &kIntraMotion};

    DECODER_MB_CONTEXT* ContextRow(int y) const { return contexts_ + (y & rowMask_) * width_; }
    bool InSliceAt(int x, int address) const {
        return static_cast<unsigned>(x) < static_cast<unsigned>(width_) && address >= firstAddress_ &&
               (!groups_ || groups_[address] == group_);
    }

    NeighbourMb At(int x, int y) const { return {Context(x, y), Motion(x, y)}; }
    NeighbourMb Find(int x, int y) const { return InSlice(x, y) ? At(x, y) : kUnavailable; }

    DECODER_MB_CONTEXT* contexts_;
    DECODER_MB_MOTION_STRUCTURE* motion_;
    int width_;
    int rowMask_;
    int firstAddress_;
    const uint8_t* groups_;
    uint8_t group_;
};

}  // namespace decoder
