// The arithmetic of the forward transforms: samples row by row in, coefficients in natural order out.
#pragma once

#include "conversion/dct/Block.h"

namespace conversion::dct {

// How a pass puts a wider value into 16 bits. The plain classes keep its low bits; the vector classes saturate, as
// their packing instructions do. The two agree on every sample in range, and on some way beyond it.
enum class Narrowing { Wrap, Saturate };

// 8-bit samples by Lee's factorisation. Differs from KernelB by one in about a coefficient in fifty.
template <Narrowing kNarrowing>
Block KernelA(const Block& samples);

// 8-bit and 10-bit samples by rotations.
template <Narrowing kNarrowing>
Block KernelB(const Block& samples);
template <Narrowing kNarrowing>
Block Kernel10Bit(const Block& samples);

}  // namespace conversion::dct
