/*
 * Maps a family, channel count and sample type to a function through two flat tables. FirstSlot
 * finds the start of a group of four and the sample type is added as the offset, so the order
 * inside each group must match the values of SampleType: U8, U16, F32, S16. The border table
 * repeats the row table's order without the nearest groups, which lets both lookups share
 * FirstSlot. A new or moved group therefore has to change in both tables and in the slot
 * constants.
 */
#include "rescale/KernelTables.h"

#include "rescale/kernels/ClampedLanczos.h"
#include "rescale/kernels/Cubic.h"
#include "rescale/kernels/Lanczos.h"
#include "rescale/kernels/Linear.h"
#include "rescale/kernels/Nearest.h"
#include "rescale/kernels/NewtonCubic.h"

namespace rescale {

// clang-format off
constexpr std::array<RowKernel, kRowKernelSlots> ResizeRowKernelTable = {
    RowNearestC3U8, RowNearestC3U16, RowNearestC3F32, RowNearestC3S16,
    RowNearestC1U8, RowNearestC1U16, RowNearestC1F32, RowNearestC1S16,
    RowNearestC4U8, RowNearestC4U16, RowNearestC4F32, RowNearestC4S16,
    RowLinearPackedU8, RowLinearPackedU16, RowLinearPackedF32, RowLinearPackedS16,
    RowLinearC1U8, RowLinearC1U16, RowLinearC1F32, RowLinearC1S16,
    RowCubicPackedU8, RowCubicPackedU16, RowCubicPackedF32, RowCubicPackedS16,
    RowCubicC1U8, RowCubicC1U16, RowCubicC1F32, RowCubicC1S16,
    RowLanczosPackedU8, RowLanczosPackedU16, RowLanczosPackedF32, RowLanczosPackedS16,
    RowLanczosC1U8, RowLanczosC1U16, RowLanczosC1F32, RowLanczosC1S16,
    RowUnindexedAU8, RowUnindexedAU16, RowUnindexedAF32,
    RowUnindexedBU8, RowUnindexedBU16, RowUnindexedBF32,
    RowUnindexedCU8, RowUnindexedCU16, RowUnindexedCF32,
    RowUnindexedDU8, RowUnindexedDU16, RowUnindexedDF32,
};

// In the order of the row kernels that they complete, from `kLinearPackedSlots` on.
constexpr std::array kBorderRoutines = {
    LinearEdgesPackedU8, LinearEdgesPackedU16, LinearEdgesPackedF32, LinearEdgesPackedS16,
    LinearEdgesC1U8, LinearEdgesC1U16, LinearEdgesC1F32, LinearEdgesC1S16,
    CubicEdgesPackedU8, CubicEdgesPackedU16, CubicEdgesPackedF32, CubicEdgesPackedS16,
    CubicEdgesC1U8, CubicEdgesC1U16, CubicEdgesC1F32, CubicEdgesC1S16,
    LanczosEdgesPackedU8, LanczosEdgesPackedU16, LanczosEdgesPackedF32, LanczosEdgesPackedS16,
    LanczosEdgesC1U8, LanczosEdgesC1U16, LanczosEdgesC1F32, LanczosEdgesC1S16,
};
// clang-format on

namespace {

// Nearest has separate groups for 3 and 4 channels, while the other families use one packed group
// for both. Whatever is not nearest, linear or Lanczos falls through to the cubic group, so
// super-sampling must not be passed in.
int FirstSlot(ResizeInterpolation family, int channels) {
    const bool packed = channels > 1;
    if (family == kNearest) return channels == 3 ? kNearestC3Slots : packed ? kNearestC4Slots : kNearestC1Slots;
    if (family == kLinear) return packed ? kLinearPackedSlots : kLinearC1Slots;
    if (family == kLanczos) return packed ? kLanczosPackedSlots : kLanczosC1Slots;
    return packed ? kCubicPackedSlots : kCubicC1Slots;
}

}  // namespace

RowKernel SelectRowKernel(ResizeInterpolation family, int channels, SampleType type) {
    // One-channel linear with F32 gives 16 + 2 = 18, which is RowLinearC1F32.
    return ResizeRowKernelTable[FirstSlot(family, channels) + type];
}

BorderRoutine SelectBorderRoutine(ResizeInterpolation family, int channels, SampleType type) {
    // The same choice gives 16 - 12 + 2 = 6, which is LinearEdgesC1F32. Nearest would give a
    // negative index, so it must not come here.
    return kBorderRoutines[FirstSlot(family, channels) - kLinearPackedSlots + type];
}

}  // namespace rescale
