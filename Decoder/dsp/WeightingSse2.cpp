/*
 * Weights predicted samples in place, from one block or from a pair of blocks whose result
 * replaces the first. CombineRows walks the rows and leaves the arithmetic to a lambda; widths up
 * to 8 need one vector of words, width 16 a second. UseWeightingSse2 hands out the kernels by
 * width.
 */
#include "Decoder/dsp/KernelForms.h"
#include "Decoder/dsp/Vectors.h"

namespace decoder {
namespace {

// Replaces each row of `block` by what `combine` makes of it and of the same row of `second`.
template <int Width, typename Combine>
void CombineRows(uint8_t* block, ptrdiff_t stride, const uint8_t* second, ptrdiff_t secondStride, int height,
                 Combine combine) {
#pragma GCC unroll 4
    for (int y = 0; y < height; ++y, block += stride, second += secondStride)
        combine(Bytes::Load<Width>(block), Bytes::Load<Width>(second)).template Store<Width>(block);
}

// A sample times a weight, with the rounding term, just fits 16 bits.
template <int Width>
void WeightedUniPred(uint8_t* block, ptrdiff_t stride, int height, int logWD, int weight, int offset) {
    const auto weigh = [=](Words samples) {
        // The rounding term is 0 when `logWD` is 0. With sample 100, weight 40 and `logWD` 5 this
        // is (4000 + 16) >> 5 = 125.
        const Words scaled = (samples * Words::Splat(weight) + Words::Splat((1 << logWD) >> 1)) >> logWD;
        return SaturatingSum(scaled, Words::Splat(offset));
    };
    // The block stands in for the second input too, and the lambda ignores that row.
    CombineRows<Width>(block, stride, block, stride, height, [=](Bytes row, Bytes) {
        return Width <= 8 ? Clip1(weigh(Words::Widen(row)))
                          : Clip1(weigh(Words::Widen(row)), weigh(Words::WidenHigh(row)));
    });
}

template <int Width>
void WeightedBiPred(uint8_t* block, ptrdiff_t stride, const uint8_t* second, ptrdiff_t secondStride, int height,
                    BiWeights weights) {
    // The weights alternate as the interleaved samples do, so each multiply-add yields a * w0 + b
    // * w1 in 32 bits.
    const __m128i factors = _mm_unpacklo_epi16(Words::Splat(weights.w0).v, Words::Splat(weights.w1).v);
    // Carries the offset through the shift: for `logWD` 5 and offset 3 it is 7 * 32 = 224, the
    // rounding 32 plus 3 * 64, and >> 6 turns the latter back into 3.
    const Ints roundingAndOffset = Ints::Splat((2 * weights.offset + 1) * (1 << weights.logWD));
    const auto weighFour = [=](Words pairs) {
        return (Ints{_mm_madd_epi16(pairs.v, factors)} + roundingAndOffset) >> (weights.logWD + 1);
    };
    const auto weighEight = [=](Bytes pairs) {
        return Saturate16(weighFour(Words::Widen(pairs)), weighFour(Words::WidenHigh(pairs)));
    };
    CombineRows<Width>(block, stride, second, secondStride, height, [=](Bytes a, Bytes b) {
        const Words left = weighEight(Bytes::Interleave<1>(a, b));
        return Width <= 8 ? Clip1(left) : Clip1(left, weighEight(Bytes::InterleaveHigh<1>(a, b)));
    });
}

}  // namespace

void UseWeightingSse2(PredictionKernels& kernels) {
    // Entry k serves width 2 << k.
    kernels.WeightedUniPred = {WeightedUniPred<2>, WeightedUniPred<4>, WeightedUniPred<8>, WeightedUniPred<16>};
    kernels.WeightedBiPred = {WeightedBiPred<2>, WeightedBiPred<4>, WeightedBiPred<8>, WeightedBiPred<16>};
}

}  // namespace decoder
