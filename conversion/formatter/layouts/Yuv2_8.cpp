/*
 * Joins and splits samples of ten bits whose upper eight lie in one row of bytes and whose lower
 * two lie in another, four samples to a byte.
 */
#include "conversion/formatter/layouts/YuvKernels.h"
#include "platform/Platform.h"

namespace conversion::yuv2_8 {
namespace {

void PackGroup2_8(const uint16_t* levels, uint8_t* highBits, uint8_t& lowBits) {
    int low = 0;
    for (int i = 0; i < kPairSamples; ++i) {
        highBits[i] = static_cast<uint8_t>(levels[i] >> 8);
        // The first sample takes the lowest two bits. Level bits below the sixth are dropped
        // without rounding.
        low |= (levels[i] >> 6 & 3) << 2 * i;
    }
    lowBits = static_cast<uint8_t>(low);
}

}  // namespace

void UnpackRow(ConstRasterRow source, int pixels, PairOrder, uint16_t* stream) {
    const int samples = 2 * pixels;
    // The narrower vectors take what the wider ones leave, from a whole pair on.
    int done = platform::CpuFeatures().avx2 ? UnpackAvx2(source, samples, stream) : 0;
    // The two rows advance at different rates, so `done` must be a multiple of four for both
    // pointers to meet the same sample.
    done += UnpackSse2({source.data + done, source.lowBits + done / kPairSamples}, samples - done, stream + done);
    for (int i = done; i < samples; ++i) {
        const int lowBits = source.lowBits[i / kPairSamples] >> 2 * (i % kPairSamples) & 3;
        stream[i] = static_cast<uint16_t>(source.data[i] << 8 | lowBits << 6);
    }
}

// Works in groups of two pixels, so `pixels` must be even.
void PackRow(const uint16_t* stream, int pixels, PairOrder, RasterRow destination) {
    for (int pair = 0; pair < pixels / 2; ++pair)
        PackGroup2_8(stream + pair * kPairSamples, destination.data + pair * kPairSamples, destination.lowBits[pair]);
}

}  // namespace conversion::yuv2_8
