// Lanczos-3 interpolation. The passes add their products in different orders, so a packed image and the same image
// in planes may differ in the last bit.
#pragma once

#include <cstdint>

#include "rescale/kernels/WeightedBorder.h"
#include "rescale/kernels/WeightedPasses.h"

namespace rescale {

// Only the one-channel horizontal pass adds backwards. Float addition depends on its order: in
// single precision 16777216 + 1 + 1 stays 16777216 from the left, but is 16777218 from the right.
// Making the orders uniform would therefore change results.
inline constexpr auto LanczosRowU8C1 = WeightedHorizontal<uint8_t, 6, 1, SumOrder::Backwards>;
inline constexpr auto LanczosRowU16C1 = WeightedHorizontal<uint16_t, 6, 1, SumOrder::Backwards>;
inline constexpr auto LanczosRowF32C1 = WeightedHorizontal<float, 6, 1, SumOrder::Backwards>;
inline constexpr auto LanczosRowS16C1 = WeightedHorizontal<int16_t, 6, 1, SumOrder::Backwards>;

// The packed horizontal passes keep the default order, for three and four channels alike.
// Lanczos-3 reaches three samples to either side of a position, hence six taps.
inline constexpr auto LanczosRowU8C3 = WeightedHorizontal<uint8_t, 6, 3>;
inline constexpr auto LanczosRowU16C3 = WeightedHorizontal<uint16_t, 6, 3>;
inline constexpr auto LanczosRowF32C3 = WeightedHorizontal<float, 6, 3>;
inline constexpr auto LanczosRowS16C3 = WeightedHorizontal<int16_t, 6, 3>;

inline constexpr auto LanczosRowU8C4 = WeightedHorizontal<uint8_t, 6, 4>;
inline constexpr auto LanczosRowU16C4 = WeightedHorizontal<uint16_t, 6, 4>;
inline constexpr auto LanczosRowF32C4 = WeightedHorizontal<float, 6, 4>;
inline constexpr auto LanczosRowS16C4 = WeightedHorizontal<int16_t, 6, 4>;

// The column passes read rows of floats whatever the sample type, so integers are rounded after
// the second pass and not between the two. The unsigned and float versions also serve the row
// kernels of ClampedLanczos.h, which a change here would reach.
inline constexpr auto LanczosColumnU8C1 = WeightedVertical<uint8_t, 6, Packing::Dense>;
inline constexpr auto LanczosColumnU16C1 = WeightedVertical<uint16_t, 6, Packing::Dense>;
inline constexpr auto LanczosColumnF32C1 = WeightedVertical<float, 6, Packing::Dense>;
// Signed samples add the first tap last, here and in the three-channel version below. The two
// should keep the same order, or three channels would be summed differently from four.
inline constexpr auto LanczosColumnS16C1 = WeightedVertical<int16_t, 6, Packing::Dense, SumOrder::FirstTapLast>;

inline constexpr auto LanczosColumnU8C3 = WeightedVertical<uint8_t, 6, Packing::ThreeInFour>;
inline constexpr auto LanczosColumnU16C3 = WeightedVertical<uint16_t, 6, Packing::ThreeInFour>;
inline constexpr auto LanczosColumnF32C3 = WeightedVertical<float, 6, Packing::ThreeInFour>;
inline constexpr auto LanczosColumnS16C3 = WeightedVertical<int16_t, 6, Packing::ThreeInFour, SumOrder::FirstTapLast>;

inline constexpr auto RowLanczosC1U8 = PlaneKernel<LanczosRowU8C1, LanczosColumnU8C1>;
inline constexpr auto RowLanczosC1U16 = PlaneKernel<LanczosRowU16C1, LanczosColumnU16C1>;
inline constexpr auto RowLanczosC1F32 = PlaneKernel<LanczosRowF32C1, LanczosColumnF32C1>;
inline constexpr auto RowLanczosC1S16 = PlaneKernel<LanczosRowS16C1, LanczosColumnS16C1>;

// The column pass named C1 stands here for four channels: it sees a dense run of values and does
// not need to know where a pixel ends.
inline constexpr auto RowLanczosPackedU8 =
    PackedKernel<LanczosRowU8C4, LanczosRowU8C3, LanczosColumnU8C1, LanczosColumnU8C3>;
inline constexpr auto RowLanczosPackedU16 =
    PackedKernel<LanczosRowU16C4, LanczosRowU16C3, LanczosColumnU16C1, LanczosColumnU16C3>;
inline constexpr auto RowLanczosPackedF32 =
    PackedKernel<LanczosRowF32C4, LanczosRowF32C3, LanczosColumnF32C1, LanczosColumnF32C3>;
inline constexpr auto RowLanczosPackedS16 =
    PackedKernel<LanczosRowS16C4, LanczosRowS16C3, LanczosColumnS16C1, LanczosColumnS16C3>;

// Six taps again, to match the weights of the row kernels. No summing order is given here, so a
// change of order in the passes above does not carry over to the border.
inline constexpr auto LanczosEdgesC1U8 = WeightedEdges<uint8_t, 6, Layout::Plane>;
inline constexpr auto LanczosEdgesC1U16 = WeightedEdges<uint16_t, 6, Layout::Plane>;
inline constexpr auto LanczosEdgesC1F32 = WeightedEdges<float, 6, Layout::Plane>;
inline constexpr auto LanczosEdgesC1S16 = WeightedEdges<int16_t, 6, Layout::Plane>;

inline constexpr auto LanczosEdgesPackedU8 = WeightedEdges<uint8_t, 6, Layout::Packed>;
inline constexpr auto LanczosEdgesPackedU16 = WeightedEdges<uint16_t, 6, Layout::Packed>;
inline constexpr auto LanczosEdgesPackedF32 = WeightedEdges<float, 6, Layout::Packed>;
inline constexpr auto LanczosEdgesPackedS16 = WeightedEdges<int16_t, 6, Layout::Packed>;

}  // namespace rescale
