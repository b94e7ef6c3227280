#include "conversion/formatter/layouts/YuvKernels.h"

namespace conversion::yuv2_8 {

constexpr int kPairSamples = 4;

void UnpackRow(ConstRasterRow source, int pixels, PairOrder, uint16_t* stream) {
    for (int i = UnpackSse2(source, 2 * pixels, stream); i < 2 * pixels; ++i) {
        const int lowBits = source.lowBits[i / kPairSamples] >> 2 * (i % kPairSamples) & 3;
        stream[i] = static_cast<uint16_t>(source.data[i] << 8 | lowBits << 6);
    }
}

void PackRow(const uint16_t* stream, int pixels, PairOrder, RasterRow destination) {
    for (int pair = 0; pair < pixels / 2; ++pair) {
        int lowBits = 0;
        for (int i = 0; i < kPairSamples; ++i) {
            const uint16_t level = stream[pair * kPairSamples + i];
            destination.data[pair * kPairSamples + i] = static_cast<uint8_t>(level >> 8);
            lowBits |= (level >> 6 & 3) << 2 * i;
        }
        destination.lowBits[pair] = static_cast<uint8_t>(lowBits);
    }
}

}  // namespace conversion::yuv2_8
