// Writes a macroblock, as its encoder left it in the records, into the slice data (H.264 7.3.4, 7.3.5).
//
// Every function returns the bits written, with whatever precedes the macroblock: skip run, skip flag, field flag. A
// macroblock that carries no mb_qp_delta gets the QP_Y that a decoder infers for it.
#pragma once

#include "H264VidEncode/src/core/SliceContext.h"

namespace encoder {

// Each serves I, P and B slices.
int cavlc_write_mb(SLICE_CONTEXT& slice, const MB_WORK_RECORD& work);
int cabac_write_mb(SLICE_CONTEXT& slice, const MB_WORK_RECORD& work);

// What cabac_write_mb() would return. The slice and the records stay as they are.
int rdo_cabac_bits_mb(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work);

}  // namespace encoder
