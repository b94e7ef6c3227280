// Bilinear interpolation: the passes and row kernels of the interior, and the border routines.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "rescale/kernels/Border.h"
#include "rescale/kernels/LinearU8.h"
#include "rescale/kernels/Separable.h"
#include "rescale/kernels/Weights.h"

namespace rescale {

// Integers carry both weights in fixed point, `first` for the nearer index and `second` for the
// one after it. Floats carry only the second weight, and the first is one minus it.
template <class Sample>
using LinearWeight = std::conditional_t<std::is_integral_v<Sample>, WeightPair, float>;

// Between the passes 8-bit samples have room for six more bits; the others keep their type and scale.
template <class Sample>
using LinearValue = std::conditional_t<sizeof(Sample) == 1, uint16_t, Sample>;

// Six more bits take 255 to 16320, which still fits the uint16_t between the passes. Wider
// integers would outgrow their type, so they are rounded to whole values after each pass.
template <class Sample>
inline constexpr int kLinearExtraBits = sizeof(Sample) == 1 ? kLinearU8ExtraBits : 0;

// The result has `kGainedBits` more fraction bits than `a` and `b`. Halves round up.
template <int kGainedBits>
int Blend(int a, int b, WeightPair weight) {
    constexpr int kShift = WeightPair::kBits - kGainedBits;
    // The weights add up to `kOne`, so the shift leaves exactly the gained bits. Equal weights on
    // 10 and 13 give 11.5 * 64 = 736 when six bits are gained; two such rows blended with -6 give
    // 11.5 again, which rounds to 12. The shift rounds downwards after the half is added, so -2.5
    // becomes -2, whereas StoreSample would move it away from zero. The sum has to fit an int.
    return (a * weight.first + b * weight.second + (1 << (kShift - 1))) >> kShift;
}

// Floats have no fraction bits to gain; the parameter is there so that callers can write the same
// call for every sample type.
template <int kGainedBits>
float Blend(float a, float b, float fraction) {
    return (1 - fraction) * a + fraction * b;
}

// Reads the sample at each index and the one after it without clamping, so both must exist;
// positions where they do not belong to LinearEdges. For one 8-bit channel this also finishes what
// the vector forms leave.
template <class Sample, int kChannels>
void LinearHorizontal(const Sample* srcRow, const RowKernelArgs& args, LinearValue<Sample>* out) {
    FilterColumns<kChannels, LinearWeight<Sample>>(srcRow, args, out, [](Neighbours<Sample> s, auto weight) {
        if constexpr (std::is_integral_v<Sample>) {
            return Blend<kLinearExtraBits<Sample>>(s[0], s[1], weight);
        } else {
            // This form and the one in Blend round differently in floating point, so exchanging
            // them can change the last bits.
            return s[0] + (s[1] - s[0]) * weight;
        }
    });
}

// One weight serves the whole row, as all its pixels lie at the same height between the two
// filtered rows. The negative gain removes the bits that the horizontal pass added, and rounds.
template <class Sample, Packing kPacking>
void LinearVertical(Sample* dstRow, int count, LinearWeight<Sample> weight, FilteredRows<LinearValue<Sample>, 2> rows) {
    StoreRow<kPacking>(dstRow, count,
                       [&](int i) { return Blend<-kLinearExtraBits<Sample>>(rows[0][i], rows[1][i], weight); });
}

// On the border both taps of one axis clamp to the same sample, so a pixel is blended along the other axis only.
template <class Sample, Layout kLayout>
void LinearEdges(const BorderArgs& args) {
    // Copies, since for all the compiler knows a byte that is stored could change the arguments.
    ForEachBorderPixel(
        args, [whole = args.plane, columns = args.columns, rows = args.rows](int x, int y, BorderPart part) {
            // Done inside the visit, where the constant step and channel count of a plane are
            // visible to the loop below.
            const PlanePair plane = WithLayout<kLayout>(whole);
            const auto pixel = [&](int column, int row) {
                // Clamping makes any index usable: column -1 reads column 0, and the tap after the
                // last column reads the last one again.
                return plane.SrcRow<Sample>(std::clamp(row, 0, plane.srcSize.height - 1)) +
                       std::clamp(column, 0, plane.srcSize.width - 1) * ptrdiff_t{plane.pixelStep};
            };
            const int column = columns.indices[x];
            const int row = rows.indices[y];
            // In the corners, which belong to the top and bottom bands, the column taps also
            // coincide: indices -1 and 0 both read column 0, and blending a sample with itself
            // returns it.
            const bool onSide = part == BorderPart::Side;
            const Sample* a = pixel(column, row);
            const Sample* b = onSide ? pixel(column, row + 1) : pixel(column + 1, row);
            // The weight must come from the axis that is blended: the row's on the sides, the
            // column's in the bands.
            const auto weight = (onSide ? rows : columns).Weights<LinearWeight<Sample>>()[onSide ? y : x];
            Sample* dst = plane.DstRow<Sample>(y) + x * ptrdiff_t{plane.pixelStep};
            // A single blend needs no extra bits, and its result lies between the two samples, so
            // nothing has to saturate. Only `channels` samples are written; if the pixel step is
            // larger, the rest of the pixel keeps its contents.
            for (int channel = 0; channel < plane.channels; ++channel)
                dst[channel] = Blend<0>(a[channel], b[channel], weight);
        });
}

// The one-channel 8-bit passes are in LinearU8.h.
inline constexpr auto LinearHorizontalU16 = LinearHorizontal<uint16_t, 1>;
inline constexpr auto LinearHorizontalF32 = LinearHorizontal<float, 1>;
inline constexpr auto LinearHorizontalS16 = LinearHorizontal<int16_t, 1>;

inline constexpr auto LinearVerticalU16 = LinearVertical<uint16_t, Packing::Dense>;
inline constexpr auto LinearVerticalF32 = LinearVertical<float, Packing::Dense>;
inline constexpr auto LinearVerticalS16 = LinearVertical<int16_t, Packing::Dense>;

// These also keep the six extra bits for 8-bit samples, so packed and planar images are rounded
// alike.
inline constexpr auto LinearHorizontalU8C3 = LinearHorizontal<uint8_t, 3>;
inline constexpr auto LinearHorizontalU16C3 = LinearHorizontal<uint16_t, 3>;
inline constexpr auto LinearHorizontalF32C3 = LinearHorizontal<float, 3>;
inline constexpr auto LinearHorizontalS16C3 = LinearHorizontal<int16_t, 3>;

inline constexpr auto LinearHorizontalU8C4 = LinearHorizontal<uint8_t, 4>;
inline constexpr auto LinearHorizontalU16C4 = LinearHorizontal<uint16_t, 4>;
inline constexpr auto LinearHorizontalF32C4 = LinearHorizontal<float, 4>;
inline constexpr auto LinearHorizontalS16C4 = LinearHorizontal<int16_t, 4>;

inline constexpr auto LinearVerticalU8C3 = LinearVertical<uint8_t, Packing::ThreeInFour>;
inline constexpr auto LinearVerticalU16C3 = LinearVertical<uint16_t, Packing::ThreeInFour>;
inline constexpr auto LinearVerticalF32C3 = LinearVertical<float, Packing::ThreeInFour>;
inline constexpr auto LinearVerticalS16C3 = LinearVertical<int16_t, Packing::ThreeInFour>;

// The 8-bit passes are ordinary functions with the signatures of the templates, which lets them
// take the same places.
inline constexpr auto RowLinearC1U8 = PlaneKernel<LinearHorizontalU8, LinearVerticalU8>;
inline constexpr auto RowLinearC1U16 = PlaneKernel<LinearHorizontalU16, LinearVerticalU16>;
inline constexpr auto RowLinearC1F32 = PlaneKernel<LinearHorizontalF32, LinearVerticalF32>;
inline constexpr auto RowLinearC1S16 = PlaneKernel<LinearHorizontalS16, LinearVerticalS16>;

// Passes for three and four channels have the same signature, so swapped arguments would still
// compile. With four channels the 8-bit kernel uses the vectorized vertical pass, but its
// horizontal pass is the template.
inline constexpr auto RowLinearPackedU8 =
    PackedKernel<LinearHorizontalU8C4, LinearHorizontalU8C3, LinearVerticalU8, LinearVerticalU8C3>;
inline constexpr auto RowLinearPackedU16 =
    PackedKernel<LinearHorizontalU16C4, LinearHorizontalU16C3, LinearVerticalU16, LinearVerticalU16C3>;
inline constexpr auto RowLinearPackedF32 =
    PackedKernel<LinearHorizontalF32C4, LinearHorizontalF32C3, LinearVerticalF32, LinearVerticalF32C3>;
inline constexpr auto RowLinearPackedS16 =
    PackedKernel<LinearHorizontalS16C4, LinearHorizontalS16C3, LinearVerticalS16, LinearVerticalS16C3>;

inline constexpr auto LinearEdgesC1U8 = LinearEdges<uint8_t, Layout::Plane>;
inline constexpr auto LinearEdgesC1U16 = LinearEdges<uint16_t, Layout::Plane>;
inline constexpr auto LinearEdgesC1F32 = LinearEdges<float, Layout::Plane>;
inline constexpr auto LinearEdgesC1S16 = LinearEdges<int16_t, Layout::Plane>;

inline constexpr auto LinearEdgesPackedU8 = LinearEdges<uint8_t, Layout::Packed>;
inline constexpr auto LinearEdgesPackedU16 = LinearEdges<uint16_t, Layout::Packed>;
inline constexpr auto LinearEdgesPackedF32 = LinearEdges<float, Layout::Packed>;
inline constexpr auto LinearEdgesPackedS16 = LinearEdges<int16_t, Layout::Packed>;

}  // namespace rescale
