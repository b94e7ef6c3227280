// The slice that is being coded: its header values, the state of its entropy coder and its current macroblocks.
#pragma once

#include <array>

#include "H264VidEncode/src/bitstream/BitWriter.h"
#include "H264VidEncode/src/bitstream/CabacEncoder.h"
#include "H264VidEncode/src/core/PictureTypes.h"
#include "H264VidEncode/src/macroblock/NoiseReduction.h"
#include "H264VidEncode/src/macroblock/WorkRecord.h"

namespace encoder {

// All that writing a macroblock changes. Copying it aside and back takes the macroblock out of the slice again.
struct EntropyState {
    BIT_WRITER slice_writer;  // stale while the arithmetic coder runs
    CABAC_ENCODER cabac;
    int QP_prev = 0;  // QP_Y,PRED
    int mb_skip_run = 0;
    int prev_mb_qp_delta = 0;
};

struct SLICE_CONTEXT {
    int slice_num = 0;
    SliceType slice_type = SliceType::I;
    int slice_qp = 0;
    int first_mb_addr = 0;
    int last_mb_addr = 0;  // inclusive; brought in when the slice is cut by size
    std::array<int, 2> num_ref_idx_active_minus1{};
    bool MbaffFrameFlag = false;

    // Copies from the picture parameter set.
    bool entropy_coding_mode_flag = false;
    bool transform_8x8_mode_flag = false;
    bool constrained_intra_pred_flag = false;

    // The macroblock writers keep this up to date, and give a macroblock without mb_qp_delta the QP_Y that it inherits.
    EntropyState entropy;

    NOISE_REDUCTION_STATS* noise_reduction = nullptr;  // those of this slice number; null while it is off
    std::array<MB_WORK_RECORD, 2> mb_work;             // the second is the bottom macroblock of an MBAFF pair
};

}  // namespace encoder
