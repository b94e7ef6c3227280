// The encoder's kernels, chosen for a processor mask. Every choice gives the same results.
#pragma once

#include "H264VidEncode/src/dsp/Activity.h"
#include "H264VidEncode/src/dsp/CpuMask.h"
#include "H264VidEncode/src/dsp/Deblock.h"
#include "H264VidEncode/src/dsp/HalfSample.h"
#include "H264VidEncode/src/dsp/Intra.h"
#include "H264VidEncode/src/dsp/Margins.h"
#include "H264VidEncode/src/dsp/MotionComp.h"
#include "H264VidEncode/src/dsp/Pixel.h"
#include "H264VidEncode/src/dsp/Quant.h"
#include "H264VidEncode/src/dsp/Transform.h"

namespace encoder {

struct EncoderDspTables {
    PIXEL_DSP_TABLE pixel;
    QUANT_DSP_TABLE quant;
    LUMA_MC_DSP_TABLE luma_mc;
    TRANSFORM_DSP_TABLE transform;
    CHROMA_MC_DSP_TABLE chroma_mc;
    INTRA_DSP_TABLE intra;
    ACTIVITY_DSP_TABLE activity;
    MARGIN_DSP_TABLE margins;
    HALF_SAMPLE_DSP_TABLE half_sample;
    DEBLOCK_DSP_TABLE deblock;
};

// The tables are constant and live as long as the process, so instances with different masks never disturb each other.
const EncoderDspTables& init_dsp_tables(uint32_t cpu_mask);

inline const MetricSet& select_metric_satd(const EncoderDspTables& dsp) { return dsp.pixel.satd; }
inline const MetricSet& select_metric_sad(const EncoderDspTables& dsp) { return dsp.pixel.sad; }

}  // namespace encoder
