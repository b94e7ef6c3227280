// The motion search of one partition in one reference picture: a descent on whole samples by SAD, then one on quarter
// samples by the picture's metric. Every cost includes the bits of the vector difference, and among equal costs the
// vector that was tried first stays.
#pragma once

#include <span>

#include "H264VidEncode/src/macroblock/WorkRecord.h"
#include "H264VidEncode/src/motion/QpelPlanes.h"

namespace encoder {

struct ME_RESULT {
    MotionVector mv;
    int cost;  // Includes mv_cost.
    int mv_cost;
};

// A reference picture as the current macroblock sees it.
struct SearchArea {
    SearchArea() = default;
    SearchArea(const MB_WORK_RECORD& macroblock, const REF_LIST_ENTRY& reference);

    const MB_WORK_RECORD* work;
    LumaPlanes planes;  // At the macroblock's position.
    ptrdiff_t stride;
};

// Starts from the cheapest of the predictor and the candidates. Under kToolRefineWinnerOnly it stops at whole samples.
ME_RESULT search_partition(const SearchArea& area, BlockSize size, int block, MotionVector predictor,
                           std::span<const MotionVector> candidates);

// The quarter-sample stage alone, from `start`.
ME_RESULT refine_partition(const SearchArea& area, BlockSize size, int block, MotionVector predictor,
                           MotionVector start);

}  // namespace encoder
