// The kernels and the workers with which the look-ahead does its passes.
#pragma once

#include "H264VidEncode/src/core/H264Threads.h"
#include "H264VidEncode/src/dsp/DspTables.h"
#include "H264VidEncode/src/lookahead/LowResKernels.h"

namespace encoder {

struct LowResTools {
    const EncoderDspTables& dsp;
    LOWRES_DSP_TABLE kernels;
    ThreadsPtr pool;
};

// The look-ahead gives way to the coding proper.
constexpr JobLabel LowResJob(const char* name) { return {name, platform::ThreadPriority::BelowNormal}; }

}  // namespace encoder
