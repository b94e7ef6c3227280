/*
 * Fills the table for SSE2 and chooses between the two.
 */
#include "conversion/formatter/rgb/kernels/LayoutKernels.h"
#include "conversion/formatter/rgb/kernels/MatrixKernels.h"
#include "conversion/formatter/rgb/kernels/RgbKernels.h"
#include "platform/Platform.h"

namespace conversion {

constinit const RgbKernels kSse2RgbKernels{UnpackVectors, PackVectors, VectorsToRgb, VectorsToYCbCr};

// Must itself run without AVX2, since it is called before support is known.
const RgbKernels& FastestRgbKernels() { return platform::CpuFeatures().avx2 ? kAvx2RgbKernels : kSse2RgbKernels; }

}  // namespace conversion
