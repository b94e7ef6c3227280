// What a motion-vector difference costs, in units of the distortion metric.
#pragma once

#include <array>
#include <cstdint>

#include "H264VidEncode/src/core/PictureTypes.h"

namespace encoder {

// The weight of one bit by QP: max(1, round(2^((QP - 12) / 6))).
inline constexpr std::array<int, kMaxQp + 1> MV_COST_LAMBDA = {
    1, 1, 1, 1, 1, 1, 1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  3,  3,  3,  4,  4,  4,
    5, 6, 6, 7, 8, 9, 10, 11, 13, 14, 16, 18, 20, 23, 25, 29, 32, 36, 40, 45, 51, 57, 64, 72, 81, 91};

inline constexpr int kMaxMvDifference = 16384;

// The MV_COST_TABLE of a QP, by its centre: entry d, for |d| <= kMaxMvDifference, is lambda times the length of the
// se(v) code of d. A table is built on first use and then serves every encoder of the process.
const uint16_t* mv_cost_table(int qp);

}  // namespace encoder
