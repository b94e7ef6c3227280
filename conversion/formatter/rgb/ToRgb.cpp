/*
 * Turns a run of YCbCr samples into red, green and blue levels by one of four formulas. YCbCrToRgb
 * visits the variant and so reaches the Convert overload for the chosen formula. Each formula
 * works pair by pair: it computes the chroma terms of the even and the odd pixel, then
 * ConvertPixelPair adds the luma and narrows the sums. Only the wide formula goes to a vector
 * kernel first, and YCbCrToRgb16 finishes the pixels that the kernel leaves, so the two must agree
 * bit for bit.
 */
#include "conversion/formatter/rgb/ToRgb.h"

#include <algorithm>

#include "conversion/formatter/rgb/kernels/RgbKernels.h"

namespace conversion {
namespace {

// What the chroma of a pixel adds to its luma for red and blue, and takes from it for green.
struct Terms {
    int red, green, blue;
};

struct PairTerms {
    Terms even, odd;
};

// The chroma is centred on 0.
Terms TermsOf(const InverseMatrix& matrix, int cb, int cr) {
    return {matrix.redFromCr * cr, matrix.greenFromCb * cb + matrix.greenFromCr * cr, matrix.blueFromCb * cb};
}

// The shift rounds down for negative sums too: terms 3 and -6 give -2 with bias 0 and -1 with bias
// 1.
PairTerms Interpolate(const Terms& own, const Terms& next, int bias) {
    const auto mean = [bias](int a, int b) { return (a + b + bias) >> 1; };
    return {own, {mean(own.red, next.red), mean(own.green, next.green), mean(own.blue, next.blue)}};
}

// How a formula ends: its sums lose `shift` bits and are then codes of `depth` bits.
struct Narrowing {
    int shift;
    int depth;

