// The formatter classes of the four RGB layouts.
//
// RgbInputVariants.h and RgbOutputVariants.h describe the classes. Their row functions (RgbInputRows.h,
// RgbOutputRows.h) join a layout (layouts/Rgb.h) to a formula (FromRgb.h, ToRgb.h), and kernels/ speeds both up.
#pragma once

#include <span>

#include "conversion/formatter/VariantFormatters.h"

namespace conversion {

std::span<const FormatterFamily> RgbFormatterFamilies();

}  // namespace conversion
