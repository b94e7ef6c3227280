// Chroma interpolation a row at a time.

#include "Decoder/dsp/KernelForms.h"
#include "Decoder/dsp/Vectors.h"

namespace decoder {
namespace {

// A row of Cb and a row of Cr lie side by side in one vector.
template <int Width, Store kStore>
struct ChromaMC {
    template <bool HasX, bool HasY>
    [[gnu::flatten]] static void Predict(uint8_t* dstCb, uint8_t* dstCr, ptrdiff_t dstStride, const uint8_t* srcCb,
                                         const uint8_t* srcCr, ptrdiff_t srcStride, int height, int xFrac, int yFrac) {
        const auto load = [=](ptrdiff_t at) { return Bytes::LoadPair<Width>(srcCb + at, srcCr + at); };
        const auto blend = [](Words from, Words to, int frac) {
            return (from << 3) + (to - from) * Words::Splat(frac);
        };
        const auto row = [=](int y) {
            const Words left = Words::Widen(load(y * srcStride));
            return HasX ? blend(left, Words::Widen(load(y * srcStride + 1)), xFrac) : left;
        };
        constexpr int kShift = HasX && HasY ? 6 : 3;

        Words above = row(0);
#pragma GCC unroll 2
        for (int y = 0; y < height; ++y) {
            const Words below = row(HasY ? y + 1 : y);
            const Words sum = HasY ? blend(above, below, yFrac) : below;
            const Bytes samples =
                HasX || HasY ? Clip1((sum + Words::Splat(1 << (kShift - 1))) >> kShift) : load(y * srcStride);
            PutPair<kStore, Width>(samples, dstCb + y * dstStride, dstCr + y * dstStride);
            above = below;
        }
    }
};

// As words, both planes of a wide block do not fit a vector, so unless it is only copied it is two narrow ones.
template <Store kStore>
struct WideChromaMC {
    template <bool HasX, bool HasY>
    static void Predict(uint8_t* dstCb, uint8_t* dstCr, ptrdiff_t dstStride, const uint8_t* srcCb, const uint8_t* srcCr,
                        ptrdiff_t srcStride, int height, int xFrac, int yFrac) {
        constexpr int kWidth = HasX || HasY ? 4 : 8;
        for (int x = 0; x < 8; x += kWidth)
            ChromaMC<kWidth, kStore>::template Predict<HasX, HasY>(dstCb + x, dstCr + x, dstStride, srcCb + x,
                                                                   srcCr + x, srcStride, height, xFrac, yFrac);
    }
};

template <Store kStore>
ChromaKernels Kernels() {
    return {AllChromaCases<ChromaMC<2, kStore>>(), AllChromaCases<ChromaMC<4, kStore>>(),
            AllChromaCases<WideChromaMC<kStore>>()};
}

}  // namespace

void UseChromaSse2(PredictionKernels& kernels) {
    kernels.ChromaMC = Kernels<Store::Plain>();
    kernels.AveragingChromaMC = Kernels<Store::Averaged>();
}

}  // namespace decoder
