// The residual of inter macroblocks, and the test whether one can do without.
#pragma once

#include "H264VidEncode/src/core/SliceContext.h"

namespace encoder {

// Predicts the motion in the macroblock record, chooses the transform size, and codes and reconstructs the residual.
// Small isolated levels are dropped.
void encode_inter_mb_residual(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work);

// False for the second macroblock of an MBAFF pair whose skipping would make a decoder infer the wrong frame/field
// mode.
bool skip_is_allowed(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work);

// With the P_Skip or direct motion in the record and its luma prediction in skip_pred: when no residual would be coded,
// reconstructs the macroblock, marks it skipped and returns true. B slices judge at half the quantiser step.
bool mb_skip_test(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder);

// Marks a P_Skip or direct macroblock that has no residual as skipped.
void finish_skip_mb(MACROBLOCK_RECORD& mb);

}  // namespace encoder
