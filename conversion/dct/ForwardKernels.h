// The arithmetic of the forward transforms: samples row by row in, coefficients in natural order out.
#pragma once

#include "conversion/dct/Block.h"

namespace conversion::dct {

// 8-bit samples by Lee's factorisation. Differs from KernelB by one in about a coefficient in fifty.
Block KernelA(const Block& samples);

// 8-bit and 10-bit samples by rotations.
Block KernelB(const Block& samples);
Block Kernel10Bit(const Block& samples);

}  // namespace conversion::dct
