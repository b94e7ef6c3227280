/*
 * Converts between float samples and 16-bit levels, with luma and chroma each having a zero point
 * and an excursion. The two ways of unpacking share one loop and differ in the rounding step
 * passed to it. Packing neither rounds nor clamps.
 */
#include <algorithm>
#include <cmath>

#include "conversion/formatter/layouts/YuvKernels.h"

namespace conversion::yuv_float {
namespace {

template <typename Round>
void UnpackFrom(int first, const uint8_t* source, int samples, const Alternating<Scale>& scales, Round round,
                uint16_t* stream) {
    for (int i = first; i < samples; ++i) {
        // The added half makes the later truncation round to nearest: luma 1.0 gives 60160.5 and
        // so 60160.
        const float level = LoadSample<float>(source, i) * scales.At(i).excursion + (scales.At(i).zero + 0.5F);
        // NaN fails the test and is black; a level above the range, infinity too, is held to its top.
        stream[i] = level > 0 ? static_cast<uint16_t>(std::min(round(level), float{UINT16_MAX})) : 0;
    }
}

}  // namespace

void UnpackRow(ConstRasterRow source, int pixels, PairOrder order, uint16_t* stream) {
    UnpackFrom(
        0, source.data, 2 * pixels, {order, kLuma, kChroma}, [](float level) { return level; }, stream);
}

void UnpackRowUpward(ConstRasterRow source, int pixels, PairOrder order, uint16_t* stream) {
    const Alternating scales(order, kLuma, kChroma);
    // The kernel runs while the arguments are evaluated and returns the first sample left for the
    // loop. Rounding after the added half pushes fractions up: 100.2 becomes 100.7, then 101.
    UnpackFrom(
        UnpackUpwardSse2(source.data, 2 * pixels, scales, stream), source.data, 2 * pixels, scales,
        [](float level) { return std::nearbyint(level); }, stream);
}

void PackRow(const uint16_t* stream, int pixels, PairOrder order, RasterRow destination) {
    const Alternating scales(order, kLuma, kChroma);
    for (int i = PackSse2(stream, 2 * pixels, scales, destination.data); i < 2 * pixels; ++i)
        StoreSample(destination.data, i,
                    (static_cast<float>(stream[i]) - scales.At(i).zero) * (1 / scales.At(i).excursion));
}

}  // namespace conversion::yuv_float
