// Intra prediction of the current macroblock: which neighbours exist, which modes they allow, and the predictions.
#pragma once

#include "H264VidEncode/src/macroblock/WorkRecord.h"

namespace encoder {

// Must run before anything else here, once the macroblocks before this one are coded.
void intra_neighbour_masks(MB_WORK_RECORD& work, bool constrained_intra_pred);

// Predicts into intra16x16_pred[mode]. False, with nothing written, when the mode's neighbours are missing.
bool intra_pred_16x16(MB_WORK_RECORD& work, Intra16x16Mode mode);

bool intra_chroma_mode_check(const MB_WORK_RECORD& work, IntraChromaMode mode);

// Predicts both planes in place in the reconstruction.
void predict_intra_chroma(const MB_WORK_RECORD& work, IntraChromaMode mode);

// The predictions of one 4x4 or 8x8 luma block from the reconstruction as it stands.
template <int N>
class IntraBlockPredictor {
public:
    // `block` is the first luma block that it covers.
    IntraBlockPredictor(const MB_WORK_RECORD& work, int block);

    const IntraEdge<N>& edge() const { return edge_; }
    bool allows(IntraMode mode) const { return (allowed_modes_ >> mode & 1) != 0; }
    void predict(IntraMode mode, uint8_t* dst, ptrdiff_t stride) const { kernels_[mode](edge_, dst, stride); }

private:
    IntraEdge<N> edge_;
    const EdgePredictors<N>& kernels_;
    uint32_t allowed_modes_;
};

// predIntra4x4PredMode or predIntra8x8PredMode of the block that starts at `block`. `modes` are those chosen so far in
// the current macroblock.
IntraMode predicted_intra_mode(const MB_WORK_RECORD& work, int block, const PerBlock<IntraMode>& modes);

}  // namespace encoder
