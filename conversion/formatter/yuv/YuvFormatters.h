// The formatter classes of the YCbCr layouts.
#pragma once

#include <span>

#include "conversion/formatter/VariantFormatters.h"

namespace conversion {

std::span<const FormatterFamily> YuvFormatterFamilies();

}  // namespace conversion
