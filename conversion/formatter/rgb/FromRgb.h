// The formulas from RGB to 4:2:2 YCbCr. A pair takes the chroma of its even pixel, or with `tentFilter` the mean of
// that pixel and its two neighbours, weighted 1, 2, 1.
#pragma once

#include <cstdint>

#include "conversion/formatter/PlanarRow.h"
#include "conversion/formatter/layouts/Rgb.h"
#include "conversion/formatter/rgb/ColorMatrices.h"

namespace conversion {

// A level rounded to `depth` bits. Full scale gives 2^depth, one more than the highest code.
constexpr int RoundLevel(int level, int depth) {
    return (level + (1 << (kLevelBits - 1 - depth))) >> (kLevelBits - depth);
}

// The matrix and the filter work on levels, and the result is reduced once. Nothing is clamped, so saturated colours
// lie a little outside the code range. The filter starts afresh with every group.
struct WideInputFormula {
    bool quantizesLevels;  // levels are first scaled by 255/256 and rounded to ten bits
    bool shrinksResults;   // results are scaled by 255/256 before they are rounded
    int depth;             // of the results, 8 or 10
    int padBits;           // zero bits that are then appended
    bool tentFilter;
};

// The definition of the formula, from the group that starts at pixel `first` up to the even pixel `end`.
void Rgb16ToYCbCr(const WideInputFormula& formula, const ForwardMatrix& matrix, const RgbRun& levels, int first,
                  int end, PlanarRow<int16_t> samples);

// Levels are rounded to the codec's depth first. Every pixel is clamped, the maximum tested first, and the filter then
// runs along the whole line.
struct NativeInputFormula {
    Range luma, chroma;
    int depth;
    int padBits;
    bool tentFilter;
};

// `leftNeighbour` is the pixel before `raster` in its line; at the start of a line, the first pixel itself.
void RgbToYCbCr(const NativeInputFormula& formula, const ForwardMatrix& matrix, RgbPixelFormat format,
                const uint8_t* leftNeighbour, const uint8_t* raster, int pixels, PlanarRow<int16_t> samples);

}  // namespace conversion
