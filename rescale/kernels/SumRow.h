// What both super-sampling drivers share: their arguments, and the row in which they add up source rows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "rescale/KernelArgs.h"
#include "rescale/kernels/SourceWindow.h"

namespace rescale {

struct SuperSampleArgs {
    PlanePair plane;
    SourceWindow columns;
    SourceWindow rows;
    double areaFactor;  // turns a sum into a mean
    float* work;        // a float per channel for each of `workColumns` columns
    int workColumns;    // at least 1
};

using SuperSampleDriver = void (*)(const SuperSampleArgs&);

// Vertical sums of a run of source columns, `kChannels` to a pixel whatever the pixel step.
template <class Sample, class Sum, int kChannels>
class SumRow {
public:
    SumRow(const PlanePair& plane, Sum* sums) : plane_(plane), sums_(sums) {}

    // Takes the run of `pixels` columns from `firstColumn` on, which may reach beyond the image on either side, and
    // sets its sums to 0.
    void Start(int firstColumn, int pixels) {
        pixels_ = pixels;
        srcColumn_ = ClampColumn(firstColumn);
        srcCount_ = ClampColumn(firstColumn + pixels - 1) - srcColumn_ + 1;
        leftPad_ = std::clamp(-firstColumn, 0, pixels - srcCount_);
        std::fill((*this)[leftPad_], (*this)[leftPad_ + srcCount_], Sum{0});
    }

    // Counted from the run's first column.
    Sum* operator[](ptrdiff_t pixel) const { return sums_ + pixel * kChannels; }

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
    int pixels_ = 0;
    int srcColumn_ = 0;
    int srcCount_ = 0;
    int leftPad_ = 0;
};

// The vertical sums of every column of a window for one destination row, held in a row of `capacity` columns. A
// window wider than that is crossed in runs, each of which adds the source rows again.
template <class Sample, class Sum, int kChannels, class AddRows>
class WindowSums {
public:
    // `addRows(row)` adds the destination row's source rows through `row.AddRow`.
    WindowSums(const PlanePair& plane, const SourceWindow& columns, Sum* sums, int capacity, AddRows addRows)
        : row_(plane, sums),
          imageWidth_(plane.srcSize.width),
          first_(columns.first),
          length_(columns.length),
          capacity_(capacity),
          addRows_(addRows) {
        Load(0);
    }

    // The sums of window pixel `pixel`, counted from the window's first. Pixels asked for never decrease.
    const Sum* operator[](int pixel) {
        Hold(pixel);
        return row_[pixel - start_];
    }

    // The sums of pixel `pixel` and of those after it in the run that holds it, `kChannels` to a pixel.
    std::span<const Sum> RunFrom(int pixel) {
        Hold(pixel);
        return {row_[pixel - start_], static_cast<size_t>(start_ + pixels_ - pixel) * kChannels};
    }

private:
    void Hold(int pixel) {
        if (static_cast<unsigned>(pixel - start_) >= static_cast<unsigned>(pixels_)) [[unlikely]]
            Load(pixel);
    }

    // Beyond the image every pixel has the same sums, so a run that lies wholly beyond the edge that the run before
    // it lay beyond already holds them.
    void Load(int pixel) {
        const int firstColumn = first_ + pixel;
        const int pixels = std::min(capacity_, length_ - pixel);
        const int side = SideOf(firstColumn, pixels);
        const bool keep = side != 0 && side == side_ && pixels <= pixels_;
        start_ = pixel;
        pixels_ = pixels;
        side_ = side;
        if (keep) return;
        row_.Start(firstColumn, pixels);
        addRows_(row_);
        row_.PadRow();
    }

    // -1 for a run wholly left of the image, 1 for one wholly right of it, else 0.
    int SideOf(int firstColumn, int pixels) const {
        return firstColumn + pixels <= 0 ? -1 : firstColumn >= imageWidth_ ? 1 : 0;
    }

    SumRow<Sample, Sum, kChannels> row_;
    int imageWidth_;
    int first_;
    int length_;
    int capacity_;
    AddRows addRows_;
    int start_ = 0;
    int pixels_ = 0;
    int side_ = 0;
};

}  // namespace rescale
