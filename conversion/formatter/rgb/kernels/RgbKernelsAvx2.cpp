/*
 * Fills its table from the shared kernels, which are 256 bits wide when compiled for AVX2.
 */
#include "conversion/formatter/rgb/kernels/LayoutKernels.h"
#include "conversion/formatter/rgb/kernels/MatrixKernels.h"
#include "conversion/formatter/rgb/kernels/RgbKernels.h"

namespace conversion {

constinit const RgbKernels kAvx2RgbKernels{UnpackVectors, PackVectors, VectorsToRgb, VectorsToYCbCr};

}  // namespace conversion
