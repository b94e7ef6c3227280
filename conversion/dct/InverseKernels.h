// The arithmetic of the inverse transforms. Every kernel takes its coefficients in TransformOrder, scaled up by the
// fraction bits named here.
#pragma once

#include "conversion/dct/Block.h"

namespace conversion::dct {

// What the level shift adds.
inline constexpr int kLevel8 = 128;
inline constexpr int kLevel10 = 512;

inline constexpr int kFullFractionBits = 4;

// Full resolution. The samples come out row by row without level shift or rounding, with six
// fraction bits from the 8-bit kernels and five from the 10-bit ones.
//
// The 8-bit kernels work in 16 bits, which the coefficients of a picture never overflow. The 10-bit kernels agree with
// each other on such coefficients; on larger ones the plain kernel wraps and the vector kernel saturates.
WideBlock InverseFull8(const WideBlock& coefficients);
WideBlock InverseFull8Sse2(const Block& coefficients);
WideBlock InverseFull10(const WideBlock& coefficients);
WideBlock InverseFull10Sse2(const WideBlock& coefficients);

inline constexpr int kHalfSide = kSide / 2;
using HalfBlock = std::array<int32_t, kSide * kHalfSide>;

inline constexpr int kHalfFractionBits8 = 4;
inline constexpr int kHalfFractionBits10 = 3;

enum class Signal { Samples, Residuals };

// Half the columns of all eight lines. The values come out whole but not clamped, and as Signal::Samples with their
// level shift.
//
// Chroma keeps columns 0, 2, 4 and 6. Luma is the 4-point transform of horizontal frequencies 0 to 3, whose samples lie
// between those of a pair of columns.
HalfBlock InverseHalf8(const WideBlock& coefficients, bool luma, Signal signal);
HalfBlock InverseHalf8Sse2(const WideBlock& coefficients, bool luma);
HalfBlock InverseHalf10(const WideBlock& coefficients, bool luma, Signal signal);
HalfBlock InverseHalf10Sse2(const WideBlock& coefficients, bool luma, Signal signal);

}  // namespace conversion::dct
