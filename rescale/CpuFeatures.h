// The processor's instruction-set extensions as the choice of the engine's level sees them: detected once, and
// narrowed by a process-wide mask.
#pragma once

#include <cstdint>

namespace rescale {

using CpuFeatureBits = uint64_t;

inline constexpr CpuFeatureBits kMmx = 0x1;
inline constexpr CpuFeatureBits kSse = 0x2;
inline constexpr CpuFeatureBits kSse2 = 0x4;
inline constexpr CpuFeatureBits kSse3 = 0x8;
inline constexpr CpuFeatureBits kSsse3 = 0x10;
inline constexpr CpuFeatureBits kMovbe = 0x20;
inline constexpr CpuFeatureBits kSse41 = 0x40;
inline constexpr CpuFeatureBits kSse42 = 0x80;
inline constexpr CpuFeatureBits kVex256 = 0x100;
inline constexpr CpuFeatureBits kVex256Registers = 0x200;  // the operating system saves them
inline constexpr CpuFeatureBits kAes = 0x400;
inline constexpr CpuFeatureBits kPclmulqdq = 0x800;
inline constexpr CpuFeatureBits kAllFeatures = ~CpuFeatureBits{0};

// "cpuquery", first byte lowest.
inline constexpr CpuFeatureBits kCpuQueryTag = 0x7972657571757063;

// The one processor type that must be allowed before it is chosen.
inline constexpr int kVex256CpuType = 70;

// The enabled features that the processor has.
CpuFeatureBits DetectCpuFeatures();

// Returns a status. `info` is null, or four words that receive EAX to EDX of identification leaf 1; when `*features`
// holds `kCpuQueryTag` on entry, of leaf `info[0]` and sub-leaf `info[2]` instead.
int GetCpuFeatures(CpuFeatureBits* features, uint32_t* info);

// Whether any of `bits` is enabled and has been detected.
bool HasCpuFeature(CpuFeatureBits bits);

// Features outside `mask` are not reported until a later mask has them again.
void SetCpuFeatureMask(CpuFeatureBits mask);

void AllowCpuType(int type);
bool IsCpuTypeAllowed(int type);

}  // namespace rescale
