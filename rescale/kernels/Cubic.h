// Cubic interpolation. The four cubic codes differ in their weights alone.
#pragma once

#include <cstdint>

#include "rescale/kernels/WeightedBorder.h"
#include "rescale/kernels/WeightedPasses.h"

namespace rescale {

// The 4 is the number of taps. WorkBufferSize reserves four weights per position and four filtered
// rows for this family, so the two must change together.
inline constexpr auto CubicHorizontalU8 = WeightedHorizontal<uint8_t, 4, 1>;
inline constexpr auto CubicHorizontalU16 = WeightedHorizontal<uint16_t, 4, 1>;
inline constexpr auto CubicHorizontalF32 = WeightedHorizontal<float, 4, 1>;
inline constexpr auto CubicHorizontalS16 = WeightedHorizontal<int16_t, 4, 1>;

inline constexpr auto CubicHorizontalU8C3 = WeightedHorizontal<uint8_t, 4, 3>;
inline constexpr auto CubicHorizontalU16C3 = WeightedHorizontal<uint16_t, 4, 3>;
inline constexpr auto CubicHorizontalF32C3 = WeightedHorizontal<float, 4, 3>;
inline constexpr auto CubicHorizontalS16C3 = WeightedHorizontal<int16_t, 4, 3>;

inline constexpr auto CubicHorizontalU8C4 = WeightedHorizontal<uint8_t, 4, 4>;
inline constexpr auto CubicHorizontalU16C4 = WeightedHorizontal<uint16_t, 4, 4>;
inline constexpr auto CubicHorizontalF32C4 = WeightedHorizontal<float, 4, 4>;
inline constexpr auto CubicHorizontalS16C4 = WeightedHorizontal<int16_t, 4, 4>;

// Some cubic weights are negative, so a sum can leave the sample's range and has to saturate when
// it is stored. Halfway between samples the Catmull-Rom weights are -1/16, 9/16, 9/16 and -1/16:
// taps of 0, 255, 255 and 0 give 286.875, which an 8-bit sample can hold only as 255.
inline constexpr auto CubicVerticalU8 = WeightedVertical<uint8_t, 4, Packing::Dense>;
inline constexpr auto CubicVerticalU16 = WeightedVertical<uint16_t, 4, Packing::Dense>;
inline constexpr auto CubicVerticalF32 = WeightedVertical<float, 4, Packing::Dense>;
inline constexpr auto CubicVerticalS16 = WeightedVertical<int16_t, 4, Packing::Dense>;

// There is a separate vertical pass for three channels but none for four, because four filtered
// channels fill their pixels and can be stored as one dense run of values.
inline constexpr auto CubicVerticalU8C3 = WeightedVertical<uint8_t, 4, Packing::ThreeInFour>;
inline constexpr auto CubicVerticalU16C3 = WeightedVertical<uint16_t, 4, Packing::ThreeInFour>;
inline constexpr auto CubicVerticalF32C3 = WeightedVertical<float, 4, Packing::ThreeInFour>;
inline constexpr auto CubicVerticalS16C3 = WeightedVertical<int16_t, 4, Packing::ThreeInFour>;

inline constexpr auto RowCubicC1U8 = PlaneKernel<CubicHorizontalU8, CubicVerticalU8>;
inline constexpr auto RowCubicC1U16 = PlaneKernel<CubicHorizontalU16, CubicVerticalU16>;
inline constexpr auto RowCubicC1F32 = PlaneKernel<CubicHorizontalF32, CubicVerticalF32>;
inline constexpr auto RowCubicC1S16 = PlaneKernel<CubicHorizontalS16, CubicVerticalS16>;

// The template tells the passes apart by position: the horizontal ones for four and three
// channels, then the vertical ones in the same order.
inline constexpr auto RowCubicPackedU8 =
    PackedKernel<CubicHorizontalU8C4, CubicHorizontalU8C3, CubicVerticalU8, CubicVerticalU8C3>;
inline constexpr auto RowCubicPackedU16 =
    PackedKernel<CubicHorizontalU16C4, CubicHorizontalU16C3, CubicVerticalU16, CubicVerticalU16C3>;
inline constexpr auto RowCubicPackedF32 =
    PackedKernel<CubicHorizontalF32C4, CubicHorizontalF32C3, CubicVerticalF32, CubicVerticalF32C3>;
inline constexpr auto RowCubicPackedS16 =
    PackedKernel<CubicHorizontalS16C4, CubicHorizontalS16C3, CubicVerticalS16, CubicVerticalS16C3>;

// The border routines use the same tap count as the row kernels, since both work from weights laid
// out for four taps.
inline constexpr auto CubicEdgesC1U8 = WeightedEdges<uint8_t, 4, Layout::Plane>;
inline constexpr auto CubicEdgesC1U16 = WeightedEdges<uint16_t, 4, Layout::Plane>;
inline constexpr auto CubicEdgesC1F32 = WeightedEdges<float, 4, Layout::Plane>;
inline constexpr auto CubicEdgesC1S16 = WeightedEdges<int16_t, 4, Layout::Plane>;

// Layout::Packed keeps the plane's own pixel step and channel count, so one routine per sample
// type covers three and four channels, where the row kernels need a pass for each.
inline constexpr auto CubicEdgesPackedU8 = WeightedEdges<uint8_t, 4, Layout::Packed>;
inline constexpr auto CubicEdgesPackedU16 = WeightedEdges<uint16_t, 4, Layout::Packed>;
inline constexpr auto CubicEdgesPackedF32 = WeightedEdges<float, 4, Layout::Packed>;
inline constexpr auto CubicEdgesPackedS16 = WeightedEdges<int16_t, 4, Layout::Packed>;

}  // namespace rescale
