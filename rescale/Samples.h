// The engine's four sample types, and how a filtered value becomes one of them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace rescale {

// Every table of routines is in this order.
enum SampleType { kU8, kU16, kF32, kS16, kSampleTypes };

constexpr ptrdiff_t SampleBytes(SampleType type) { return type == kU8 ? 1 : type == kF32 ? 4 : 2; }

// Integers move away from zero by `half`, are truncated and saturate; floats stay as they are.
template <class Sample>
Sample RoundSample(double value, double half) {
    if constexpr (std::is_integral_v<Sample>) {
        using Limits = std::numeric_limits<Sample>;
        value = std::clamp<double>(value > 0 ? value + half : value - half, Limits::min(), Limits::max());
    }
    return static_cast<Sample>(value);
}

// For interpolated values. The bias lets a sum that single precision left just short of a half round as the half would.
template <class Sample>
Sample StoreSample(float value) {
    return RoundSample<Sample>(value, 0.5000001);
}

// For area averages.
template <class Sample>
Sample StoreMean(double value) {
    return RoundSample<Sample>(value, 0.5);
}

}  // namespace rescale
