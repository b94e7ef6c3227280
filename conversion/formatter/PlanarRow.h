// One line of a picture with its components apart.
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

// The mean, rounded up, of every `step`-th sample of two rows.
template <typename Sample>
void MeanRow(const Sample* a, const Sample* b, int step, int count, Sample* mean) {
    for (int x = 0; x < count; ++x) mean[x] = static_cast<Sample>((a[x * step] + b[x * step] + 1) >> 1);
}

// Inclusive.
struct Range {
    int min;
    int max;
};

}  // namespace conversion
