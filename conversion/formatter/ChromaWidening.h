// Rewrites the 4:1:1 or 4:2:0 chroma of one macroblock as 4:2:2, in place, so that the block walk needs to know one
// chroma format only. Each component arrives in its upper block and leaves in its upper and lower block.
#pragma once

#include <cstdint>
#include <span>

namespace conversion {

// How a formatter class widens. Every level that is written is a whole 8-bit code, without a fraction.
struct ChromaWidening {
    enum class Rounding {
        FloorAndClamp,   // levels are signed, means round down, results stay within codes 0..255
        RoundUpAndMask,  // levels are unsigned, means round up, results merely lose their fraction
    };
    enum class Blocks {
        ByBlockOrder,  // where the block order names them
        FollowingCr,   // four in a row from the upper Cr block on: Cr, Cr, Cb, Cb
    };

    Rounding rounding;
    Blocks blocks;
    // At full resolution a source block holds the left halves of its rows in rows 0..3 and the right halves in 7..4.
    bool folded = false;
    // At quarter resolution, 4:2:0 chroma that is sited low leaves all four of its rows in its upper block, and the
    // last two in the lower block as well. Otherwise the upper block takes the first two and keeps its other levels.
    bool quarterUpperHoldsAllRows = false;
};

// What arrives.
struct NarrowChroma {
    enum class Subsampling { Horizontal411, Vertical420 };

    Subsampling subsampling;
    uint32_t resolution;  // 1, 2 or 4; any other value leaves the macroblock as it is
    bool separateHalves;  // 4:1:1: the halves of a row are not neighbours, so nothing is interpolated between them
    std::span<const uint16_t> blockOrder;
};

// `macroblock` holds eight blocks. False, with nothing changed, when a chroma block would lie outside them.
[[nodiscard]] bool WidenChroma(uint16_t* macroblock, const NarrowChroma& chroma, const ChromaWidening& widening);

}  // namespace conversion
