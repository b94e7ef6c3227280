// One line of a picture with its components apart, and the scale on which the pixel layouts meet.
#pragma once

#include <cstdint>

namespace conversion {

// Chroma has a sample for each pixel pair. For an RGB codec the three rows are R, G and B, a sample for each pixel.
template <typename Sample>
struct PlanarRow {
    Sample* y;
    Sample* cb;
    Sample* cr;

    operator PlanarRow<const Sample>() const { return {y, cb, cr}; }

    // `pixels` is even. For YCbCr only.
    PlanarRow Right(int pixels) const { return {y + pixels, cb + pixels / 2, cr + pixels / 2}; }
};

// Inclusive.
struct Range {
    int min;
    int max;
};

}  // namespace conversion
