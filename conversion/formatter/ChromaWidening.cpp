#include "conversion/formatter/ChromaWidening.h"

#include <algorithm>
#include <array>

namespace conversion {
namespace {

constexpr int kBlockSide = 8;
constexpr int kBlockLevels = kBlockSide * kBlockSide;
constexpr int kMacroblockLevels = 8 * kBlockLevels;
constexpr int kFractionBits = 6;

// Entries of the block order.
constexpr int kUpperCb = 4;
constexpr int kLowerCb = 5;
constexpr int kUpperCr = 6;
constexpr int kLowerCr = 7;

using Block = std::array<uint16_t, kBlockLevels>;

// One chroma component: what its upper block held, and the two blocks that it fills.
class Component {
public:
    Component(uint16_t* upper, uint16_t* lower, ChromaWidening::Rounding rounding)
        : upper_(upper), lower_(lower), rounding_(rounding) {
        std::copy_n(upper, kBlockLevels, source_.begin());
    }

    void Unfold() {
        constexpr int kHalf = kBlockSide / 2;
        const Block folded = source_;
        for (int row = 0; row < kBlockSide; ++row) {
            const int start = row < kHalf ? row * kBlockSide : (kBlockSide - 1 - row) * kBlockSide + kHalf;
            std::copy_n(&folded[start], kHalf, &source_[row * kBlockSide]);
            std::copy_n(&folded[start + kHalf * kBlockSide], kHalf, &source_[row * kBlockSide + kHalf]);
        }
    }

    // The left half of each row, doubled, goes to the upper block and the right half to the lower one.
    void DoubleColumns(bool separateHalves) {
        for (int start = 0; start < kBlockLevels; start += kBlockSide) {
            for (int x = 0; x < 2 * kBlockSide; ++x) {
                const bool inLeftHalf = x < kBlockSide;
                const int last = inLeftHalf && separateHalves ? kBlockSide / 2 - 1 : kBlockSide - 1;
                uint16_t* row = (inLeftHalf ? upper_ : lower_) + start;
                row[x % kBlockSide] = Mean(start + x / 2, start + std::min((x + 1) / 2, last));
            }
        }
    }

    // A reduced block is `side` levels square and has columns enough already: each row is split between the blocks.
    void DealColumns(int side) {
        for (int i = 0; i < kBlockLevels; ++i) {
            upper_[i] = Whole(upper_[i], upper_[i]);
            lower_[i] = Whole(lower_[i], lower_[i]);
        }
        // At half size the dealing runs on for one more piece, which lands in the upper block.
        const int pieces = 2 * side + (side == kBlockSide / 2);
        for (int piece = 0; piece < pieces; ++piece) {
            uint16_t* row = (piece % 2 == 0 ? upper_ : lower_) + piece / 2 * side;
            for (int x = 0; x < side; ++x) row[x] = Mean(piece * side + x, piece * side + x);
        }
    }

    // Doubles the rows of a block `side` levels square, within each of its `fields` interleaved fields. Chroma that is
    // sited low has its samples on the odd rows of a field rather than on the even ones.
    void DoubleRows(int side, int fields, bool sitedLow) {
        const int lastRow = side / fields - 1;
        for (int y = 0; y < 2 * side; ++y) {
            const int position = std::max(y / fields - sitedLow, 0);
            const int above = position / 2 * fields + y % fields;
            const int below = std::min((position + 1) / 2, lastRow) * fields + y % fields;
            uint16_t* row = (y < side ? upper_ : lower_) + y % side * side;
            for (int x = 0; x < side; ++x) row[x] = Mean(above * side + x, below * side + x);
        }
    }

    // A quarter-size block has rows enough already: they are shared out, and moved half a row down if sited low.
    void DealRows(bool sitedLow, bool upperHoldsAllRows) {
        constexpr int kSide = kBlockSide / 4;
        constexpr int kLevels = kSide * kSide;
        const auto level = [&](int i) { return Mean(sitedLow && i >= kSide ? i - kSide : i, i); };
        for (int i = 0; i < kLevels; ++i) {
            upper_[i] = level(i);
            lower_[i] = level(kLevels + i);
        }
        if (sitedLow && upperHoldsAllRows) std::copy_n(lower_, kLevels, upper_ + kLevels);
    }

private:
    uint16_t Mean(int first, int second) const { return Whole(source_[first], source_[second]); }

    // The mean of two levels as a whole code.
    uint16_t Whole(uint16_t a, uint16_t b) const {
        const int code = rounding_ == ChromaWidening::Rounding::FloorAndClamp
                             ? std::clamp((int16_t(a) + int16_t(b)) >> (kFractionBits + 1), 0, UINT8_MAX)
                             : (a + b + 1) >> (kFractionBits + 1);
        return static_cast<uint16_t>(code << kFractionBits);
    }

    Block source_;
    uint16_t* upper_;
    uint16_t* lower_;
    ChromaWidening::Rounding rounding_;
};

// Where the blocks start in the macroblock.
struct ChromaOffsets {
    int upperCr, lowerCr, upperCb, lowerCb;
};

ChromaOffsets LocateBlocks(const NarrowChroma& chroma, ChromaWidening::Blocks blocks) {
    const auto offset = [&](int entry) { return chroma.blockOrder[entry] * kBlockSide; };
    const bool interpolates = chroma.resolution == 1 ||
                              (chroma.resolution == 2 && chroma.subsampling == NarrowChroma::Subsampling::Vertical420);
    const int cr = offset(kUpperCr);
    if (blocks == ChromaWidening::Blocks::FollowingCr && interpolates)
        return {cr, cr + kBlockLevels, cr + 2 * kBlockLevels, cr + 3 * kBlockLevels};
    return {cr, offset(kLowerCr), offset(kUpperCb), offset(kLowerCb)};
}

void Widen(Component component, bool sitedLow, const NarrowChroma& chroma, const ChromaWidening& widening) {
    const bool horizontal = chroma.subsampling == NarrowChroma::Subsampling::Horizontal411;
    const int side = kBlockSide / static_cast<int>(chroma.resolution);
    if (chroma.resolution == 1) {
        if (widening.folded) component.Unfold();
        return horizontal ? component.DoubleColumns(chroma.separateHalves) : component.DoubleRows(side, 2, sitedLow);
    }
    if (horizontal) return component.DealColumns(side);
    return chroma.resolution == 2 ? component.DoubleRows(side, 1, sitedLow)
                                  : component.DealRows(sitedLow, widening.quarterUpperHoldsAllRows);
}

}  // namespace

bool WidenChroma(uint16_t* macroblock, const NarrowChroma& chroma, const ChromaWidening& widening) {
    if (chroma.resolution != 1 && chroma.resolution != 2 && chroma.resolution != 4) return true;
    const ChromaOffsets at = LocateBlocks(chroma, widening.blocks);
    if (std::max({at.upperCr, at.lowerCr, at.upperCb, at.lowerCb}) + kBlockLevels > kMacroblockLevels) return false;

    Widen({macroblock + at.upperCr, macroblock + at.lowerCr, widening.rounding}, false, chroma, widening);
    Widen({macroblock + at.upperCb, macroblock + at.lowerCb, widening.rounding}, true, chroma, widening);
    return true;
}

}  // namespace conversion
