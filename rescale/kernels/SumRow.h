// What both super-sampling drivers share: their arguments, and the row in which they add up source rows.
#pragma once

#include <algorithm>
#include <cstddef>

#include "rescale/KernelArgs.h"
#include "rescale/kernels/SourceWindow.h"

namespace rescale {

struct SuperSampleArgs {
    PlanePair plane;
    SourceWindow columns;
    SourceWindow rows;
    double areaFactor;  // turns a sum into a mean
    float* work;        // a float per channel and column of the window
};

using SuperSampleDriver = void (*)(const SuperSampleArgs&);

// Vertical sums of a run of source columns, `kChannels` to a pixel whatever the pixel step.
template <class Sample, class Sum, int kChannels>
class SumRow {
public:
    // The run may reach beyond the image on either side.
    SumRow(const PlanePair& plane, int firstColumn, int pixels, Sum* sums)
        : plane_(plane),
          sums_(sums),
          pixels_(pixels),
          srcColumn_(ClampColumn(firstColumn)),
          srcCount_(ClampColumn(firstColumn + pixels - 1) - srcColumn_ + 1),
          leftPad_(std::clamp(-firstColumn, 0, pixels - srcCount_)) {}

    Sum* operator[](ptrdiff_t pixel) const { return sums_ + pixel * kChannels; }

    void Clear() const { std::fill((*this)[leftPad_], (*this)[leftPad_ + srcCount_], Sum{0}); }

    // Adds the columns that lie inside the image. A row outside it is the nearest one inside.
    template <class Weigh>
    void AddRow(int row, Weigh weigh) const {
        const ptrdiff_t pixelStep = kChannels == 3 ? plane_.pixelStep : kChannels;
        const Sample* src =
            plane_.SrcRow<Sample>(std::clamp(row, 0, plane_.srcSize.height - 1)) + srcColumn_ * pixelStep;
        Sum* sums = (*this)[leftPad_];
        for (ptrdiff_t x = 0; x < srcCount_; ++x)
            for (int channel = 0; channel < kChannels; ++channel)
                sums[x * kChannels + channel] += weigh(src[x * pixelStep + channel]);
    }

    // Gives the columns outside the image the sums of its edge columns.
    void PadRow() const {
        const int last = leftPad_ + srcCount_ - 1;
        for (int x = 0; x < leftPad_; ++x) std::copy_n((*this)[leftPad_], kChannels, (*this)[x]);
        for (int x = last + 1; x < pixels_; ++x) std::copy_n((*this)[last], kChannels, (*this)[x]);
    }

private:
    int ClampColumn(int column) const { return std::clamp(column, 0, plane_.srcSize.width - 1); }

    const PlanePair& plane_;
    Sum* sums_;
    int pixels_;
    int srcColumn_;
    int srcCount_;
    int leftPad_;
};

}  // namespace rescale
