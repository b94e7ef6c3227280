// What every interpolating row kernel shares. A family supplies a horizontal pass, which filters one source row into
// a row buffer, and a vertical pass, which combines the buffers into one destination row; the loops are here.
#pragma once

#include <cstddef>

#include "rescale/KernelArgs.h"
#include "rescale/kernels/RowWindow.h"

namespace rescale {

// Writes one value per channel and column, without gaps.
template <class Sample, class Value>
using HorizontalPass = void (*)(const Sample* srcRow, const RowKernelArgs& args, Value* out);

// `count` is the number of values in each row.
template <class Sample, class Value, class Weight, size_t kTaps>
using VerticalPass = void (*)(Sample* dstRow, int count, Weight weight, FilteredRows<Value, kTaps> rows);

// Whether destination samples follow each other as the values of a row buffer do, or skip every fourth.
enum class Packing { Dense, ThreeInFour };

// One channel of a source row, seen from a column's index: [0] is that pixel, [-1] the one before.
template <class Sample>
struct Neighbours {
    const Sample* centre;
    ptrdiff_t pixelStep;
    int index;

    Sample operator[](int pixel) const { return centre[pixel * pixelStep]; }
};

// The loop of a horizontal pass: `filter(neighbours, weight)` gives each value.
template <int kChannels, class Weight, class Sample, class Value, class Filter>
void FilterColumns(const Sample* srcRow, const RowKernelArgs& args, Value* out, Filter filter) {
    const ptrdiff_t pixelStep = kChannels == 3 ? args.plane.pixelStep : kChannels;
    const AxisTaps columns = args.columns;
    for (int x = 0; x < columns.count; ++x) {
        const int index = columns.indices[x];
        const Weight weight = columns.Weights<Weight>()[x];
        for (int channel = 0; channel < kChannels; ++channel)
            *out++ = filter(Neighbours<Sample>{srcRow + index * pixelStep + channel, pixelStep, index}, weight);
    }
}

// The loop of a vertical pass: `combine(i)` gives the sample that belongs to value `i` of the rows.
template <Packing kPacking, class Sample, class Combine>
void StoreRow(Sample* dstRow, int count, Combine combine) {
    for (int i = 0; i < count; ++i) dstRow[kPacking == Packing::Dense ? i : i + i / 3] = combine(i);
}

// For kernels whose taps all lie inside the image.
struct ReadEveryRow {
    template <class Sample, class Value, size_t kTaps>
    static void Fill(const RowKernelArgs& args, HorizontalPass<Sample, Value> horizontal, int row,
                     const FilteredRows<Value, kTaps>& rows, int tap) {
        horizontal(args.plane.SrcRow<Sample>(row), args, rows[tap]);
    }
};

template <class RowSource, class Sample, class Value, class Weight, size_t kTaps>
void FilterRows(const RowKernelArgs& args, HorizontalPass<Sample, Value> horizontal,
                VerticalPass<Sample, Value, Weight, kTaps> vertical) {
    RowWindow<Value, kTaps> window(args.buffers);
    for (int y = 0; y < args.rows.count; ++y) {
        window.MoveTo(args.rows.indices[y],
                      [&](int row, int tap) { RowSource::Fill(args, horizontal, row, window.Rows(), tap); });
        vertical(args.plane.DstRow<Sample>(y), args.columns.count * args.plane.channels, args.rows.Weights<Weight>()[y],
                 window.Rows());
    }
}

template <auto kHorizontal, auto kVertical, class RowSource = ReadEveryRow>
void PlaneKernel(const RowKernelArgs& args) {
    FilterRows<RowSource>(args, kHorizontal, kVertical);
}

template <auto kHorizontalC4, auto kHorizontalC3, auto kVertical, auto kVerticalC3, class RowSource = ReadEveryRow>
void PackedKernel(const RowKernelArgs& args) {
    const PlanePair& plane = args.plane;
    FilterRows<RowSource>(args, plane.channels == 3 ? kHorizontalC3 : kHorizontalC4,
                          plane.pixelStep == plane.channels ? kVertical : kVerticalC3);
}

}  // namespace rescale
