// The luma prediction kernels of each form on square blocks whose samples stay in the first-level cache: the kernels'
// own cost, apart from the memory traffic and the neighbouring processes that sway the speed of a whole decode.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Decoder/dsp/DecoderDsp.h"

namespace {

using namespace decoder;

constexpr int kSourceStride = 64;

// Each iteration predicts one block at each of the sixteen positions.
void LumaInterpolation(benchmark::State& state, const DspTable& table, int size) {
    std::vector<uint8_t> source(kSourceStride * kSourceStride);
    std::mt19937 random(264);
    for (uint8_t& sample : source) sample = static_cast<uint8_t>(random());
    std::vector<uint8_t> block(size * size);
    const uint8_t* topLeft = &source[2 * kSourceStride + 2];

    const auto& kernels = table.prediction.LumaInterp.kernels[LumaWidthIndex(size)];
    for (auto _ : state) {
        for (LumaKernel kernel : kernels) {
            kernel(block.data(), size, topLeft, kSourceStride, size);
            benchmark::DoNotOptimize(block.data());
        }
        benchmark::ClobberMemory();
    }
    state.counters["blocks/s"] = {static_cast<double>(kernels.size()), benchmark::Counter::kIsIterationInvariantRate};
}

const bool kRegistered = [] {
    for (const auto& [name, table] : {std::pair{"SSE2", &Sse2DecoderDspTable()}, {"fastest", &DecoderDspTable()}})
        for (int size : {4, 8, 16})
            benchmark::RegisterBenchmark(
                ("LumaInterpolation/" + std::string(name) + "/" + std::to_string(size)).c_str(),
                [table, size](benchmark::State& state) { LumaInterpolation(state, *table, size); });
    return true;
}();

}  // namespace
