#include "conversion/formatter/walks/TenBitReduction.h"

#include "platform/Platform.h"

namespace conversion {
namespace {

uint8_t Reduce(int16_t sample, const SampleLimits& limits) {
    return static_cast<uint8_t>(limits.Apply(static_cast<int16_t>(static_cast<int16_t>(sample + 2) >> 2)));
}

}  // namespace

void ReduceRow(const int16_t* samples, int count, const SampleLimits& limits, uint8_t* codes) {
    const int done = platform::CpuFeatures().avx2 ? ReduceRowAvx2(samples, count, limits, codes) : 0;
    // The codes may alias the limits as far as the compiler knows; a copy of them stays in registers.
    const SampleLimits held = limits;
    for (int x = done; x < count; ++x) codes[x] = Reduce(samples[x], held);
}

void ReduceMeanRow(const int16_t* a, const int16_t* b, int count, const SampleLimits& limits, uint8_t* codes) {
    const int done = platform::CpuFeatures().avx2 ? ReduceMeanRowAvx2(a, b, count, limits, codes) : 0;
    const SampleLimits held = limits;
    for (int x = done; x < count; ++x)
        codes[x] = Reduce(static_cast<int16_t>(static_cast<int16_t>(a[x] + b[x] + 1) >> 1), held);
}

}  // namespace conversion