    // At depth 8 a sum that shifts to 300 is clamped to 255, and one below zero to 0. The code
    // then moves to the top of the level, leaving the low bits zero.
    uint16_t LevelOf(int sum) const { return std::clamp(sum >> shift, 0, (1 << depth) - 1) << (kLevelBits - depth); }
};

// A sample on the scale of the terms, with the half that rounds the sum.
int RoundingLuma(int sample, int shift) { return sample * (1 << shift) + (1 << (shift - 1)); }

// `lumaOf` must return the luma on the scale of `terms`, along with any rounding half, because
// nothing is added before the shift.
template <typename LumaOf>
void ConvertPixelPair(const YCbCrRun& samples, int pair, LumaOf lumaOf, const PairTerms& terms, Narrowing narrowing,
                      RgbRun& levels) {
    const auto convert = [&](int x, const Terms& chroma) {
        const int luma = lumaOf(samples.luma[x]);
        levels.red[x] = narrowing.LevelOf(luma + chroma.red);
        levels.green[x] = narrowing.LevelOf(luma - chroma.green);
        levels.blue[x] = narrowing.LevelOf(luma + chroma.blue);
    };
    convert(2 * pair, terms.even);
    convert(2 * pair + 1, terms.odd);
}

void Convert(const WideFormula& formula, const InverseMatrix& matrix, const YCbCrRun& samples, int pixels,
             RgbRun& levels) {
    // The kernel stops at a whole vector, which is an even number of pixels, so the plain function
    // resumes at the start of a pair.
    const int done = FastestRgbKernels().YCbCrToRgb16(formula, matrix, samples, pixels, levels);
    YCbCrToRgb16(formula, matrix, samples, done, pixels, levels);
}

void Convert(const NativeFormula& formula, const InverseMatrix& matrix, const YCbCrRun& samples, int pixels,
             RgbRun& levels) {
    // The shift acts on the unsigned sample and the cast comes after it. With no fraction bits,
    // 0xFFFF is the code -1.
    const auto code = [&](uint16_t sample) -> int { return static_cast<int16_t>(sample >> formula.fractionBits); };
    const auto mean = [&](uint16_t a, uint16_t b) { return (code(a) + code(b) + formula.meanBias) / 2; };
    const auto luma = [&](uint16_t sample) { return RoundingLuma(code(sample), kMatrixBits); };
    const int neutral = 1 << (formula.depth - 1);
    for (int pair = 0; pair < pixels / 2; ++pair) {
        const ChromaSite own = samples.own[pair], next = samples.next[pair];
        // The mean is taken before the neutral code is subtracted, as the division cuts towards
        // zero. At depth 8 with bias 0, codes 127 and 128 give 127 and so -1; centred first, they
        // would give 0.
        const PairTerms terms{TermsOf(matrix, code(own.cb) - neutral, code(own.cr) - neutral),
                              TermsOf(matrix, mean(own.cb, next.cb) - neutral, mean(own.cr, next.cr) - neutral)};
        ConvertPixelPair(samples, pair, luma, terms, {kMatrixBits, formula.depth}, levels);
    }
}

void Convert(const CoarseFormula& formula, const InverseMatrix& matrix, const YCbCrRun& samples, int pixels,
             RgbRun& levels) {
    // Sixteenths of a code above `zero`, modulo 2^16.
    const auto sixteenths = [&](uint16_t sample, int zero) -> int {
        // On the way through bytes, 1023 becomes 256, is clamped to 255 and returns as 1020, while
        // 0 returns as 4.
        const int code =
            formula.throughBytes ? 4 * std::clamp((static_cast<int16_t>(sample) + 2) >> 2, 1, 255) : sample;
        return static_cast<int16_t>(16 * (code - zero));
    };
    const auto luma = [&](uint16_t sample) { return sixteenths(sample, 0) >> 2; };
    const auto quarters = [&](ChromaSite site) {
        constexpr int kNeutral = 512;
        // Removes the scale of the matrix and turns sixteenths into quarters, the unit that `luma`
        // has too.
        constexpr int kShift = kMatrixBits + 2;
        const Terms terms = TermsOf(matrix, sixteenths(site.cb, kNeutral), sixteenths(site.cr, kNeutral));
        return Terms{terms.red >> kShift, terms.green >> kShift, terms.blue >> kShift};
    };
    for (int pair = 0; pair < pixels / 2; ++pair) {
        const PairTerms terms = Interpolate(quarters(samples.own[pair]), quarters(samples.next[pair]), 1);
        ConvertPixelPair(samples, pair, luma, terms, {.shift = 2, .depth = 10}, levels);
    }
}

void Convert(Q16Formula, const InverseMatrix& matrix, const YCbCrRun& samples, int pixels, RgbRun& levels) {
    constexpr Narrowing kNarrowing{.shift = 16, .depth = 8};
    const auto luma = [&](uint16_t sample) { return RoundingLuma(sample, kNarrowing.shift); };
    const auto between = [&](ChromaSite a, ChromaSite b) {
        constexpr int kNeutral = 128;
        // Twice the centred chroma. For an even pixel both sites are the same and the halving is
        // exact; sites of 130 and 131 give 5, whose products may lose a half.
        const int cb = a.cb + b.cb - 2 * kNeutral, cr = a.cr + b.cr - 2 * kNeutral;
        return Terms{matrix.redFromCr * cr / 2, matrix.greenFromCb * cb / 2 + matrix.greenFromCr * cr / 2,
                     matrix.blueFromCb * cb / 2};
    };
    for (int pair = 0; pair < pixels / 2; ++pair) {
        const ChromaSite own = samples.own[pair];
        ConvertPixelPair(samples, pair, luma, {between(own, own), between(own, samples.next[pair])}, kNarrowing,
                         levels);
    }
}

}  // namespace

void YCbCrToRgb16(const WideFormula& formula, const InverseMatrix& matrix, const YCbCrRun& samples, int first, int end,
                  RgbRun& levels) {
    const auto luma = [&](uint16_t sample) {
        // The cast wraps the product as a vector multiplication of words does.
        return RoundingLuma(static_cast<uint16_t>(sample * formula.lumaGain), formula.matrixBits);
    };
    const auto chroma = [&](uint16_t sample) {
        return static_cast<uint16_t>(sample * formula.chromaGain) - formula.neutralChroma;
    };
    const auto termsOf = [&](ChromaSite site) { return TermsOf(matrix, chroma(site.cb), chroma(site.cr)); };
    // `first` and `end` must be even: 16 starts at pair 8.
    for (int pair = first / 2; pair < end / 2; ++pair) {
        const PairTerms terms = Interpolate(termsOf(samples.own[pair]), termsOf(samples.next[pair]), formula.meanBias);
        ConvertPixelPair(samples, pair, luma, terms, {formula.matrixBits, kLevelBits}, levels);
    }
}

void YCbCrToRgb(const RgbFormula& formula, const InverseMatrix& matrix, const YCbCrRun& samples, int pixels,
                RgbRun& levels) {
    std::visit([&](const auto& chosen) { Convert(chosen, matrix, samples, pixels, levels); }, formula);
}

}  // namespace conversion
