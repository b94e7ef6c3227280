// The ring of destination pixels that the mapped source covers only in part. Each takes the nearest resized pixel,
// weighted by its coverage. `dst` is the origin of a one-channel 8-bit image whose area has been resized already.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rescale/Geometry.h"

namespace rescale {

// Blends the edge over what the destination holds.
void SmoothEdgePass(uint8_t* dst, ptrdiff_t step, const RESIZE_GEOMETRY& geometry);

// Blends the edge over black.
void SubpixelEdgePass(uint8_t* dst, ptrdiff_t step, const RESIZE_GEOMETRY& geometry);

}  // namespace rescale
