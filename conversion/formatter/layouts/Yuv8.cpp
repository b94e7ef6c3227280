/*
 * Widens bytes to levels by a factor of 256 and rounds levels back to bytes, leaving the sample
 * order alone.
 */
#include <algorithm>

#include "conversion/formatter/layouts/YuvLayout.h"

namespace conversion::yuv8 {

void UnpackRow(ConstRasterRow source, int pixels, PairOrder, uint16_t* stream) {
    for (int i = 0; i < 2 * pixels; ++i) stream[i] = static_cast<uint16_t>(source.data[i] << 8);
}

void PackRow(const uint16_t* stream, int pixels, PairOrder, RasterRow destination) {
    // Level 65535 would round to 256, so the result is held to 255.
    for (int i = 0; i < 2 * pixels; ++i)
        destination.data[i] = static_cast<uint8_t>(std::min((stream[i] + 128) >> 8, UINT8_MAX));
}

}  // namespace conversion::yuv8
