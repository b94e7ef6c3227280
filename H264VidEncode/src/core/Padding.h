// Repeats the edge samples of a plane into its margin.
#pragma once

#include <cstddef>
#include <cstdint>

#include "H264VidEncode/src/core/PictureTypes.h"
#include "H264VidEncode/src/dsp/Margins.h"

namespace encoder {

// A plane, or one field of it. `origin` is its first sample inside the margins.
struct PlaneView {
    uint8_t* origin = nullptr;
    ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;

    uint8_t* row(int y) const { return origin + y * stride; }
};

// The frame itself, or one of its fields.
inline PlaneView part_of(const PlaneView& frame, PictureStructure part) {
    return {frame.row(first_row(part)), frame.stride * row_step(part), frame.width, frame.height / row_step(part)};
}

// In samples on each side.
struct Margin {
    int x = 0;
    int y = 0;
};

// Extends a margin of which `present` is already filled to `target`.
void pad_plane(const MARGIN_DSP_TABLE& dsp, const PlaneView& plane, Margin present, Margin target);

}  // namespace encoder
