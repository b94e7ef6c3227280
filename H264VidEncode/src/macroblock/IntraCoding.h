// Turns an intra decision into levels and a reconstruction.
#pragma once

#include "H264VidEncode/src/macroblock/IntraPrediction.h"

namespace encoder {

// Predicts, codes and reconstructs the N x N luma block at `block`. Returns its bits of nonzero_block_mask.
template <int N>
uint32_t encode_intra_block(MB_WORK_RECORD& work, int block, const IntraBlockPredictor<N>& predictor, IntraMode mode);

// The same for all luma, with the mb_type and the modes in the records. Intra_16x16 takes its prediction from
// intra16x16_pred.
uint32_t encode_intra_luma(MB_WORK_RECORD& work);

// Codes the chroma and completes the macroblock record.
void complete_intra_mb(MB_WORK_RECORD& work, uint32_t luma_block_mask);

}  // namespace encoder
