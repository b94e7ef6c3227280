// Rate control within a slice: it watches the bits come in against the look-ahead's estimate, raises the QP before the
// buffer runs dry, and moves bits from busy macroblocks to calm ones, where the eye misses them more.
#pragma once

#include "H264VidEncode/src/lookahead/LowResResult.h"
#include "H264VidEncode/src/ratecontrol/BufferModel.h"
#include "H264VidEncode/src/ratecontrol/RcPicture.h"

namespace encoder {

struct RC_SLICE_STATE {
    int estimated_cost = 0;  // of all its macroblocks
    int base_qp = 0;
    bool adapts_to_activity = true;

    // Of the macroblocks so far. The QPs are those that the budget asked for, before any adaptation.
    int mbs_coded = 0;
    int bits_used = 0;
    int cost_used = 0;
    int qp_sum = 0;
    int64_t qscale_sum = 0;

    bool coded = false;
    int intra_mbs = 0;
    int inter_mbs = 0;  // skipped and direct ones included
};

// The cost of the coding that the look-ahead expects the macroblock to get.
inline int ExpectedCost(const LOWRES_MACROBLOCK& mb, PictureType type) {
    return type == PictureType::I ? mb.intra_cost : std::min(mb.intra_cost, mb.inter_cost);
}

// The QP of the slice's next macroblock, or kEmergencyQp.
int ChooseMacroblockQp(RC_SLICE_STATE& slice, const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv, int mb_address,
                       const LOWRES_MACROBLOCK& mb);

}  // namespace encoder
