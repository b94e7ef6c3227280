// The engine's row kernels and border routines, by family, layout and sample type.
#pragma once

#include <array>

#include "rescale/KernelArgs.h"

namespace rescale {

// The first slot of each group in `ResizeRowKernelTable`; add the `SampleType`.
inline constexpr int kNearestC3Slots = 0;
inline constexpr int kNearestC1Slots = 4;
inline constexpr int kNearestC4Slots = 8;
inline constexpr int kLinearPackedSlots = 12;
inline constexpr int kLinearC1Slots = 16;
inline constexpr int kCubicPackedSlots = 20;
inline constexpr int kCubicC1Slots = 24;
inline constexpr int kLanczosPackedSlots = 28;
inline constexpr int kLanczosC1Slots = 32;
// No interpolation code selects these four groups, and they have no signed member.
inline constexpr int kNewtonCubicPackedSlots = 36;
inline constexpr int kNewtonCubicC1Slots = 39;
inline constexpr int kClampedLanczosPackedSlots = 42;
inline constexpr int kClampedLanczosC1Slots = 45;
inline constexpr int kRowKernelSlots = 48;

extern const std::array<RowKernel, kRowKernelSlots> ResizeRowKernelTable;

// For every family but super-sampling.
RowKernel SelectRowKernel(ResizeInterpolation family, int channels, SampleType type);

// For the linear, cubic and Lanczos families.
BorderRoutine SelectBorderRoutine(ResizeInterpolation family, int channels, SampleType type);

}  // namespace rescale
