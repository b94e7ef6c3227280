// What the engine hands to its row kernels and border routines. Steps count samples, and may be negative or zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "rescale/ResizeTypes.h"
#include "rescale/Samples.h"

namespace rescale {

// One source plane or packed image, and the place to write to.
struct PlanePair {
    const void* src;  // the origin of the whole image
    RESIZE_SIZE srcSize;
    ptrdiff_t srcStep;
    void* dst;  // the first pixel to write
    ptrdiff_t dstStep;
    int pixelStep = 1;
    int channels = 1;

    template <class Sample>
    const Sample* SrcRow(ptrdiff_t row) const {
        return static_cast<const Sample*>(src) + row * srcStep;
    }

    template <class Sample>
    Sample* DstRow(ptrdiff_t row) const {
        return static_cast<Sample*>(dst) + row * dstStep;
    }

    PlanePair WritingAt(ptrdiff_t column, ptrdiff_t row, SampleType type) const {
        PlanePair moved = *this;
        moved.dst = static_cast<std::byte*>(dst) + (row * dstStep + column * pixelStep) * SampleBytes(type);
        return moved;
    }
};

// Where each destination column, or row, samples the source.
struct AxisTaps {
    int count;
    const int32_t* indices;  // the source pixel at or before the position; never decreasing
    const void* weights;     // one entry per position, of the family's type (kernels/Weights.h)

    template <class Weight>
    const Weight* Weights() const {
        return static_cast<const Weight*>(weights);
    }
};

// How many positions at the start and at the end of an axis have a tap outside the image.
struct BorderCounts {
    int leading;
    int trailing;
};

inline constexpr int kMaxTaps = 6;

// One per tap, each with room for a float per channel and column.
using RowBuffers = std::array<void*, kMaxTaps>;

// Unless a kernel says that it clamps, every tap must lie inside the image.
struct RowKernelArgs {
    PlanePair plane;
    AxisTaps columns;
    AxisTaps rows;
    RowBuffers buffers{};
    // For the kernels that clamp: the readable pixels left of column 0, and rows above the first row's index.
    int leftMargin = 0;
    int topMargin = 0;
};

// The taps cover the whole destination area; the routine writes its border only.
struct BorderArgs {
    PlanePair plane;
    AxisTaps columns;
    AxisTaps rows;
    BorderCounts sides;
    BorderCounts bands;
};

using RowKernel = void (*)(const RowKernelArgs&);
using BorderRoutine = void (*)(const BorderArgs&);

// A filter of `taps` taps starts this many samples before a position's index.
constexpr int TapsBefore(int taps) { return taps / 2 - 1; }

constexpr int TapCount(ResizeInterpolation family) { return family == kLinear ? 2 : family == kLanczos ? 6 : 4; }

}  // namespace rescale
