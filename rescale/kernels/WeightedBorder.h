// The border routine of the cubic and Lanczos families: each pixel is filtered on its own, with taps clamped to the
// image.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "rescale/kernels/Border.h"
#include "rescale/kernels/Weights.h"

namespace rescale {

// The source rows, or columns, of one position.
template <size_t kTaps>
class ClampedTaps {
public:
    // With `merge`, taps that land on the same sample become one, which has the sum of their weights.
    ClampedTaps(const AxisTaps& axis, int position, int size, bool merge) {
        const TapWeights<kTaps>& weights = axis.Weights<TapWeights<kTaps>>()[position];
        int index = axis.indices[position] - TapsBefore(kTaps);
        for (float weight : weights) {
            const int clamped = std::clamp(index++, 0, size - 1);
            if (merge && count_ > 0 && taps_[count_ - 1].index == clamped) {
                taps_[count_ - 1].weight += weight;
            } else {
                taps_[count_++] = {clamped, weight};
            }
        }
    }

    template <class ValueAt>
    float Apply(ValueAt valueAt) const {
        float sum = 0;
        for (size_t i = 0; i < count_; ++i) sum += valueAt(taps_[i].index) * taps_[i].weight;
        return sum;
    }

private:
    struct Tap {
        ptrdiff_t index;
        float weight;
    };

    std::array<Tap, kTaps> taps_{};
    size_t count_ = 0;
};

// Merging decides the last bit of a result: rows merge in the top band only, and columns on the sides only.
template <class Sample, size_t kTaps, Layout kLayout>
void WeightedEdges(const BorderArgs& args) {
    const PlanePair plane = WithLayout<kLayout>(args.plane);
    ForEachBorderPixel(args, [&](int x, int y, BorderPart part) {
        const ClampedTaps<kTaps> rows(args.rows, y, plane.srcSize.height, part == BorderPart::Top);
        const ClampedTaps<kTaps> columns(args.columns, x, plane.srcSize.width, part == BorderPart::Side);
        Sample* dst = plane.DstRow<Sample>(y) + x * ptrdiff_t{plane.pixelStep};
        for (int channel = 0; channel < plane.channels; ++channel) {
            dst[channel] = StoreSample<Sample>(rows.Apply([&](ptrdiff_t row) {
                const Sample* src = plane.SrcRow<Sample>(row) + channel;
                return columns.Apply([&](ptrdiff_t column) { return src[column * plane.pixelStep]; });
            }));
        }
    });
}

}  // namespace rescale
