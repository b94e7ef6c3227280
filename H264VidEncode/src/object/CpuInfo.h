// Asks the processor which instruction sets it has, and turns the answer into the mask that selects the kernels.
#pragma once

#include <cstdint>

#include "H264VidEncode/src/object/EncParams.h"
#include "platform/Platform.h"

namespace encoder {

struct CpuInfo {
    using CpuidFunction = platform::CpuidResult (*)(uint32_t leaf, uint32_t subleaf);

    // `cpuid` answers zeros for a leaf that does not exist.
    explicit CpuInfo(CpuidFunction cpuid = platform::Cpuid);

    uint32_t EncoderCpuMask() const;

    bool is_amd = false;
    bool has_mmx = false;
    bool has_ext_mmx = false;
    bool has_3dnow = false;
    bool has_sse = false;
    bool has_sse2 = false;
    bool has_sse3 = false;
    bool has_ssse3 = false;
};

// Replaces kDetectCpuMask by this processor's mask; any other mask stays.
void FillEncoderCpuMask(CH264VidEncParams& params);

}  // namespace encoder
