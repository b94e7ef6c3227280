// Turns an intra decision into levels and a reconstruction.
#pragma once

#include "H264VidEncode/src/macroblock/WorkRecord.h"

namespace encoder {

// Codes the N x N luma block at `block`, whose prediction stands in the reconstruction. Returns its bits of the mask.
template <int N>
uint32_t encode_intra_block(MB_WORK_RECORD& work, int block);

// Codes luma and chroma with the mb_type and the modes in the records, and completes the macroblock record. Intra_16x16
// takes its prediction from intra16x16_pred, and Intra_4x4 from intra_nxn_pred.
void encode_intra_mb(MB_WORK_RECORD& work);

}  // namespace encoder
