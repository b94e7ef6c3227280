// The bits of EncoderCpuMask that admit vector kernels. Each is tested on its own: no bit implies another.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

namespace encoder {

inline constexpr uint32_t kCpuMmx = 0x4;
inline constexpr uint32_t kCpuMmxExt = 0x8;
inline constexpr uint32_t kCpuSse2 = 0x20;
inline constexpr uint32_t kCpuSse3 = 0x100;
inline constexpr uint32_t kCpuSsse3 = 0x200;

// The mask has no bit for AVX2. A mask that stops at SSE3 keeps to the SSE2 kernels.
inline bool admits_avx2(uint32_t cpu_mask) {
    return (cpu_mask & kCpuSse2) && (cpu_mask & kCpuSsse3) && platform::CpuFeatures().avx2;
}

}  // namespace encoder
