// The lines of one frame through each line resampler that the codec uses.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "conversion/resample/LinePQ.h"
#include "conversion/resample/Resampler.h"

namespace {

using namespace conversion;

// Calls resample once per line over tightly packed buffers, so inBytes and outBytes are the line
// strides as well. One iteration is one frame.
template <class ResampleLine>
void TimeFrame(benchmark::State& state, int lines, int inBytes, int outBytes, ResampleLine resample) {
    std::vector<uint8_t> src(lines * inBytes), dst(lines * outBytes);
    std::iota(src.begin(), src.end(), 0);
    for (auto _ : state) {
        for (int line = 0; line < lines; ++line) resample(&src[line * inBytes], &dst[line * outBytes]);
        benchmark::ClobberMemory();
    }
    // With this flag the 1 is multiplied by the iteration count and divided by the time, which
    // gives frames per second.
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void ResamplePlanes(benchmark::State& state, int inWidth, int outWidth, int lumaLines) {
    const auto resampler = CreateResampler(FormatterFactory(), ResamplerQuality::Quality);
    resampler->InitResampler({.resizeMode = ResizeMode::ThreeQuarters, .inWidth = static_cast<uint32_t>(inWidth)});
    // The chroma planes of 4:2:0 are as much work as half as many luma lines again.
    TimeFrame(state, lumaLines * 3 / 2, inWidth, outWidth, [&](const uint8_t* src, uint8_t* dst) {
        constexpr LinePlane kLuma = LinePlane::Luma;
        // Exact ratios of 4 and 2 are tested first; what is left goes by direction to the tables
        // for 3 and 4. So 480 to 1920 quadruples, while 1440 to 1920 falls through to
        // UpsampleLine8. Widths in another ratio would land there too, with a table that does not
        // fit them.
        if (outWidth == 4 * inWidth) return resampler->QuadrupleLine8(src, dst, kLuma, kTable4For1);
        if (inWidth == 4 * outWidth) return resampler->QuarterLine8(src, dst, kLuma, kTable1For4);
        if (outWidth == 2 * inWidth) return resampler->DoubleLine8(src, dst, kLuma);
        if (inWidth == 2 * outWidth) return resampler->HalveLine8(src, dst, kLuma);
        if (outWidth > inWidth) return resampler->UpsampleLine8(src, dst, kLuma, kTable4For3);
        return resampler->DownsampleLine8(src, dst, kLuma, kTable3For4);
    });
}

// The last number counts luma lines; with chroma added, 270 becomes 405 calls per frame.
BENCHMARK_CAPTURE(ResamplePlanes, 480To1920, 480, 1920, 270);
BENCHMARK_CAPTURE(ResamplePlanes, 1920To480, 1920, 480, 270);
BENCHMARK_CAPTURE(ResamplePlanes, 960To1920, 960, 1920, 540);
BENCHMARK_CAPTURE(ResamplePlanes, 1920To960, 1920, 960, 540);
BENCHMARK_CAPTURE(ResamplePlanes, 1440To1920, 1440, 1920, 1080);
BENCHMARK_CAPTURE(ResamplePlanes, 1920To1440, 1920, 1440, 1080);

// Lines take 2 bytes per pixel, so 352 pixels are 704 bytes and 720 pixels are 1440.
void ResampleField(benchmark::State& state, const ResampleTablePQ& table) {
    TimeFrame(state, 288, 2 * table.inWidth, 2 * table.outWidth,
              [&](const uint8_t* src, uint8_t* dst) { ResampleLinePQ(src, dst, table, true); });
}

BENCHMARK_CAPTURE(ResampleField, 352To720, kTable352To720);
BENCHMARK_CAPTURE(ResampleField, 720To352, kTable720To352);

}  // namespace
