// One plane through the rescaling engine. A 4:2:0 frame is one and a half planes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "rescale/ResizeOps.h"

namespace {

using namespace rescale;

// Both rectangles cover their whole planes and the rows are packed, so the width serves as the row
// step too.
void ResizePlane(benchmark::State& state, ResizeInterpolation family, RESIZE_SIZE from, RESIZE_SIZE to) {
    const RESIZE_RECT srcRect{0, 0, from.width, from.height};
    const RESIZE_RECT dstRect{0, 0, to.width, to.height};
    int size = 0;
    // The scratch size is asked for with the same rectangles and family as the resize, and before
    // the buffer is allocated from it. That one buffer then serves every iteration.
    ResizeGetBufferSize(&srcRect, &dstRect, 1, family, &size);
    std::vector<uint8_t> src(from.width * from.height), dst(to.width * to.height), buffer(size);
    std::iota(src.begin(), src.end(), 0);
    for (auto _ : state) {
        // The factors are destination over source. The leading 1.0 keeps the division in floating
        // point: 1280 / 1920 would be 0 in integers, not 0.667.
        ResizePlane8(src.data(), from, from.width, &srcRect, dst.data(), to.width, &dstRect,
                     1.0 * to.width / from.width, 1.0 * to.height / from.height, 0, 0, family, buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["planes/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

// k720Proxy is squeezed: reaching k720 takes a factor of 4 across but 2 down, while k1080Proxy
// needs 4 both ways to reach k1080.
constexpr RESIZE_SIZE k1080{1920, 1080}, k1080Proxy{480, 270}, k720{1280, 720}, k720Proxy{320, 360};

BENCHMARK_CAPTURE(ResizePlane, LinearUpTo1080, kLinear, k1080Proxy, k1080);
BENCHMARK_CAPTURE(ResizePlane, LinearDownFrom1080, kLinear, k1080, k1080Proxy);
BENCHMARK_CAPTURE(ResizePlane, LinearUpTo720, kLinear, k720Proxy, k720);
BENCHMARK_CAPTURE(ResizePlane, LinearDownFrom720, kLinear, k720, k720Proxy);
BENCHMARK_CAPTURE(ResizePlane, CubicUpTo1080, kCubicCatmullRom, k720, k1080);
BENCHMARK_CAPTURE(ResizePlane, LanczosUpTo1080, kLanczos, k720, k1080);
BENCHMARK_CAPTURE(ResizePlane, SuperSampleDownFrom1080, kSuperSampling, k1080, k720);

}  // namespace
