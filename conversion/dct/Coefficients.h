// The steps by which an inverse class turns a stored block into what its kernel takes.
#pragma once

#include "conversion/dct/Block.h"

namespace conversion::dct {

template <typename Result, typename Function>
Result Mapped(const Block& block, Function function) {
    Result result;
    std::transform(block.begin(), block.end(), result.begin(), function);
    return result;
}

inline WideBlock Scaled(const Block& block, int fractionBits) {
    return Mapped<WideBlock>(block, [=](int16_t x) { return x << fractionBits; });
}

inline Block ScaledInWords(const Block& block, int fractionBits) {
    return Mapped<Block>(block, [=](int16_t x) { return Wrap16(x << fractionBits); });
}

// To the range of the coefficients of 8-bit samples.
inline Block Clamped(const Block& block) {
    return Mapped<Block>(block, [](int16_t x) { return std::clamp<int16_t>(x, -1024, 1023); });
}

inline Block InTransformOrder(const Block& block, bool isNatural) {
    return isNatural ? Reordered(block, kNaturalToTransformOrder) : block;
}

// The plain classes: block and matrix in natural order, products wrapped, the result in TransformOrder.
inline Block DequantisedWrapping(Block block, const uint16_t* matrix) {
    const Block factors = LoadBlock(matrix);
    for (int i = 0; i < kBlockSize; ++i) block[i] = Wrap16(block[i] * factors[i]);
    return Reordered(block, kNaturalToTransformOrder);
}

// The vector classes: the matrix is signed and in the order of the block, whichever that is.
inline Block DequantisedSaturating(Block block, const uint16_t* matrix, int shift = 0) {
    const Block factors = LoadBlock(matrix);
    for (int i = 0; i < kBlockSize; ++i) block[i] = Saturate16(block[i] * factors[i] >> shift);
    return block;
}

}  // namespace conversion::dct
