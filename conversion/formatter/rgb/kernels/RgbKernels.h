// The vector forms of the four steps that the codec's own RGB conversions consist of.
#pragma once

#include "conversion/formatter/layouts/Rgb.h"
#include "conversion/formatter/rgb/FromRgb.h"
#include "conversion/formatter/rgb/ToRgb.h"

namespace conversion {

// Each kernel takes as many of the `pixels` as fill whole vectors and returns their number. The caller leaves the rest
// to the plain function of the same name, which gives the same results.
struct RgbKernels {
    int (*UnpackRow)(RgbPixelFormat format, const uint8_t* raster, int pixels, RgbRun& levels);
    int (*PackRow)(RgbPixelFormat format, const RgbRun& levels, uint16_t alpha, int pixels, uint8_t* raster);
    int (*YCbCrToRgb16)(const WideFormula& formula, const InverseMatrix& matrix, const YCbCrRun& samples, int pixels,
                        RgbRun& levels);
    int (*Rgb16ToYCbCr)(const WideInputFormula& formula, const ForwardMatrix& matrix, const RgbRun& levels, int pixels,
                        PlanarRow<int16_t> samples);
};

extern const RgbKernels kSse2RgbKernels;
extern const RgbKernels kAvx2RgbKernels;

// The widest set that this processor runs.
const RgbKernels& FastestRgbKernels();

}  // namespace conversion
