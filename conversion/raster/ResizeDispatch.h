// The codec's way into the rescaling engine: its four operations (rescale/ResizeOps.h), at the processor level that was
// chosen when the module started.
#pragma once

#include <cstdint>

#include "rescale/ResizeTypes.h"

namespace conversion {

inline constexpr int kWarningOtherVendor = 20;
inline constexpr int kWarningUnknownCpuType = 21;

// Chooses the level by the processor's features. It is chosen even when `kWarningOtherVendor` is returned.
int SelectResizeCpuLevel();

// Chooses the level of a processor type, and hides the features that the type lacks. An unknown type changes nothing.
int SetResizeCpuLevel(int cpuType);

// 0 to 4: SSE2, SSE3, SSSE3, SSE4.1, and the 256-bit extension.
int ResizeCpuLevel();

void CallResizeFree(void* image);
int CallResizeGetBufferSize(const RESIZE_RECT* srcRect, const RESIZE_RECT* dstRect, int channels,
                            rescale::ResizeInterpolation interpolation, int* size);
uint8_t* CallResizeAllocImage(int width, int height, int* stride);

// Images and buffer need no alignment, so a plane can be resized where it lies.
int CallResizePlane8(const uint8_t* src, RESIZE_SIZE srcSize, int srcStep, const RESIZE_RECT* srcRect, uint8_t* dst,
                     int dstStep, const RESIZE_RECT* dstRect, double xFactor, double yFactor, double xShift,
                     double yShift, rescale::ResizeInterpolation interpolation, uint8_t* buffer);

}  // namespace conversion
