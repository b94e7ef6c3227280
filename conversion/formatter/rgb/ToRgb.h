// The formulas from YCbCr to RGB levels. They share the matrix and differ in where they round, which shows in the
// low bits of the result.
#pragma once

#include <cstdint>
#include <variant>

#include "conversion/formatter/layouts/Rgb.h"
#include "conversion/formatter/rgb/ColorMatrices.h"

namespace conversion {

struct ChromaSite {
    uint16_t cb, cr;
};

// Samples as the planes or blocks hold them. The even pixel of pair k takes `own[k]`; the odd one lies halfway to
// `next[k]`, which is the following site or, at a seam, the pair's own once more.
struct alignas(32) YCbCrRun {
    uint16_t luma[kRunPixels];
    ChromaSite next[kRunPixels / 2];
    ChromaSite own[kRunPixels / 2 + 1];  // and the site that follows the run
};

// Samples are widened to levels first, modulo 2^16, and the result is rounded once. Odd pixels average the products.
struct WideFormula {
    uint16_t lumaGain;
    uint16_t chromaGain;
    int neutralChroma = kMiddleLevel;
    int matrixBits = kMatrixBits;
    int meanBias = 0;  // added before two products are halved
};

// The matrix works at the depth of the samples, which are signed. Odd pixels average the samples.
struct NativeFormula {
    int depth;
    int meanBias;          // added before two samples are halved towards zero
    int fractionBits = 0;  // low bits of an unsigned sample that are dropped first
};
inline constexpr NativeFormula kNativeBytes{.depth = 8, .meanBias = 1};

// Ten-bit samples; each product is cut to quarter codes, and their sum is rounded down.
struct CoarseFormula {
    bool throughBytes;  // samples are first reduced to the 8-bit codes 1..255
};

// Eight-bit samples and a Q16 matrix. Odd pixels halve each product of the summed samples towards zero.
struct Q16Formula {};

using RgbFormula = std::variant<WideFormula, NativeFormula, CoarseFormula, Q16Formula>;

// `pixels` is even.
void YCbCrToRgb(const RgbFormula& formula, const InverseMatrix& matrix, const YCbCrRun& samples, int pixels,
                RgbRun& levels);

// The definition of the wide formula, for pixels `first` up to `end`.
void YCbCrToRgb16(const WideFormula& formula, const InverseMatrix& matrix, const YCbCrRun& samples, int first, int end,
                  RgbRun& levels);

}  // namespace conversion
