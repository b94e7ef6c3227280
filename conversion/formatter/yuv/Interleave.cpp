/*
 * Takes the stream of a YCbCr line apart into its three components and puts it together again.
 * Each function lets the widest vectors the processor has convert what they can, hands the rest to
 * the narrower ones and finishes with a scalar loop. The count of pixels done ties the stages
 * together: a stream moves on by two samples a pixel, luma by one and chroma by half of one. The
 * scalar loops must therefore give the same results as the vectors.
 */
#include "conversion/formatter/yuv/Interleave.h"

#include <algorithm>

#include "platform/Platform.h"

namespace conversion {
namespace {

// `stream(i)` gives sample i of the stream.
template <typename Sample, typename Stream>
void SplitFrom(int first, Stream stream, int pixels, PairOrder order, PlanarRow<Sample> samples) {
    // In YCbYCr order pixel 3 has its luma at sample 6 and its chroma at 7, which goes to cr[1].
    // In the other order the two samples change places.
    const int lumaAt = order == PairOrder::YCbYCr ? 0 : 1;
    for (int x = first; x < pixels; ++x) {
        samples.y[x] = static_cast<Sample>(stream(2 * x + lumaAt));
        Sample* chroma = x % 2 == 0 ? samples.cb : samples.cr;
        chroma[x / 2] = static_cast<Sample>(stream(2 * x + 1 - lumaAt));
    }
}

}  // namespace

void SplitBytes(const uint8_t* stream, int pixels, PairOrder order, PlanarRow<uint8_t> samples) {
    const int done = SplitBytesSse2(stream, pixels, order, samples);
    SplitFrom(
        done, [=](int i) { return stream[i]; }, pixels, order, samples);
}

void SplitLevels(const uint8_t* levels, int pixels, PairOrder order, Reduction reduction, PlanarRow<int16_t> samples) {
    // The AVX2 version may run only where the processor reports it; otherwise the SSE2 version
    // starts from pixel 0.
    int done = platform::CpuFeatures().avx2 ? SplitLevelsAvx2(levels, pixels, order, reduction, samples) : 0;
    if (done < pixels)
        done +=
            SplitLevelsSse2(levels + 2 * done * sizeof(uint16_t), pixels - done, order, reduction, samples.Right(done));
    // Half a step, added before the shift. With shift 6 it is 32, and level 65535 becomes 65567 >>
    // 6 = 1024, one past the 10-bit range. The sum is an int, so it does not wrap.
    const int half = reduction.rounds ? 1 << (reduction.shift - 1) : 0;
    SplitFrom(
        done, [&](int i) { return (LoadSample<uint16_t>(levels, i) + half) >> reduction.shift; }, pixels, order,
        samples);
}

template <typename Sample>
void MergeBytes(PlanarRow<const uint8_t> samples, int pixels, PairOrder order, Range limits, Sample* stream,
                Stores stores) {
    // The narrower vectors take what the wider ones leave.
    int done = platform::CpuFeatures().avx2 ? MergeBytesAvx2(samples, pixels, order, limits, stream, stores) : 0;
    if (done < pixels)
        done += MergeBytesSse2(samples.Right(done), pixels - done, order, limits, stream + 2 * done, stores);
    // For 16-bit samples the code moves to the high byte, so 235 becomes 60160. For bytes the
    // shift is 0.
    const auto widen = [limits](int code) {
        return std::clamp(code, limits.min, limits.max) << 8 * (sizeof(Sample) - 1);
    };
    Merge(samples.Right(done), pixels - done, order, widen, stream + 2 * done);
}
template void MergeBytes(PlanarRow<const uint8_t>, int, PairOrder, Range, uint8_t*, Stores);
template void MergeBytes(PlanarRow<const uint8_t>, int, PairOrder, Range, uint16_t*, Stores);

void MergeBytesOfMean(PlanarRow<const uint8_t> samples, LowerChroma lower, int pixels, PairOrder order, Range limits,
                      uint8_t* stream, Stores stores) {
    int done =
        platform::CpuFeatures().avx2 ? MergeBytesOfMeanAvx2(samples, lower, pixels, order, limits, stream, stores) : 0;
    if (done < pixels)
        done += MergeBytesOfMeanSse2(samples.Right(done), {lower.cb + done / 2, lower.cr + done / 2}, pixels - done,
                                     order, limits, stream + 2 * done, stores);
    const auto limited = [limits](int code) { return std::clamp(code, limits.min, limits.max); };
    // The rows are not moved on here, so the index adds `done / 2`. Codes 100 and 103 give 204 >>
    // 1 = 102, and the limits apply after that.
    const auto mean = [&](const uint8_t* upper, const uint8_t* below) {
        return [=](int x) { return limited((upper[done / 2 + x] + below[done / 2 + x] + 1) >> 1); };
    };
    Merge(
        pixels - done, order, [&](int x) { return limited(samples.y[done + x]); }, mean(samples.cb, lower.cb),
        mean(samples.cr, lower.cr), stream + 2 * done);
}

}  // namespace conversion
