// Cubic Lagrange interpolation straight from each position's fraction, in Newton's forward-difference form. The
// weights of these kernels are one float per position. The engine selects none of them.
#pragma once

#include <cstdint>

#include "rescale/kernels/Separable.h"

namespace rescale {

// The factors of the first, second and third difference.
struct NewtonFactors {
    // These are the binomial factors of u = 1 + t, the distance from the first of the four taps:
    // u, u(u - 1)/2 and u(u - 1)(u - 2)/6. For t = 0.5 they are 1.5, 0.375 and -0.0625.
    explicit NewtonFactors(float t) : c1(1 + t), c2(t * c1 * 0.5f), c3((t - 1) * c2 / 3) {}

    // The order of declaration matters: members are initialised in it, c2 reads c1 and c3 reads
    // c2. The structured binding in the horizontal pass relies on it too.
    float c1, c2, c3;
};

// The two passes group their operations differently, and each grouping fixes the last bit of its result.
template <class Sample, int kChannels>
void CubicNewtonHorizontal(const Sample* srcRow, const RowKernelArgs& args, float* out) {
    // Taps reach from one pixel before the index to two after it and are read without clamping, so
    // the indices must leave that margin.
    FilterColumns<kChannels, float>(srcRow, args, out, [](Neighbours<Sample> s, float fraction) {
        const auto [c1, c2, c3] = NewtonFactors(fraction);
        const float s0 = s[-1], s1 = s[0], s2 = s[1], s3 = s[2];
        const float d1 = s1 - s0;
        const float d2 = s2 - s1 - d1;
        // Expanded, this is s3 - 3 * s2 + 3 * s1 - s0. Samples 1, 8, 27, 64 give differences 7, 12
        // and 6, and at a fraction of 0.5 the sum is 1 - 0.375 + 4.5 + 10.5 = 15.625, the cube of
        // 2.5.
        const float d3 = s1 - s2 - s2 + s3 - d2;
        return s0 + c3 * d3 + c2 * d2 + c1 * d1;
    });
}

template <class Sample, Packing kPacking>
void CubicNewtonVertical(Sample* dstRow, int count, float fraction, FilteredRows<float, 4> rows) {
    // One fraction holds for the whole destination row, so the factors are worked out once,
    // outside the loop.
    const NewtonFactors factors(fraction);
    StoreRow<kPacking>(dstRow, count, [&](int i) {
        const float s0 = rows[0][i], s1 = rows[1][i], s2 = rows[2][i], s3 = rows[3][i];
        const float d1 = s1 - s0;
        const float d2 = s2 - d1 - s1;
        const float d3 = s3 - d2 - s2 - s2 + s1;
        return StoreSample<Sample>(factors.c3 * d3 + factors.c2 * d2 + factors.c1 * d1 + s0);
    });
}

inline constexpr auto CubicNewtonHorizontalU8C1 = CubicNewtonHorizontal<uint8_t, 1>;
inline constexpr auto CubicNewtonHorizontalU16C1 = CubicNewtonHorizontal<uint16_t, 1>;
inline constexpr auto CubicNewtonHorizontalF32C1 = CubicNewtonHorizontal<float, 1>;

inline constexpr auto CubicNewtonHorizontalU8C3 = CubicNewtonHorizontal<uint8_t, 3>;
inline constexpr auto CubicNewtonHorizontalU16C3 = CubicNewtonHorizontal<uint16_t, 3>;
inline constexpr auto CubicNewtonHorizontalF32C3 = CubicNewtonHorizontal<float, 3>;

inline constexpr auto CubicNewtonHorizontalU8C4 = CubicNewtonHorizontal<uint8_t, 4>;
inline constexpr auto CubicNewtonHorizontalU16C4 = CubicNewtonHorizontal<uint16_t, 4>;
inline constexpr auto CubicNewtonHorizontalF32C4 = CubicNewtonHorizontal<float, 4>;

inline constexpr auto CubicNewtonVerticalU8 = CubicNewtonVertical<uint8_t, Packing::Dense>;
inline constexpr auto CubicNewtonVerticalU16 = CubicNewtonVertical<uint16_t, Packing::Dense>;
inline constexpr auto CubicNewtonVerticalF32 = CubicNewtonVertical<float, Packing::Dense>;

// For three channels stored four samples apart: value 3 of a row, the first of the second pixel,
// goes to sample 4, and sample 3 is left untouched.
inline constexpr auto CubicNewtonVerticalU8C3 = CubicNewtonVertical<uint8_t, Packing::ThreeInFour>;
inline constexpr auto CubicNewtonVerticalU16C3 = CubicNewtonVertical<uint16_t, Packing::ThreeInFour>;
inline constexpr auto CubicNewtonVerticalF32C3 = CubicNewtonVertical<float, Packing::ThreeInFour>;

// PackedKernel picks the horizontal pass by channel count and the vertical one by whether the
// pixel step equals that count. Three-channel data without gaps therefore uses the dense vertical
// pass, as four-channel data does.
inline constexpr auto RowUnindexedAU8 =
    PackedKernel<CubicNewtonHorizontalU8C4, CubicNewtonHorizontalU8C3, CubicNewtonVerticalU8, CubicNewtonVerticalU8C3>;
inline constexpr auto RowUnindexedAU16 = PackedKernel<CubicNewtonHorizontalU16C4, CubicNewtonHorizontalU16C3,
                                                      CubicNewtonVerticalU16, CubicNewtonVerticalU16C3>;
inline constexpr auto RowUnindexedAF32 = PackedKernel<CubicNewtonHorizontalF32C4, CubicNewtonHorizontalF32C3,
                                                      CubicNewtonVerticalF32, CubicNewtonVerticalF32C3>;

// No row source is named, so ReadEveryRow applies and the tap rows must all exist in the image.
inline constexpr auto RowUnindexedBU8 = PlaneKernel<CubicNewtonHorizontalU8C1, CubicNewtonVerticalU8>;
inline constexpr auto RowUnindexedBU16 = PlaneKernel<CubicNewtonHorizontalU16C1, CubicNewtonVerticalU16>;
inline constexpr auto RowUnindexedBF32 = PlaneKernel<CubicNewtonHorizontalF32C1, CubicNewtonVerticalF32>;

}  // namespace rescale
