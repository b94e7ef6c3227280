/*
 * Measures 8x8 texture in plain C++ and fills the function table, where each entry takes its
 * vector kernel or the plain template on its own mask bit.
 */
#include "H264VidEncode/src/dsp/Activity.h"

#include <cstdlib>

#include "H264VidEncode/src/dsp/CpuMask.h"

namespace encoder {
namespace {

template <typename Sample>
uint32_t pixel_activity(const Sample* block, ptrdiff_t pitch) {
    constexpr int kSize = 8;
    uint32_t sum = 0;
    for (int line = 0; line < kSize; ++line) {
        const Sample* row = block + line * pitch;
        const Sample* column = block + line;
        for (int i = 0; i + 1 < kSize; ++i) {
            // Each pass handles one row and one column, seven pairs each, so the block contributes
            // 112 differences.
            sum += std::abs(row[i] - row[i + 1]) + std::abs(column[i * pitch] - column[(i + 1) * pitch]);
        }
    }
    return sum / 2 + 1;
}

}  // namespace

ACTIVITY_DSP_TABLE init_activity_functions(uint32_t cpu_mask) {
    return {cpu_mask & kCpuMmxExt ? pixel_activity_u8_mmxext : pixel_activity<uint8_t>,
            cpu_mask & kCpuSse2 ? pixel_activity_s16_sse2 : pixel_activity<int16_t>};
}

}  // namespace encoder
