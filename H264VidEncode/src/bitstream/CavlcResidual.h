// residual_block_cavlc() (H.264 7.3.5.3.2, 9.2).
#pragma once

#include <cstdint>

#include "H264VidEncode/src/bitstream/BitWriter.h"

namespace encoder {

inline constexpr int kChromaDcNc = -1;

// `count` levels in scan order, `step` apart: 4 for each of the four blocks into which an 8x8 block is dealt out.
// Bit i of `nonzero` is set exactly where level i is not zero; the writer reads no other level. The record fits two
// registers, so that it is not passed through memory.
struct CavlcLevels {
    const int16_t* first;
    uint8_t count;
    uint8_t step;
    uint16_t nonzero;
};

// `nC` is the number of levels that the neighbours lead one to expect, or kChromaDcNc. Returns TotalCoeff.
//
// Only the High profile allows the long escape codes that levels beyond +-2063 may need.
int cavlc_write_residual_block(BIT_WRITER& bs, CavlcLevels levels, int nC);

void cavlc_write_empty_block(BIT_WRITER& bs, int nC);

}  // namespace encoder
