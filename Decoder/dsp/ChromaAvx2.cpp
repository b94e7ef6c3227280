// Chroma interpolation by multiply-adds on pairs of neighbouring samples: one for each of the two source rows.

#include "Decoder/dsp/KernelForms.h"
#include "Decoder/dsp/WideVectors.h"

namespace decoder {
namespace {

// The weights sum to 64, and a rounding high multiply by this factor is (sum + 32) >> 6.
constexpr int kRoundedSixtyFourth = (1 << 15) / 64;

// Each sample of a row of Cb and of Cr next to its right neighbour, or next to itself where that must not be read.
template <int Width>
struct SamplePairs {
    using Sums = Words;
    __m128i v;

    SamplePairs(const uint8_t* cb, const uint8_t* cr, int right)
        : v(Bytes::Interleave<1>(Bytes::LoadPair<Width>(cb, cr), Bytes::LoadPair<Width>(cb + right, cr + right)).v) {}

    Sums Weigh(Sums weights) const { return {_mm_maddubs_epi16(v, weights.v)}; }

    template <Store kStore>
    static void Put(Sums sums, uint8_t* cb, uint8_t* cr) {
        PutPair<kStore, Width>(Clip1(Words{_mm_mulhrs_epi16(sums.v, Words::Splat(kRoundedSixtyFourth).v)}), cb, cr);
    }
};

template <>
struct SamplePairs<8> {
    using Sums = WideWords;
    __m256i v;

    SamplePairs(const uint8_t* cb, const uint8_t* cr, int right)
        : v(_mm256_unpacklo_epi8(Halves(cb, cr), Halves(cb + right, cr + right))) {}

    Sums Weigh(Sums weights) const { return {_mm256_maddubs_epi16(v, weights.v)}; }

    template <Store kStore>
    static void Put(Sums sums, uint8_t* cb, uint8_t* cr) {
        PutPair<kStore, 8>(Clip1(WideWords{_mm256_mulhrs_epi16(sums.v, WideWords::Splat(kRoundedSixtyFourth).v)}), cb,
                           cr);
    }

private:
    static __m256i Halves(const uint8_t* low, const uint8_t* high) {
        return _mm256_blend_epi32(_mm256_castsi128_si256(Bytes::Load<8>(low).v),
                                  _mm256_broadcastq_epi64(Bytes::Load<8>(high).v), 0xF0);
    }
};

template <int Width, Store kStore>
struct PairwiseChromaMC {
    template <bool HasX, bool HasY>
    [[gnu::flatten]] static void Predict(uint8_t* dstCb, uint8_t* dstCr, ptrdiff_t dstStride, const uint8_t* srcCb,
                                         const uint8_t* srcCr, ptrdiff_t srcStride, int height, int xFrac, int yFrac) {
        using Pairs = SamplePairs<Width>;
        const int across = xFrac << 8 | (8 - xFrac);
        const auto upperWeights = Pairs::Sums::Splat(across * (8 - yFrac));
        const auto lowerWeights = Pairs::Sums::Splat(across * yFrac);
        const auto row = [=](int y) { return Pairs(srcCb + y * srcStride, srcCr + y * srcStride, HasX ? 1 : 0); };

        Pairs above = row(0);
        const auto predictRow = [&](int y) {
            const Pairs below = row(HasY ? y + 1 : y);
            Pairs::template Put<kStore>(
                HasY ? above.Weigh(upperWeights) + below.Weigh(lowerWeights) : below.Weigh(upperWeights),
                dstCb + y * dstStride, dstCr + y * dstStride);
            above = below;
        };
        for (int y = 0; y < height; y += 2) {
            predictRow(y);
            predictRow(y + 1);
        }
    }
};

template <int Width, Store kStore>
void UseWidth(ChromaKernels& kernels) {
    using Family = PairwiseChromaMC<Width, kStore>;
    std::array<ChromaKernel, 4>& cases = kernels[WidthIndex(Width)];
    cases = {cases[ChromaCase(0, 0)], Family::template Predict<true, false>, Family::template Predict<false, true>,
             Family::template Predict<true, true>};
}

template <Store kStore>
void UseAllWidths(ChromaKernels& kernels) {
    UseWidth<2, kStore>(kernels);
    UseWidth<4, kStore>(kernels);
    UseWidth<8, kStore>(kernels);
}

}  // namespace

// A plain copy gains nothing here, and keeps the kernel that it has.
void UseChromaAvx2(PredictionKernels& kernels) {
    UseAllWidths<Store::Plain>(kernels.ChromaMC);
    UseAllWidths<Store::Averaged>(kernels.AveragingChromaMC);
}

}  // namespace decoder
