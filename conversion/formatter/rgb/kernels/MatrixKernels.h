// The two wide formulas. The instruction sets multiply and saturate signed words only, so both kernels work on levels
// less the middle level.
#pragma once

#include "conversion/formatter/rgb/FromRgb.h"
#include "conversion/formatter/rgb/ToRgb.h"
#include "conversion/formatter/rgb/kernels/Vectors.h"

namespace conversion {
namespace {

// From unsigned levels to signed ones, or back.
inline Levels FlipSign(Levels levels) { return levels ^ Repeat(kMiddleLevel); }

// YCbCr to RGB.

// A pixel pair to a long.
struct Pairs {
    Longs evenLuma, oddLuma;
    Levels own, next;
};

// Red, green or blue. The luma is a whole number of levels, so it can be added after the chroma term is rounded.
class Channel {
public:
    // `sign` is -1 for the channel that subtracts its term.
    Channel(const WideFormula& formula, int sign, int fromCb, int fromCr)
        : weights_(WeightPair(sign * fromCb, sign * fromCr)),
          shift_(formula.matrixBits),
          // A neutral chroma other than the middle level moves every term by the same amount.
          evenBias_((1 << (shift_ - 1)) - sign * (fromCb + fromCr) * (formula.neutralChroma - kMiddleLevel)),
          // Negating a mean that rounds down gives one that rounds up, and the other way round.
          oddBias_(evenBias_ + (sign > 0 ? formula.meanBias : 1 - formula.meanBias)) {}

    Levels Convert(const Pairs& pairs) const {
        const Longs own = MultiplyAdd(pairs.own, weights_) + evenBias_;
        const Longs next = MultiplyAdd(pairs.next, weights_) + oddBias_;
        const Longs even = pairs.evenLuma + (own >> shift_);
        const Longs odd = pairs.oddLuma + ((own + next) >> (shift_ + 1));
        return FlipSign(PackSigned(ZipLowLongs(even, odd), ZipHighLongs(even, odd)));
    }

private:
    Levels weights_;
    int shift_, evenBias_, oddBias_;
};

inline int VectorsToRgb(const WideFormula& formula, const InverseMatrix& matrix, const YCbCrRun& samples, int pixels,
                        RgbRun& levels) {
    const Channel red(formula, 1, 0, matrix.redFromCr);
    const Channel green(formula, -1, matrix.greenFromCb, matrix.greenFromCr);
    const Channel blue(formula, 1, matrix.blueFromCb, 0);
    const Levels lumaGain = Repeat(formula.lumaGain), chromaGain = Repeat(formula.chromaGain);

    const int end = pixels - pixels % kVectorWords;
    for (int x = 0; x < end; x += kVectorWords) {
        const Levels luma = FlipSign(Load(&samples.luma[x]) * lumaGain);
        const Pairs pairs{MultiplyAdd(luma, WeightPair(1, 0)), Longs(luma) >> 16,
                          FlipSign(Load(&samples.own[x / 2]) * chromaGain),
                          FlipSign(Load(&samples.next[x / 2]) * chromaGain)};
        Store(&levels.red[x], red.Convert(pairs));
        Store(&levels.green[x], green.Convert(pairs));
        Store(&levels.blue[x], blue.Convert(pairs));
    }
    return end;
}

// RGB to YCbCr, a group to a lane.

// A pixel to a long. Blue shares its long with a 1, which brings in the rounding.
struct Quad {
    Levels redGreen, blueOne;
};

struct HalfGroup {
    Quad low, high;

