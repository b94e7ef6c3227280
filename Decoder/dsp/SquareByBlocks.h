// The residual of an 8x8 square as that of its four 4x4 blocks, for kernel sets that have nothing faster.
#pragma once

#include <cstring>

#include "Decoder/dsp/DecoderDsp.h"

namespace decoder {

template <auto AddA, auto AddB, auto AddDC>
void DequantIdctSquareByBlocks(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale, int qpDiv6,
                               const int16_t* dc) {
    for (int block = 0; block < 4; ++block, levels += 16) {
        uint64_t rows[4];
        std::memcpy(rows, levels, sizeof rows);
        const bool hasLevels = (rows[0] | rows[1] | rows[2] | rows[3]) != 0;
        uint8_t* corner = dst + 4 * (block / 2 * stride + block % 2);
        if (hasLevels && dc)
            AddA(corner, stride, levels, scale, qpDiv6, dc[block]);
        else if (hasLevels)
            AddB(corner, stride, levels, scale, qpDiv6);
        else if (dc)
            AddDC(corner, stride, dc[block]);
    }
}

}  // namespace decoder
