// The vocabulary of the rescaling engine: rectangles, statuses and interpolation codes.
#pragma once

#include <cstdint>

struct RESIZE_RECT {
    int32_t x, y, width, height;
};

struct RESIZE_SIZE {
    int32_t width, height;
};

namespace rescale {

// Negative statuses are errors and positive ones warnings; after either, nothing has been written.
inline constexpr int kOk = 0;
inline constexpr int kWarningEmptyDestination = 1;
inline constexpr int kWarningSourceOutsideImage = 29;
inline constexpr int kErrorSize = -6;
inline constexpr int kErrorNullPointer = -8;
inline constexpr int kErrorInterpolation = -22;
inline constexpr int kErrorFactor = -23;
inline constexpr int kErrorChannels = -53;

// A family, with at most one of the two edge flags.
enum ResizeInterpolation : uint32_t {
    kNearest = 1,
    kLinear = 2,
    kCubicLagrange = 4,
    kCubicBSpline = 5,
    kCubicCatmullRom = 6,
    kCubicMitchell = 7,
    kSuperSampling = 8,  // area averaging, for reductions only
    kLanczos = 16,

    // Pixels that the mapped source covers only in part get its edge: scaled by the coverage, or blended over them.
    kSubpixelEdge = 0x40000000,
    kSmoothEdge = 0x80000000,
};

constexpr ResizeInterpolation operator|(ResizeInterpolation a, ResizeInterpolation b) {
    return static_cast<ResizeInterpolation>(uint32_t{a} | uint32_t{b});
}

constexpr ResizeInterpolation FamilyOf(ResizeInterpolation code) {
    return static_cast<ResizeInterpolation>(code & ~uint32_t{kSubpixelEdge | kSmoothEdge});
}

constexpr bool IsCubic(ResizeInterpolation family) { return family >= kCubicLagrange && family <= kCubicMitchell; }

}  // namespace rescale
