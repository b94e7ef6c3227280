// The look-ahead's motion search, for the 8x8 block that stands for a macroblock.
#pragma once

#include <span>

#include "H264VidEncode/src/dsp/Pixel.h"
#include "H264VidEncode/src/lookahead/LowResPicture.h"

namespace encoder {

inline constexpr int kLowResBlockSize = 8;

// A block of a reduced frame or field.
struct LowResBlock {
    const uint8_t* samples;
    ptrdiff_t stride;
    int x;
    int y;
};

// Vectors count half samples of the reduced picture, which are whole samples of the full one.
struct LowResMatch {
    int cost;
    MotionVector mv;
};

// Starts from the best of the zero vector and `candidates`, descends by SAD to a local minimum, and takes the best SATD
// of the half-sample positions around that. The block may leave the picture by its own size; a start on that limit is
// returned as it is, with its SAD.
LowResMatch lowres_search_8x8(const PIXEL_DSP_TABLE& pixel, const LowResBlock& block, const LowResPlanes& reference,
                              std::span<const MotionVector> candidates);

}  // namespace encoder
