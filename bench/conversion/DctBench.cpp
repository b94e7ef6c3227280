// The inverse 8x8 transforms on one unit, plain beside vector.
#include <benchmark/benchmark.h>

#include <random>

#include "conversion/dct/Block.h"
#include "conversion/dct/InverseDct.h"

namespace conversion {
namespace {

// Feeds one fixed unit of coefficients to whichever transform class it is given, so the figures of
// a CBase class and its COpt partner rest on equal input.
template <typename Class>
void InverseUnit(benchmark::State& state) {
    Class inverse;
    inverse.enabled = inverse.clampCoefficients = 1;
    inverse.reductionFactor = 2;
    inverse.singleField = 0;
    std::array<int16_t, kBlocksPerUnit * dct::kBlockSize> coefficients, words;
    // Default seeding repeats the same sequence in each instantiation and run; the coefficients
    // taken from it lie between -32 and 31.
    std::mt19937 random;
    for (int16_t& coefficient : coefficients) coefficient = static_cast<int16_t>(random() % 64 - 32);
    const BlockFlags flags{1, 1, 1, 1, 2, 2, 3, 3};
    const UnitLayout layout;
    for (auto _ : state)
        benchmark::DoNotOptimize(inverse.Transform(coefficients.data(), words.data(), kBlocksPerUnit, &flags, &layout));
    // An item is one block, so the reported rate is blocks per second and not units.
    state.SetItemsProcessed(state.iterations() * kBlocksPerUnit);
}

BENCHMARK(InverseUnit<CBaseIDCT_8Bit_FullRes_IEEE>);
BENCHMARK(InverseUnit<COptIDCT_8Bit_FullRes_IEEE>);
BENCHMARK(InverseUnit<CBaseIDCT_10Bit_FullRes_IEEE>);
BENCHMARK(InverseUnit<COptIDCT_10Bit_FullRes_IEEE>);
BENCHMARK(InverseUnit<CBaseIDCT_8Bit_Half_QuartRes_IEEE>);
BENCHMARK(InverseUnit<COptIDCT_8Bit_Half_QuartRes_IEEE>);
BENCHMARK(InverseUnit<CBaseIDCT_10Bit_Half_QuartRes_IEEE>);
BENCHMARK(InverseUnit<COptIDCT_10Bit_Half_QuartRes_IEEE>);

}  // namespace
}  // namespace conversion
