// What the module needs from the processor and the operating system beyond the standard library.
#pragma once

#include <cstdint>

namespace platform {

struct CpuidResult {
    uint32_t eax, ebx, ecx, edx;
};

// All zero for a leaf that the processor does not have.
CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf = 0);

// XCR0: the register sets that the operating system saves. 0 when it does not say.
uint64_t EnabledRegisterSets();

// The instruction sets beyond SSE2 that can be used.
struct InstructionSets {
    bool ssse3;
    bool avx2;
};
const InstructionSets& CpuFeatures();

// At least 1.
unsigned ProcessorCount();

enum class ThreadPriority { BelowNormal, Normal, AboveNormal };

// Best effort: a system that refuses leaves the thread as it is.
void SetCurrentThreadPriority(ThreadPriority priority);

}  // namespace platform
