// Which rows of 4:2:0 chroma planes serve a line of a field.
#pragma once

#include <algorithm>

namespace conversion {

// A line's chroma is the mean of two rows, often the same one. Rows count from the pointers of the call; -1 and -2 lie
// above them.
struct ChromaRows {
    int upper;
    int lower;
};

struct FieldChroma {
    int lines;         // of the call
    bool secondField;  // chroma is sited on the odd lines
    bool progressive;  // every row serves this field, not every other one
    bool closedTop;    // no row exists above the call's lines
    bool closedBottom;
    bool mayStartAtRow1;  // the pointers may lie one row into the planes

    // At full size: a line takes the row that is sited on it, or else the two on either side.
    constexpr ChromaRows RowsOf(int line) const {
        const int position = line - secondField;
        if (progressive) return {position, closedBottom ? std::min(line, lines - 1 - secondField) : line};

        // A closed field keeps to the rows from its pointers to its last own row. Pointers one row into the planes
        // leave it a row fewer below them, but never none: a field of one line takes the row at its pointers.
        const int lastOwn = std::max(lines - 1 - mayStartAtRow1, 0) & ~1;
        const auto inField = [&](int row) {
            if (closedBottom) row = std::min(row, lastOwn);
            return closedTop ? std::max(row, 0) : row;
        };
        return {inField(position & ~1), inField((position + 1) & ~1)};
    }
};

// A reduced picture mostly makes do with one of the two rows.
struct ReducedChroma {
    enum Pick { Upper, Lower, Both };

    Pick halfInterlaced;
    Pick halfProgressive;
    Pick quarter;
    bool readsFirstStrip;

    constexpr ChromaRows RowsOf(FieldChroma field, int line, int divisor) const {
        field.closedTop = field.closedTop || !readsFirstStrip;
        const ChromaRows rows = field.RowsOf(line);
        const Pick pick = divisor == 4 ? quarter : field.progressive ? halfProgressive : halfInterlaced;
        return {pick == Lower ? rows.lower : rows.upper, pick == Upper ? rows.upper : rows.lower};
    }
};
inline constexpr ReducedChroma kReducedFromBytes{ReducedChroma::Lower, ReducedChroma::Upper, ReducedChroma::Both,
                                                 false};
inline constexpr ReducedChroma kReducedFromPairs{ReducedChroma::Lower, ReducedChroma::Lower, ReducedChroma::Both, true};
inline constexpr ReducedChroma kReducedFromWords{ReducedChroma::Upper, ReducedChroma::Upper, ReducedChroma::Lower,
                                                 false};

}  // namespace conversion
