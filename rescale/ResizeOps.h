// The four operations that the rescaling engine offers to the rest of the system. They keep no state, so any number may
// run at once on separate destinations and work buffers.
#pragma once

#include <array>
#include <cstdint>

#include "rescale/ResizeTypes.h"

namespace rescale {

// An 8-bit image whose rows start on 32-byte boundaries; null when it is empty or cannot be had.
uint8_t* ResizeAllocImage(int width, int height, int* stride);

// Releases an image of `ResizeAllocImage`; null is ignored.
void ResizeFree(void* block);

// The bytes of work buffer that a resize needs, at any alignment and for any sample type.
int ResizeGetBufferSize(const RESIZE_RECT* srcRect, const RESIZE_RECT* dstRect, int channels,
                        ResizeInterpolation interpolation, int* size);

// Resizes `srcRect` of a one-channel 8-bit image into `dst`, clipped to `dstRect`. A source position x lands at
// x * xFactor + xShift, and y likewise. Taps are clamped to the whole image, not to `srcRect`. Steps are in bytes and
// may be negative.
int ResizePlane8(const uint8_t* src, RESIZE_SIZE srcSize, int srcStep, const RESIZE_RECT* srcRect, uint8_t* dst,
                 int dstStep, const RESIZE_RECT* dstRect, double xFactor, double yFactor, double xShift, double yShift,
                 ResizeInterpolation interpolation, uint8_t* buffer);

struct ResizeOperations {
    decltype(&ResizeFree) free = ResizeFree;
    decltype(&ResizeGetBufferSize) getBufferSize = ResizeGetBufferSize;
    decltype(&ResizeAllocImage) allocImage = ResizeAllocImage;
    decltype(&ResizePlane8) plane8 = ResizePlane8;
};

inline constexpr int kProcessorLevels = 5;

// By processor level. One build serves them all, so that a picture never depends on the machine that made it.
inline constexpr std::array<ResizeOperations, kProcessorLevels> ResizeOpTable{};

}  // namespace rescale
