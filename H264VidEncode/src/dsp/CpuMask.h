// The bits of EncoderCpuMask that admit vector kernels. Each is tested on its own: no bit implies another.
#pragma once

#include <cstdint>

namespace encoder {

inline constexpr uint32_t kCpuMmx = 0x4;
inline constexpr uint32_t kCpuMmxExt = 0x8;
inline constexpr uint32_t kCpuSse2 = 0x20;
inline constexpr uint32_t kCpuSse3 = 0x100;
// Together with kCpuSse2 this also admits the AVX2 kernels, on a processor that has them.
inline constexpr uint32_t kCpuSsse3 = 0x200;

}  // namespace encoder
