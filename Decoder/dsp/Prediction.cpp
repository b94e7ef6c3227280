// Inter prediction, sample by sample as H.264 8.4.2.2 and 8.4.2.3 define it.

#include "Decoder/dsp/Clip.h"
#include "Decoder/dsp/KernelForms.h"

namespace decoder {
namespace {

// Rounds halves up: 3 and 4 give 4.
int Mean(int a, int b) { return (a + b + 1) >> 1; }

// The result is narrowed without clipping, so `sampleAt` must return 0 to 255. It runs before its
// own sample is written, which lets the weighted kernels below read from the block they overwrite.
template <Store kStore = Store::Plain, typename SampleAt>
void FillBlock(uint8_t* dst, ptrdiff_t stride, int width, int height, SampleAt sampleAt) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t& sample = dst[y * stride + x];
            sample = static_cast<uint8_t>(kStore == Store::Averaged ? Mean(sample, sampleAt(x, y)) : sampleAt(x, y));
        }
}

// The taps add up to 32, so each pass scales by 32. A flat area of 100 sums to 3200, and (3200 +
// 16) >> 5 gives 100 again.
template <typename Tap>
int SixTapSum(Tap tap) {
    return tap(-2) - 5 * tap(-1) + 20 * tap(0) + 20 * tap(1) - 5 * tap(2) + tap(3);
}

int SixTapSum(const uint8_t* src, ptrdiff_t step) {
    return SixTapSum([=](int i) { return src[i * step]; });
}

// The sample at (x, y) half samples from `src`; each is 0 to 2.
int HalfGridSample(const uint8_t* src, ptrdiff_t stride, int x, int y) {
    // A coordinate of 2 is the next full sample, so it moves `src` on by one column or row and
    // needs no filter on that axis.
    src += y / 2 * stride + x / 2;
    // Must come before the single-axis cases, which would also match. The inner vertical sums stay
    // unrounded and unclipped, and the one shift by 10 removes both factors of 32; rounding in
    // between would change the result.
    if (x == 1 && y == 1) return Clip1((SixTapSum([=](int i) { return SixTapSum(src + i, stride); }) + 512) >> 10);
    if (x == 1) return Clip1((SixTapSum(src, 1) + 16) >> 5);
    if (y == 1) return Clip1((SixTapSum(src, stride) + 16) >> 5);
    return *src;
}

// A quarter sample is the mean of its two nearest samples on the half-sample grid. On a diagonal, those are the
// horizontal and the vertical half sample.
int QuarterSample(const uint8_t* src, ptrdiff_t stride, int xFrac, int yFrac) {
    const auto at = [=](int x, int y) { return HalfGridSample(src, stride, x, y); };
    if (xFrac % 2 == 0 && yFrac % 2 == 0) return at(xFrac / 2, yFrac / 2);
    // With xFrac 3 and yFrac 1 this takes at(1, 0), the horizontal half sample of this row, and
    // at(2, 1), the vertical half sample of the next column.
    if (xFrac % 2 == 1 && yFrac % 2 == 1) return Mean(at(1, yFrac - 1), at(xFrac - 1, 1));
    // One fraction is odd here, and rounding it down and up gives the two neighbours, while the
    // even one gives the same coordinate twice. With xFrac 1 and yFrac 2 they are at(0, 1) and
    // at(1, 1).
    return Mean(at(xFrac / 2, yFrac / 2), at((xFrac + 1) / 2, (yFrac + 1) / 2));
}

// One body serves all widths of a position.
template <int XFrac, int YFrac, Store kStore>
[[gnu::noinline, gnu::flatten]] void InterpolateLuma(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src,
                                                     ptrdiff_t srcStride, int width, int height) {
    FillBlock<kStore>(dst, dstStride, width, height,
                      [=](int x, int y) { return QuarterSample(src + y * srcStride + x, srcStride, XFrac, YFrac); });
}

template <int Width, Store kStore = Store::Plain>
struct PlainLumaInterp {
    template <int XFrac, int YFrac>
    static void Predict(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, int height) {
        InterpolateLuma<XFrac, YFrac, kStore>(dst, dstStride, src, srcStride, Width, height);
    }
};

