/*
 * Scales signed 2.14 words to 16-bit levels and back, with one scale for luma and another for
 * chroma. The pair order decides which of the two the even samples take. Vector kernels run first,
 * and the plain loops finish the row.
 */
#include <algorithm>

#include "conversion/formatter/layouts/YuvKernels.h"
#include "platform/Platform.h"

namespace conversion::yuv2_14 {
namespace {

uint16_t Unpack(int16_t word, ToLevel scale) {
    // Luma 1.0 is 16384: 16384 * 219 + 262176 = 3850272, and shifted by 6 that is 60160, or 235 *
    // 256. Words far below black would turn negative, hence the clamp.
    return static_cast<uint16_t>(std::clamp((word * scale.gain + scale.offset) >> ToLevel::kShift, 0, UINT16_MAX));
}

int16_t Pack(uint16_t level, FromLevel scale) {
    // The product can pass 2^31, so it needs 64 bits. Levels below black give negative words: luma
    // level 0 becomes -1197.
    return static_cast<int16_t>((int64_t{level} * scale.gain - scale.offset) >> FromLevel::kShift);
}

int16_t LumaTo2_14(uint16_t level) { return Pack(level, kLumaFromLevel); }
int16_t ChromaTo2_14(uint16_t level) { return Pack(level, kChromaFromLevel); }

}  // namespace

void UnpackRow(ConstRasterRow source, int pixels, PairOrder order, uint16_t* stream) {
    const Alternating scales(order, kLumaToLevel, kChromaToLevel);
    const int samples = 2 * pixels;
    // The narrower vectors take what the wider ones leave.
    int done = platform::CpuFeatures().avx2 ? UnpackAvx2(source.data, samples, scales, stream) : 0;
    // `scales` starts again at its even entry here, so `done` must be even or luma and chroma
    // would swap scales.
    done += UnpackSse2(source.data + done * sizeof(int16_t), samples - done, scales, stream + done);
    for (int i = done; i < samples; ++i) stream[i] = Unpack(LoadSample<int16_t>(source.data, i), scales.At(i));
}

void PackRow(const uint16_t* stream, int pixels, PairOrder order, RasterRow destination) {
    const Alternating scales(order, kLumaFromLevel, kChromaFromLevel);
    const int samples = 2 * pixels;
    int done = platform::CpuFeatures().avx2 ? PackAvx2(stream, samples, scales, destination.data) : 0;
    done += PackSse2(stream + done, samples - done, scales, destination.data + done * sizeof(int16_t));
    const Alternating toWord(order, &LumaTo2_14, &ChromaTo2_14);
    for (int i = done; i < samples; ++i) StoreSample(destination.data, i, toWord.At(i)(stream[i]));
}

}  // namespace conversion::yuv2_14
