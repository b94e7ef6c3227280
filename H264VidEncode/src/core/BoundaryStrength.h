// The boundary strengths of the deblocking filter (H.264 8.7.2.1), for frames, fields and MBAFF frames alike.
#pragma once

#include <array>
#include <cstdint>

#include "H264VidEncode/src/core/TemporalDirect.h"
#include "H264VidEncode/src/dsp/Deblock.h"

namespace encoder {

// An edge that is not to be filtered has no strength.
struct MbStrengths {
    // By direction, then from the macroblock's own edge inwards.
    std::array<std::array<EdgeStrengths, 4>, 2> edges{};

    // Where frame and field pairs meet, these take the place of the macroblock's own edges.
    bool left_is_mixed = false;
    std::array<uint8_t, kMbSize> mixed_left{};  // by luma row
    bool top_is_split = false;                  // a frame macroblock under a field pair
    std::array<EdgeStrengths, 2> split_top{};   // against the top field, then the bottom field
};

// The macroblock whose samples lie across the top edge of the one at `position`, which must have one. Of a field pair
// above a frame macroblock this is the bottom one.
MbPosition mb_above(const PICTURE_CODER& coder, MbPosition position);

// Reads the records of the macroblock and of its neighbours to the left and above.
MbStrengths mb_strength(const PICTURE_CODER& coder, MbPosition position);

}  // namespace encoder
