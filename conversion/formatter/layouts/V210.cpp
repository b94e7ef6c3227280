#include "conversion/formatter/layouts/YuvKernels.h"
#include "platform/Platform.h"

namespace conversion::v210 {
namespace {

constexpr uint32_t kFieldMask = (1 << kFieldBits) - 1;
constexpr uint32_t kWordMask = (1 << kWordSamples * kFieldBits) - 1;

// Samples `first` up to `end`, one field at a time: the end of a line, or a run that starts within a word.
void UnpackGroup(ConstRasterRow source, int first, int end, uint16_t* stream) {
    for (int i = first; i < end; ++i) {
        const int field = source.phase + i;
        const auto word = LoadSample<uint32_t>(source.data, field / kWordSamples);
        stream[i] = static_cast<uint16_t>((word >> field % kWordSamples * kFieldBits & kFieldMask) << kLevelShift);
    }
}

void PackGroup(const uint16_t* stream, int first, int end, RasterRow destination) {
    for (int i = first; i < end; ++i) {
        const int field = destination.phase + i;
        const int bit = field % kWordSamples * kFieldBits;
        const auto word = LoadSample<uint32_t>(destination.data, field / kWordSamples);
        const uint32_t others = word & kWordMask & ~(kFieldMask << bit);
        StoreSample<uint32_t>(destination.data, field / kWordSamples, others | (stream[i] >> kLevelShift) << bit);
    }
}

}  // namespace

void UnpackRow(ConstRasterRow source, int pixels, PairOrder, uint16_t* stream) {
    const int samples = 2 * pixels;
    int done = 0;
    if (source.phase == 0) {
        // The narrower vectors take what the wider ones leave, from a whole word on.
        if (platform::CpuFeatures().avx2) done = UnpackAvx2(source.data, samples, stream);
        done += UnpackSse2(source.data + done / kWordSamples * sizeof(uint32_t), samples - done, stream + done);
    }
    UnpackGroup(source, done, samples, stream);
}

void PackRow(const uint16_t* stream, int pixels, PairOrder, RasterRow destination) {
    const int done = destination.phase == 0 ? PackSse2(stream, 2 * pixels, destination.data) : 0;
    PackGroup(stream, done, 2 * pixels, destination);
}

}  // namespace conversion::v210
