// Enters the chosen motion in the macroblock record, with the vector differences that the stream will carry.
#pragma once

#include "H264VidEncode/src/motion/PartitionSearch.h"

namespace encoder {

// These also set mb_type.
void store_p_skip_motion(MB_WORK_RECORD& work, MotionVector skip_mv);
void store_direct_motion(MB_WORK_RECORD& work);
void store_p_motion(MB_WORK_RECORD& work, BlockSize shape, const ME_PARTITION_RESULTS& results);

// Stores both lists for the mb_type and sub_mb_type in the record.
void store_b_motion(MB_WORK_RECORD& work, const PerList<ME_PARTITION_RESULTS>& results);

}  // namespace encoder
