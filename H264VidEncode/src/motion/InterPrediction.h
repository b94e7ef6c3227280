// Motion-compensated prediction of the current macroblock.
#pragma once

#include "H264VidEncode/src/macroblock/WorkRecord.h"

namespace encoder {

// The motion of one partition; a list that it does not use has a negative index.
struct BlockMotion {
    bool operator==(const BlockMotion&) const = default;
    bool is_bipredicted() const { return ref_idx[0] >= 0 && ref_idx[1] >= 0; }
    int first_list() const { return ref_idx[0] >= 0 ? 0 : 1; }

    PerList<int8_t> ref_idx;
    PerList<MotionVector> mv;
};

// Predicts the luma partition at `block` into its place in the macroblock at `dst`. The vector may point anywhere.
void get_luma_prediction(const MB_WORK_RECORD& work, const REF_LIST_ENTRY& reference, BlockSize size, int block,
                         MotionVector mv, uint8_t* dst, ptrdiff_t dst_stride);

// The same from one list or both.
void predict_luma(const MB_WORK_RECORD& work, BlockSize size, int block, const BlockMotion& motion, uint8_t* dst,
                  ptrdiff_t stride);

// Fills skip_pred with the luma prediction of the direct motion, which must be valid.
void predict_direct_luma(MB_WORK_RECORD& work);

// These predict the motion in the macroblock record into the reconstructed picture. The luma of P_Skip and of direct
// blocks is taken from skip_pred.
void build_inter_prediction(const MB_WORK_RECORD& work, SliceType slice_type);
void build_chroma_prediction(const MB_WORK_RECORD& work, SliceType slice_type);

}  // namespace encoder
