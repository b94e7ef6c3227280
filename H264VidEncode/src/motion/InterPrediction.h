// Motion-compensated prediction of the current macroblock.
#pragma once

#include "H264VidEncode/src/macroblock/WorkRecord.h"

namespace encoder {

// Predicts the luma partition at `block` into its place in the macroblock at `dst`. The vector may point anywhere.
void get_luma_prediction(const MB_WORK_RECORD& work, const REF_LIST_ENTRY& reference, BlockSize size, int block,
                         MotionVector mv, uint8_t* dst, ptrdiff_t dst_stride);

// Fills skip_pred with the luma prediction of the direct motion, which must be valid.
void predict_direct_luma(MB_WORK_RECORD& work);

// These predict the motion in the macroblock record into the reconstructed picture. The luma of P_Skip and of direct
// blocks is taken from skip_pred.
void build_inter_prediction(const MB_WORK_RECORD& work, SliceType slice_type);
void build_chroma_prediction(const MB_WORK_RECORD& work, SliceType slice_type);

}  // namespace encoder
