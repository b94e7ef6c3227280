// Guesses from the source alone whether rows are better paired as a frame or as two fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "H264VidEncode/src/core/PictureTypes.h"

namespace encoder {

// Sums of the absolute differences between vertical neighbours.
struct VerticalActivity {
    uint64_t frame_sad = 0;  // between adjacent rows
    uint64_t field_sad = 0;  // between rows two apart

    bool favours_fields() const { return frame_sad > field_sad; }
};

// Measures one 16x16 block.
VerticalActivity FieldFrameSadBlock(const uint8_t* block, ptrdiff_t stride);

// True when the picture looks better coded as two fields. A tie, or a picture without blocks, is a frame.
bool FieldFrameSadTest(const SOURCE_PICTURE& picture);

// The same question for the 16x32 luma samples of a macroblock pair.
bool pair_favours_fields(const uint8_t* pair, ptrdiff_t stride);

}  // namespace encoder
