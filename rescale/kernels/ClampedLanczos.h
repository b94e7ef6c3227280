// Lanczos row kernels that clamp their own taps, so that one call covers every position whose index lies inside the
// image. Within the left and top margins of the arguments they read real samples. The engine selects none of them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "rescale/CopyElements.h"
#include "rescale/kernels/Lanczos.h"

namespace rescale {

// A position whose taps leave the columns `first` to `last`, all counted from its index. The taps that land on one
// edge sample share a product, which is added last.
template <class Sample>
float FilterAtEdge(Neighbours<Sample> s, const TapWeights<6>& weights, int first, int last) {
    const auto column = [&](int tap) { return std::clamp(tap - TapsBefore(6), first, last); };
    const bool leftEdge = first > -TapsBefore(6);
    const bool rightEdge = last < 5 - TapsBefore(6);
    if (leftEdge && rightEdge) return SumOfProducts(weights, [&](int tap) { return s[column(tap)]; });

    const int edge = leftEdge ? first : last;
    float edgeWeight = 0;
    float others = 0;
    for (int tap = 0; tap < 6; ++tap) {
        if (column(tap) == edge) {
            edgeWeight += weights[tap];
        } else {
            others += s[column(tap)] * weights[tap];
        }
    }
    return edgeWeight * s[edge] + others;
}

template <class Sample, int kChannels>
void LanczosHorizontalClamp(const Sample* srcRow, const RowKernelArgs& args, float* out) {
    const int firstColumn = -std::min(args.leftMargin, TapsBefore(6));
    const int lastColumn = args.plane.srcSize.width - 1;
    FilterColumns<kChannels, TapWeights<6>>(srcRow, args, out, [&](Neighbours<Sample> s, const TapWeights<6>& weights) {
        const int firstTap = s.index - TapsBefore(6);
        if (firstTap < firstColumn || firstTap + 5 > lastColumn)
            return FilterAtEdge(s, weights, firstColumn - s.index, lastColumn - s.index);
        return SumOfProducts(weights, [&](int tap) { return s[tap - TapsBefore(6)]; });
    });
}

// A row beyond the readable ones repeats its neighbour in the window, which is filtered already.
struct ClampRows {
    template <class Sample>
    static void Fill(const RowKernelArgs& args, HorizontalPass<Sample, float> horizontal, int row,
                     const FilteredRows<float, 6>& rows, int tap) {
        const int firstRow = args.rows.indices[0] - std::min(args.topMargin, TapsBefore(6));
        const int lastRow = args.plane.srcSize.height - 1;
        if (tap > 0 && (row <= firstRow || row > lastRow)) {
            CopyFloats(rows[tap - 1], rows[tap], args.columns.count * args.plane.channels);
        } else {
            horizontal(args.plane.SrcRow<Sample>(std::min(std::max(row, firstRow), lastRow)), args, rows[tap]);
        }
    }
};

inline constexpr auto LanczosHorizontalClampU8C1 = LanczosHorizontalClamp<uint8_t, 1>;
inline constexpr auto LanczosHorizontalClampU16C1 = LanczosHorizontalClamp<uint16_t, 1>;
inline constexpr auto LanczosHorizontalClampF32C1 = LanczosHorizontalClamp<float, 1>;

inline constexpr auto LanczosHorizontalClampU8C3 = LanczosHorizontalClamp<uint8_t, 3>;
inline constexpr auto LanczosHorizontalClampU16C3 = LanczosHorizontalClamp<uint16_t, 3>;
inline constexpr auto LanczosHorizontalClampF32C3 = LanczosHorizontalClamp<float, 3>;

inline constexpr auto LanczosHorizontalClampU8C4 = LanczosHorizontalClamp<uint8_t, 4>;
inline constexpr auto LanczosHorizontalClampU16C4 = LanczosHorizontalClamp<uint16_t, 4>;
inline constexpr auto LanczosHorizontalClampF32C4 = LanczosHorizontalClamp<float, 4>;

inline constexpr auto RowUnindexedCU8 = PackedKernel<LanczosHorizontalClampU8C4, LanczosHorizontalClampU8C3,
                                                     LanczosColumnU8C1, LanczosColumnU8C3, ClampRows>;
inline constexpr auto RowUnindexedCU16 = PackedKernel<LanczosHorizontalClampU16C4, LanczosHorizontalClampU16C3,
                                                      LanczosColumnU16C1, LanczosColumnU16C3, ClampRows>;
inline constexpr auto RowUnindexedCF32 = PackedKernel<LanczosHorizontalClampF32C4, LanczosHorizontalClampF32C3,
                                                      LanczosColumnF32C1, LanczosColumnF32C3, ClampRows>;

inline constexpr auto RowUnindexedDU8 = PlaneKernel<LanczosHorizontalClampU8C1, LanczosColumnU8C1, ClampRows>;
inline constexpr auto RowUnindexedDU16 = PlaneKernel<LanczosHorizontalClampU16C1, LanczosColumnU16C1, ClampRows>;
inline constexpr auto RowUnindexedDF32 = PlaneKernel<LanczosHorizontalClampF32C1, LanczosColumnF32C1, ClampRows>;

}  // namespace rescale
