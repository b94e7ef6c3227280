// The steps of encode_mb_p that also serve on their own.
#pragma once

#include <optional>

#include "H264VidEncode/src/motion/PartitionSearch.h"

namespace encoder {

// An inter candidate of a P slice: P_Skip when it has a skip vector, else a partitioning from the search results.
struct PCandidate {
    BlockSize shape = k16x16;
    std::optional<MotionVector> skip_mv;  // Its luma prediction must stand in skip_pred.
};

// Stores the motion and codes the residual. A P_Skip candidate that turns out to need one becomes P_L0_16x16.
void code_p_candidate(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PCandidate& candidate,
                      const ME_PARTITION_RESULTS& results);

// Whether the sub-partitions of every 8x8 block refer to an area within MaxSubMbRectSize (H.264 A.3.3).
bool check_sub_mb_rect_size(const ME_PARTITION_RESULTS& results);

}  // namespace encoder
