// Reduction by area averaging: each destination pixel is the mean of the source under its footprint. Beyond its edges
// the image repeats them.
#pragma once

#include <cstdint>

#include "rescale/Geometry.h"
#include "rescale/KernelArgs.h"
#include "rescale/WorkBuffer.h"

namespace rescale {

// Whether the source columns under the destination area fit a row of `rowCapacity` sums.
bool SuperSampleFits(const RESIZE_GEOMETRY& geometry, int64_t rowCapacity);

void SuperSample(const PlanePair& plane, SampleType type, const RESIZE_GEOMETRY& geometry, WorkBuffer work);

}  // namespace rescale
