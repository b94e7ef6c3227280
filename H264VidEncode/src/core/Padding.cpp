/*
 * Widens the rows first and then copies the outermost of them up and down, so that the corners are
 * filled from rows already widened.
 */
#include "H264VidEncode/src/core/Padding.h"

namespace encoder {

void pad_plane(const MARGIN_DSP_TABLE& dsp, const PlaneView& plane, Margin present, Margin target) {
    const int top = -present.y;
    const int bottom = plane.height + present.y - 1;
    const int right = plane.width + present.x;

    // Rows of the margin already present are widened too, since the vertical step starts from the
    // outermost of them.
    for (int y = top; y <= bottom; ++y) {
        uint8_t* row = plane.row(y);
        dsp.pad_row(row - target.x, row + right, row[-present.x], row[right - 1], target.x - present.x);
    }

    const auto padded_row = [&](int y) { return plane.row(y) - target.x; };
    for (int distance = 1; distance <= target.y - present.y; ++distance) {
        dsp.fill_rows(padded_row(top - distance), padded_row(bottom + distance), padded_row(top), padded_row(bottom),
                      plane.width + 2 * target.x);
    }
}

}  // namespace encoder
