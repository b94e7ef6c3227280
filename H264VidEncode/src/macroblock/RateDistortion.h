// The cost J = D + lambda * R of a candidate that is coded for real: D is the squared error of its reconstruction, R
// the bits of a trial CABAC write, and 0 in a CAVLC slice.
//
// The candidate stays in the records and the reconstruction, and the slice's stream is untouched. A caller that keeps a
// candidate codes it again.
#pragma once

#include "H264VidEncode/src/macroblock/PMacroblock.h"

namespace encoder {

// floor(230.4 * 2^((QP - 12) / 3)), the Lagrange multiplier in 256ths.
inline constexpr auto RD_LAMBDA = [] {
    constexpr double kThirdsOfAnOctave[3] = {1, 1.2599210498948732, 1.5874010519681994};
    std::array<int, kMaxQp + 1> table{};
    for (int qp = 0; qp <= kMaxQp; ++qp) table[qp] = static_cast<int>(14.4 * kThirdsOfAnOctave[qp % 3] * (1 << qp / 3));
    return table;
}();

int rdo_encode_mb_p(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PCandidate& candidate,
                    const ME_PARTITION_RESULTS& results);

// The type, the luma modes and their predictions are as the intra decision left them; the chroma mode is chosen here.
int rdo_encode_mb_i(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work);

}  // namespace encoder