// Without a fraction the neighbour has no weight, and is not read.
template <Store kStore>
void InterpolateChroma(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, int width,
                       int height, int xFrac, int yFrac) {
    // A step of zero makes both reads hit the same sample, so the weights 8 - xFrac and xFrac
    // still add up to 8 and nothing beyond the block's edge is touched.
    const ptrdiff_t right = xFrac != 0 ? 1 : 0;
    const ptrdiff_t below = yFrac != 0 ? srcStride : 0;
    const auto row = [=](const uint8_t* sample) { return (8 - xFrac) * sample[0] + xFrac * sample[right]; };
    FillBlock<kStore>(dst, dstStride, width, height, [=](int x, int y) {
        const uint8_t* sample = src + y * srcStride + x;
        // The four weights add up to 64, so the result needs no clipping: at most (64 * 255 + 32)
        // >> 6 = 255.
        return ((8 - yFrac) * row(sample) + yFrac * row(sample + below) + 32) >> 6;
    });
}

template <int Width, Store kStore = Store::Plain>
struct PlainChromaMC {
    template <bool HasX, bool HasY>
    static void Predict(uint8_t* dstCb, uint8_t* dstCr, ptrdiff_t dstStride, const uint8_t* srcCb, const uint8_t* srcCr,
                        ptrdiff_t srcStride, int height, int xFrac, int yFrac) {
        // A false flag puts a constant 0 in place of the fraction passed in, which is then
        // ignored.
        InterpolateChroma<kStore>(dstCb, dstStride, srcCb, srcStride, Width, height, HasX ? xFrac : 0,
                                  HasY ? yFrac : 0);
        InterpolateChroma<kStore>(dstCr, dstStride, srcCr, srcStride, Width, height, HasX ? xFrac : 0,
                                  HasY ? yFrac : 0);
    }
};

template <int Width>
void PlainWeightedUniPred(uint8_t* block, ptrdiff_t stride, int height, int logWD, int weight, int offset) {
    // Half of the divisor, or 0 when logWD is 0 and nothing is shifted out; logWD 5 gives 16.
    const int rounding = (1 << logWD) >> 1;
    FillBlock(block, stride, Width, height,
              [=](int x, int y) { return Clip1(((block[y * stride + x] * weight + rounding) >> logWD) + offset); });
}

template <int Width>
void PlainWeightedBiPred(uint8_t* block, ptrdiff_t stride, const uint8_t* second, ptrdiff_t secondStride, int height,
                         BiWeights weights) {
    FillBlock(block, stride, Width, height, [=](int x, int y) {
        // The shift is one more than logWD because two weighted samples are added. With logWD 5,
        // both weights 32 and offset 0, samples 100 and 50 give (4800 + 32) >> 6 = 75. The offset
        // is added after the shift, so it is in whole sample steps.
        const int sum = block[y * stride + x] * weights.w0 + second[y * secondStride + x] * weights.w1;
        return Clip1(((sum + (1 << weights.logWD)) >> (weights.logWD + 1)) + weights.offset);
    });
}

}  // namespace

// The tables are filled by position: luma widths 4, 8, 16, plain before averaged; chroma widths 2,
// 4, 8 in the same way; weighted widths 2 to 16.
PredictionKernels PlainPredictionKernels() {
    return {
        {{AllLumaPositions<PlainLumaInterp<4>>(), AllLumaPositions<PlainLumaInterp<8>>(),
          AllLumaPositions<PlainLumaInterp<16>>()},
         {AllLumaPositions<PlainLumaInterp<4, Store::Averaged>>(),
          AllLumaPositions<PlainLumaInterp<8, Store::Averaged>>(),
          AllLumaPositions<PlainLumaInterp<16, Store::Averaged>>()}},
        {AllChromaCases<PlainChromaMC<2>>(), AllChromaCases<PlainChromaMC<4>>(), AllChromaCases<PlainChromaMC<8>>()},
        {AllChromaCases<PlainChromaMC<2, Store::Averaged>>(), AllChromaCases<PlainChromaMC<4, Store::Averaged>>(),
         AllChromaCases<PlainChromaMC<8, Store::Averaged>>()},
        {PlainWeightedUniPred<2>, PlainWeightedUniPred<4>, PlainWeightedUniPred<8>, PlainWeightedUniPred<16>},
        {PlainWeightedBiPred<2>, PlainWeightedBiPred<4>, PlainWeightedBiPred<8>, PlainWeightedBiPred<16>},
    };
}

}  // namespace decoder
