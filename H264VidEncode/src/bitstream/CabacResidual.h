// residual_block_cabac() (H.264 7.3.5.3.3, 9.3.3.1.3).
#pragma once

#include "H264VidEncode/src/bitstream/CabacEncoder.h"
#include "H264VidEncode/src/bitstream/MacroblockSyntax.h"

namespace encoder {

// Writes what follows coded_block_flag in a block that has a level: the significance map, then the levels.
void cabac_write_residual_block(CABAC_ENCODER& cabac, const ResidualBlock& block, bool field_coded);

}  // namespace encoder
