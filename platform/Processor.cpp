/*
 * Asks the processor through CPUID, and the operating system through XCR0, which instruction sets
 * can be used; the answer is worked out on first use and kept.
 */
#include <cpuid.h>

#include <algorithm>
#include <thread>

#include "platform/Platform.h"

namespace platform {
namespace {

constexpr uint32_t kFeatureLeaf = 1;
constexpr uint32_t kExtendedFeatureLeaf = 7;
constexpr uint64_t kXmmAndYmmState = 0b110;

InstructionSets DetectInstructionSets() {
    // Both bits must be set: 0b010, XMM state without YMM, rules AVX2 out.
    const bool savesYmm = (EnabledRegisterSets() & kXmmAndYmmState) == kXmmAndYmmState;
    return {.ssse3 = (Cpuid(kFeatureLeaf).ecx & bit_SSSE3) != 0,
            .avx2 = savesYmm && (Cpuid(kExtendedFeatureLeaf).ebx & bit_AVX2) != 0};
}

}  // namespace

CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) {
    CpuidResult result{};
    // Writes nothing for an unsupported leaf, so the zeros remain and the return value is not
    // needed.
    __get_cpuid_count(leaf, subleaf, &result.eax, &result.ebx, &result.ecx, &result.edx);
    return result;
}

uint64_t EnabledRegisterSets() {
    // Without OSXSAVE, `xgetbv` would raise an invalid-opcode fault.
    if (!(Cpuid(kFeatureLeaf).ecx & bit_OSXSAVE)) return 0;
    uint32_t low, high;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return uint64_t{high} << 32 | low;
}

const InstructionSets& CpuFeatures() {
    static const InstructionSets sets = DetectInstructionSets();
    return sets;
}

// The library may answer 0 when it cannot tell.
unsigned ProcessorCount() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace platform
