// What is left of a block at a reduced resolution, and the steps that reduce it further.
#pragma once

#include <initializer_list>

#include "conversion/dct/InverseKernels.h"

namespace conversion::dct {

// Where a mean that falls between two integers goes.
enum class Ties { Down = 0, Up = 1 };

// The shift rounds towards minus infinity, so ties go the same way on both sides of zero: -3 and
// -2 give -3 with Down and -2 with Up.
constexpr int32_t Mean(int32_t a, int32_t b, Ties ties) { return (a + b + static_cast<int>(ties)) >> 1; }

// At most eight lines of four values.
class Tile {
public:
    explicit Tile(const HalfBlock& values) : values_(values) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Rows lie kHalfSide values apart even in a tile that has become narrower, so the index does
    // not depend on the width.
    int32_t At(int y, int x) const { return values_[kHalfSide * y + x]; }

    Tile Clamped(int32_t lowest, int32_t highest) const {
        return Mapped([=](int32_t value) { return std::clamp(value, lowest, highest); });
    }
    Tile operator<<(int bits) const {
        return Mapped([=](int32_t value) { return value << bits; });
    }
    Tile operator>>(int bits) const {
        return Mapped([=](int32_t value) { return value >> bits; });
    }

    // Takes the lines in the order given and may repeat one. The list must not exceed eight, the
    // room in a tile.
    Tile Lines(std::initializer_list<int> lines) const {
        return Built(static_cast<int>(lines.size()), width_, [&](int y, int x) { return At(lines.begin()[y], x); });
    }
    // On a tile that is one field already, this takes every second line of that field.
    Tile Field(int parity) const {
        return Built(height_ / 2, width_, [&](int y, int x) { return At(2 * y + parity, x); });
    }
    // The even lines, then the odd ones.
    Tile FieldByField() const {
        return Built(height_, width_,
                     [&](int y, int x) { return At(2 * y < height_ ? 2 * y : 2 * y - height_ + 1, x); });
    }
    Tile EvenColumns() const {
        return Built(height_, width_ / 2, [&](int y, int x) { return At(y, 2 * x); });
    }

    Tile MeanOfLinePairs(Ties ties) const {
        return Built(height_ / 2, width_, [&](int y, int x) { return Mean(At(2 * y, x), At(2 * y + 1, x), ties); });
    }
    Tile MeanOfColumnPairs(Ties ties) const {
        return Built(height_, width_ / 2, [&](int y, int x) { return Mean(At(y, 2 * x), At(y, 2 * x + 1), ties); });
    }
    // Rounds twice, lines before columns, so the result can differ from the true mean: with Down,
    // the columns 1, 2 and 2, 3 become 1 and 2 and then 1, although the four values average 2.
    Tile MeanOfSquares(Ties ties) const { return MeanOfLinePairs(ties).MeanOfColumnPairs(ties); }

private:
    Tile(int height, int width) : height_(height), width_(width) {}

    // Fills a fresh tile, so `valueAt` can read the old one at any position without meeting new
    // values.
    template <typename ValueAt>
    static Tile Built(int height, int width, ValueAt valueAt) {
        Tile tile(height, width);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) tile.values_[kHalfSide * y + x] = valueAt(y, x);
        return tile;
    }

    // Covers the whole storage, including cells outside the current size, which carry no meaning.
    template <typename Function>
    Tile Mapped(Function function) const {
        Tile tile = *this;
        for (int32_t& value : tile.values_) value = function(value);
        return tile;
    }

    HalfBlock values_{};
    int height_ = kSide;
    int width_ = kHalfSide;
};

}  // namespace conversion::dct
