/*
 * Checks the arguments of the public operations and passes the work on. A caller sizes a work
 * buffer with ResizeGetBufferSize, then gives it to ResizePlane8, which derives the geometry, runs
 * the engine and finally blends the edges if asked. Sizes are computed in 64 bits and refused when
 * they exceed what an int can report.
 */
#include "rescale/ResizeOps.h"

#include <limits>

#include "rescale/AlignedMemory.h"
#include "rescale/EdgePasses.h"
#include "rescale/Engine.h"
#include "rescale/Geometry.h"
#include "rescale/SuperSample.h"
#include "rescale/WorkBuffer.h"

namespace rescale {
namespace {

constexpr int64_t kLargestSize = std::numeric_limits<int32_t>::max();

}  // namespace

uint8_t* ResizeAllocImage(int width, int height, int* stride) {
    if (!stride) return nullptr;
    const int64_t rowBytes = RoundUp(width, kBlockAlignment);
    if (width <= 0 || height <= 0 || rowBytes > kLargestSize) {
        *stride = 0;
        return nullptr;
    }
    *stride = static_cast<int>(rowBytes);
    // Neither factor exceeds the int range, so the product fits 64 bits. If it is too large to
    // allocate, the result is null but the stride keeps its row length.
    const int64_t bytes = rowBytes * height;
    return bytes > kLargestSize ? nullptr : static_cast<uint8_t*>(AlignedAlloc32(static_cast<int>(bytes)));
}

void ResizeFree(void* block) { AlignedFree32(block); }

int ResizeGetBufferSize(const RESIZE_RECT* srcRect, const RESIZE_RECT* dstRect, int channels,
                        ResizeInterpolation interpolation, int* size) {
    if (!size || !srcRect || !dstRect) return kErrorNullPointer;
    if (!IsValid(*srcRect) || !IsValid(*dstRect)) return kErrorSize;
    if (channels != 1 && channels != 3 && channels != 4) return kErrorChannels;
    if (!IsValid(interpolation)) return kErrorInterpolation;

    // Uses the family asked for, because the image size that could lower it is not known here.
    const int64_t bytes =
        WorkBufferSize(FamilyOf(interpolation), srcRect->width, dstRect->width, dstRect->height, channels);
    // On this and every earlier error, the caller's size is left unchanged.
    if (bytes > kLargestSize) return kErrorSize;
    *size = static_cast<int>(bytes);
    return kOk;
}

int ResizePlane8(const uint8_t* src, RESIZE_SIZE srcSize, int srcStep, const RESIZE_RECT* srcRect, uint8_t* dst,
                 int dstStep, const RESIZE_RECT* dstRect, double xFactor, double yFactor, double xShift, double yShift,
                 ResizeInterpolation interpolation, uint8_t* buffer) {
    if (!src || !dst || !buffer || !srcRect || !dstRect) return kErrorNullPointer;
    RESIZE_GEOMETRY geometry;
    const ResizeRequest request{srcSize, *srcRect, *dstRect, {xFactor, xShift}, {yFactor, yShift}, interpolation};
    // Warnings return here as well, before anything is written to the destination.
    if (int status = CheckResizeArgs(request, geometry)) return status;
    if (geometry.family == kSuperSampling && !SuperSampleCanCount(geometry)) return kErrorFactor;

    // The fields left out keep their defaults: one channel, U8, not planar.
    ResizeEngine({.src = {src}, .srcSize = srcSize, .srcStep = srcStep, .dst = {dst}, .dstStep = dstStep}, geometry,
                 buffer);
    // These passes read the resized pixels, so they must follow the engine. At most one runs,
    // since a code with both flags was refused above.
    if (geometry.smoothEdge) SmoothEdgePass(dst, dstStep, geometry);
    if (geometry.subpixelEdge) SubpixelEdgePass(dst, dstStep, geometry);
    return kOk;
}

}  // namespace rescale
