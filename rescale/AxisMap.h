// The per-position tables of one axis, built once per resize so that the kernels do no coordinate arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rescale/Geometry.h"
#include "rescale/KernelArgs.h"
#include "rescale/WorkBuffer.h"

namespace rescale {

struct AxisMap {
    int count;
    int32_t* indices;  // -1 for a position before the first pixel's centre
    void* weights;
    size_t weightBytes;  // of one position
    BorderCounts border;

    AxisTaps Whole() const { return {count, indices, weights}; }

    AxisTaps Interior() const {
        return {count - border.leading - border.trailing, indices + border.leading,
                static_cast<const std::byte*>(weights) + border.leading * weightBytes};
    }
};

// For the linear, cubic and Lanczos families. `size` is the image's width or height.
AxisMap MapInterpolated(const AxisGeometry& axis, int size, ResizeInterpolation family, SampleType type,
                        WorkBuffer& work);

// The pixel that holds each mapped centre; no weights.
AxisTaps MapNearest(const AxisGeometry& axis, int size, WorkBuffer& work);

}  // namespace rescale