    template <int kParity>
    Quad EveryOtherPixel() const {
        return {EveryOtherLong<kParity>(low.redGreen, high.redGreen),
                EveryOtherLong<kParity>(low.blueOne, high.blueOne)};
    }
};

inline HalfGroup LoadHalfGroup(const RgbRun& levels, int x, bool quantizes) {
    const auto load = [&](const uint16_t* channel) {
        const Levels level = LoadLanes(channel + x, kGroupPixels);
        return FlipSign(quantizes ? (level - (level >> 8) + 32) & k10_6Bits : level);
    };
    const Levels red = load(levels.red), green = load(levels.green), blue = load(levels.blue);
    return {{ZipLowWords(red, green), ZipLowWords(blue, Repeat(1))},
            {ZipHighWords(red, green), ZipHighWords(blue, Repeat(1))}};
}

// Its results are signed levels as well: the luma because its weights sum to 1, the chroma because it is centred on 0.
class MatrixRow {
public:
    explicit MatrixRow(const ForwardMatrix::Row& row)
        : redGreen_(WeightPair(row.red, row.green)), blueOne_(WeightPair(row.blue, kMatrixHalf)) {}

    Longs Apply(const Quad& quad) const {
        return (MultiplyAdd(quad.redGreen, redGreen_) + MultiplyAdd(quad.blueOne, blueOne_)) >> kMatrixBits;
    }

private:
    Levels redGreen_, blueOne_;
};

// From signed levels to samples. The middle level comes back along with the rounding.
template <bool kShrinks>
Levels Reduce(const WideInputFormula& formula, Longs low, Longs high) {
    const auto round = [&](Longs value) {
        const int dropped = kLevelBits - formula.depth;
        if (!kShrinks) return (value + (kMiddleLevel + (1 << (dropped - 1)))) >> dropped;
        const int middle = kMiddleLevel << (formula.depth - 8);
        const Longs scaled = value << (formula.depth - 8);
        return (scaled - (scaled >> 8) + (middle - (middle >> 8) + 128)) >> 8;
    };
    return PackSigned(round(low), round(high)) << formula.padBits;
}

template <bool kShrinks>
void ConvertGroups(WideInputFormula formula, const ForwardMatrix& matrix, const RgbRun& levels, int end,
                   PlanarRow<int16_t> samples) {
    const MatrixRow luma(matrix.luma), cb(matrix.cb), cr(matrix.cr);
    const auto reduce = [&](Longs low, Longs high) { return Reduce<kShrinks>(formula, low, high); };
    for (int x = 0; x < end; x += kLanes * kGroupPixels) {
        const HalfGroup left = LoadHalfGroup(levels, x, formula.quantizesLevels);
        StoreLanes(samples.y + x, kGroupPixels, reduce(luma.Apply(left.low), luma.Apply(left.high)));
        const HalfGroup right = LoadHalfGroup(levels, x + kLaneWords, formula.quantizesLevels);
        StoreLanes(samples.y + x + kLaneWords, kGroupPixels, reduce(luma.Apply(right.low), luma.Apply(right.high)));

        const auto chroma = [&](const MatrixRow& row) {
            const Longs leftEven = row.Apply(left.EveryOtherPixel<0>());
            const Longs rightEven = row.Apply(right.EveryOtherPixel<0>());
            if (!formula.tentFilter) return reduce(leftEven, rightEven);
            const Longs leftOdd = row.Apply(left.EveryOtherPixel<1>());
            const Longs rightOdd = row.Apply(right.EveryOtherPixel<1>());
            return reduce((ShiftIn<0>(leftEven, leftOdd) + 2 * leftEven + leftOdd) >> 2,
                          (ShiftIn<3>(leftOdd, rightOdd) + 2 * rightEven + rightOdd) >> 2);
        };
        Store(samples.cb + x / 2, chroma(cb));
        Store(samples.cr + x / 2, chroma(cr));
    }
}

inline int VectorsToYCbCr(const WideInputFormula& formula, const ForwardMatrix& matrix, const RgbRun& levels,
                          int pixels, PlanarRow<int16_t> samples) {
    const int end = pixels - pixels % (kLanes * kGroupPixels);
    (formula.shrinksResults ? ConvertGroups<true> : ConvertGroups<false>)(formula, matrix, levels, end, samples);
    return end;
}

}  // namespace
}  // namespace conversion
