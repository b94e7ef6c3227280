// Reduction by area averaging: each destination pixel is the mean of the source under its footprint. Beyond its edges
// the image repeats them.
#pragma once

#include <cstdint>

#include "rescale/Geometry.h"
#include "rescale/KernelArgs.h"
#include "rescale/WorkBuffer.h"

namespace rescale {

// Whether every source position under the destination area is well inside the range of an int.
bool SuperSampleCanCount(const RESIZE_GEOMETRY& geometry);

void SuperSample(const PlanePair& plane, SampleType type, const RESIZE_GEOMETRY& geometry, WorkBuffer work);

}  // namespace rescale
