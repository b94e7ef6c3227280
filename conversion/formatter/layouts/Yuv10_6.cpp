/*
 * Copies rows unchanged in both directions, four bytes a pixel, because the raster's words already
 * serve as levels in stream order.
 */
#include "conversion/formatter/layouts/YuvLayout.h"

namespace conversion::yuv10_6 {

void UnpackRow(ConstRasterRow source, int pixels, PairOrder, uint16_t* stream) {
    std::memcpy(stream, source.data, 2 * sizeof *stream * pixels);
}

void PackRow(const uint16_t* stream, int pixels, PairOrder, RasterRow destination) {
    std::memcpy(destination.data, stream, 2 * sizeof *stream * pixels);
}

}  // namespace conversion::yuv10_6
