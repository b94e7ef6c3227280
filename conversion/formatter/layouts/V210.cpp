#include "conversion/formatter/layouts/YuvKernels.h"

namespace conversion::v210 {
namespace {

constexpr uint32_t kFieldMask = (1 << kFieldBits) - 1;
constexpr uint32_t kWordMask = (1 << kWordSamples * kFieldBits) - 1;

}  // namespace

void UnpackRow(ConstRasterRow source, int pixels, PairOrder, uint16_t* stream) {
    for (int i = source.phase == 0 ? UnpackSse2(source.data, 2 * pixels, stream) : 0; i < 2 * pixels; ++i) {
        const int field = source.phase + i;
        const auto word = LoadSample<uint32_t>(source.data, field / kWordSamples);
        stream[i] = static_cast<uint16_t>((word >> field % kWordSamples * kFieldBits & kFieldMask) << kLevelShift);
    }
}

void PackRow(const uint16_t* stream, int pixels, PairOrder, RasterRow destination) {
    for (int i = destination.phase == 0 ? PackSse2(stream, 2 * pixels, destination.data) : 0; i < 2 * pixels; ++i) {
        const int field = destination.phase + i;
        const int bit = field % kWordSamples * kFieldBits;
        const uint32_t others =
            LoadSample<uint32_t>(destination.data, field / kWordSamples) & kWordMask & ~(kFieldMask << bit);
        StoreSample<uint32_t>(destination.data, field / kWordSamples, others | stream[i] >> kLevelShift << bit);
    }
}

}  // namespace conversion::v210
