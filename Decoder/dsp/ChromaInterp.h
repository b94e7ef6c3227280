// Chroma interpolation a row at a time, for any instruction set.
#pragma once

#include "Decoder/dsp/Vectors.h"

namespace decoder {
namespace {

// A row of Cb and a row of Cr lie side by side in one vector of `Sums`.
template <typename Sums, int Width>
struct ChromaMC {
    template <bool HasX, bool HasY>
    [[gnu::flatten]] static void Predict(uint8_t* dstCb, uint8_t* dstCr, ptrdiff_t dstStride, const uint8_t* srcCb,
                                         const uint8_t* srcCr, ptrdiff_t srcStride, int height, int xFrac, int yFrac) {
        const auto load = [=](ptrdiff_t at) { return Bytes::LoadPair<Width>(srcCb + at, srcCr + at); };
        const auto blend = [](Sums from, Sums to, int frac) { return (from << 3) + (to - from) * Sums::Splat(frac); };
        const auto row = [=](int y) {
            const Sums left = Sums::Widen(load(y * srcStride));
            return HasX ? blend(left, Sums::Widen(load(y * srcStride + 1)), xFrac) : left;
        };
        constexpr int kShift = HasX && HasY ? 6 : 3;

        Sums above = row(0);
#pragma GCC unroll 2
        for (int y = 0; y < height; ++y) {
            const Sums below = row(HasY ? y + 1 : y);
            const Sums sum = HasY ? blend(above, below, yFrac) : below;
            const Bytes samples =
                HasX || HasY ? Clip1((sum + Sums::Splat(1 << (kShift - 1))) >> kShift) : load(y * srcStride);
            samples.StorePair<Width>(dstCb + y * dstStride, dstCr + y * dstStride);
            above = below;
        }
    }
};

}  // namespace
}  // namespace decoder
