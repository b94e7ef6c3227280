/*
 * Reads the feature bits of three CPUID leaves into flags, then folds the flags into the encoder's
 * CPU mask. The CPUID function is a parameter, so the flags can be derived from given register
 * values as well.
 */
#include "H264VidEncode/src/object/CpuInfo.h"

#include <cstring>

#include "H264VidEncode/src/dsp/CpuMask.h"

namespace encoder {
namespace {

constexpr uint32_t kVendorLeaf = 0;
constexpr uint32_t kFeatureLeaf = 1;
constexpr uint32_t kExtendedFeatureLeaf = 0x80000001;

// Part of the mask, though no kernel depends on them.
constexpr uint32_t kCpuSse = 0x10;
constexpr uint32_t kCpu3DNow = 0x40;

bool Bit(uint32_t word, int position) { return (word >> position) & 1; }

bool IsAmd(const platform::CpuidResult& vendor) {
    // The vendor name is spread over the registers in the order EBX, EDX, ECX.
    const uint32_t name[] = {vendor.ebx, vendor.edx, vendor.ecx};
    return std::memcmp(name, "AuthenticAMD", sizeof name) == 0;
}

}  // namespace

CpuInfo::CpuInfo(CpuidFunction cpuid) {
    const platform::CpuidResult features = cpuid(kFeatureLeaf, 0);
    const platform::CpuidResult extended = cpuid(kExtendedFeatureLeaf, 0);
    // This and has_sse must be set before has_ext_mmx, which is derived from them.
    is_amd = IsAmd(cpuid(kVendorLeaf, 0));
    has_mmx = Bit(features.edx, 23);
    has_sse = Bit(features.edx, 25);
    has_sse2 = Bit(features.edx, 26);
    has_sse3 = Bit(features.ecx, 0);
    has_ssse3 = Bit(features.ecx, 9);
    has_3dnow = Bit(extended.edx, 31);
    // Elsewhere the integer extensions came with SSE.
    has_ext_mmx = is_amd ? Bit(extended.edx, 22) : has_sse;
}

uint32_t CpuInfo::EncoderCpuMask() const {
    // A flag counts as 0 or 1, so each product is either the whole mask bit or nothing.
    return has_mmx * kCpuMmx | has_ext_mmx * kCpuMmxExt | has_sse * kCpuSse | has_sse2 * kCpuSse2 |
           has_3dnow * kCpu3DNow | has_sse3 * kCpuSse3 | has_ssse3 * kCpuSsse3;
}

void FillEncoderCpuMask(CH264VidEncParams& params) {
    if (params.core.cpu_mask == kDetectCpuMask) params.core.cpu_mask = static_cast<int32_t>(CpuInfo().EncoderCpuMask());
}

}  // namespace encoder
