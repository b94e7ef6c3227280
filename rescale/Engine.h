// The one routine through which every resize runs, for any sample type and pixel layout.
#pragma once

#include <array>
#include <cstddef>

#include "rescale/Geometry.h"
#include "rescale/Samples.h"

namespace rescale {

inline constexpr int kMaxPlanes = 4;

// The layouts are: one channel; packed pixels of 3 channels in 3 or 4 samples, or of 4 channels; 3 or 4 planes.
// The fourth sample of a 3-in-4 pixel is neither read nor written.
struct ResizeImages {
    std::array<const void*, kMaxPlanes> src;  // the origin of each whole plane; one entry unless planar
    RESIZE_SIZE srcSize;
    ptrdiff_t srcStep;  // bytes, a multiple of the sample size, of either sign
    std::array<void*, kMaxPlanes> dst;
    ptrdiff_t dstStep;
    int pixelStep = 1;  // samples from one packed pixel to the next
    int channels = 1;
    SampleType sampleType = kU8;
    bool planar = false;
};

// Writes the destination area of `geometry`, which comes from `CheckResizeArgs`. `buffer` has the size that
// `ResizeGetBufferSize` gives for this many channels and the rectangles of `geometry`; super-sampling also needs
// `SuperSampleCanCount` to hold.
void ResizeEngine(const ResizeImages& images, const RESIZE_GEOMETRY& geometry, void* buffer);

}  // namespace rescale
