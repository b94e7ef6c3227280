// Chroma interpolation by multiply-adds on pairs of neighbouring samples: one for each of the two source rows.

#include <array>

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
    static void PutTwo(Sums upper, Sums lower, uint8_t* cb, uint8_t* cr, ptrdiff_t stride) {
        Put<kStore>(upper, cb, cr);
        Put<kStore>(lower, cb + stride, cr + stride);
    }

private:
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

    // Two rows of both planes are clipped in one instruction: Cb in the low half, Cr in the high half, each the upper
    // row first.
    template <Store kStore>
    static void PutTwo(Sums upper, Sums lower, uint8_t* cb, uint8_t* cr, ptrdiff_t stride) {
        const auto round = [](Sums sums) {
            return _mm256_mulhrs_epi16(sums.v, WideWords::Splat(kRoundedSixtyFourth).v);
        };
        __m256i rows = _mm256_packus_epi16(round(upper), round(lower));
        if constexpr (kStore == Store::Averaged)
            rows =
                _mm256_avg_epu8(rows, Join(Bytes::LoadPair<8>(cb, cb + stride), Bytes::LoadPair<8>(cr, cr + stride)));
        Bytes{_mm256_castsi256_si128(rows)}.StorePair<8>(cb, cb + stride);
        Bytes{_mm256_extracti128_si256(rows, 1)}.StorePair<8>(cr, cr + stride);
    }

private:
    static __m256i Halves(const uint8_t* low, const uint8_t* high) {
        return _mm256_blend_epi32(_mm256_castsi128_si256(Bytes::Load<8>(low).v),
                                  _mm256_broadcastq_epi64(Bytes::Load<8>(high).v), 0xF0);
    }
};

// The weights of a pair of samples in the upper and in the lower source row, by yFrac and xFrac: the left sample's in
// the low byte, the right one's in the high byte.
struct RowWeights {
    int16_t upper;
    int16_t lower;
};
constexpr auto kRowWeights = [] {
    std::array<std::array<RowWeights, 8>, 8> weights{};
    for (int yFrac = 0; yFrac < 8; ++yFrac)
        for (int xFrac = 0; xFrac < 8; ++xFrac) {
            const int across = xFrac << 8 | (8 - xFrac);
            weights[yFrac][xFrac] = {static_cast<int16_t>(across * (8 - yFrac)), static_cast<int16_t>(across * yFrac)};
        }
    return weights;
}();

template <int Width, Store kStore>
struct PairwiseChromaMC {
    template <bool HasX, bool HasY>
    [[gnu::flatten]] static void Predict(uint8_t* dstCb, uint8_t* dstCr, ptrdiff_t dstStride, const uint8_t* srcCb,
                                         const uint8_t* srcCr, ptrdiff_t srcStride, int height, int xFrac, int yFrac) {
        using Pairs = SamplePairs<Width>;
        const RowWeights weights = kRowWeights[yFrac][xFrac];
        const auto upperWeights = Pairs::Sums::Splat(weights.upper);
        const auto lowerWeights = Pairs::Sums::Splat(weights.lower);
        const auto row = [=](int y) { return Pairs(srcCb + y * srcStride, srcCr + y * srcStride, HasX ? 1 : 0); };

        Pairs above = row(0);
        const auto sumsOfRow = [&](int y) {
            const Pairs below = row(HasY ? y + 1 : y);
            const auto sums = HasY ? above.Weigh(upperWeights) + below.Weigh(lowerWeights) : below.Weigh(upperWeights);
            above = below;
            return sums;
        };
        for (int y = 0; y < height; y += 2) {
            const auto upper = sumsOfRow(y);
            const auto lower = sumsOfRow(y + 1);
            Pairs::template PutTwo<kStore>(upper, lower, dstCb + y * dstStride, dstCr + y * dstStride, dstStride);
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
