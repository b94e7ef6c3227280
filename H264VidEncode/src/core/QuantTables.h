// The forward quantiser of every quantiser index, as multipliers that spare the macroblock coders every division.
//
// A coefficient c becomes the level sign(c) * (((|c| + f) * mf) >> 16).
#pragma once

#include <array>
#include <cstdint>

#include "H264VidEncode/src/core/PictureTypes.h"

namespace encoder {

// A quantiser index is a QP, or one of three steps beyond QP 51 that keep only the lowest 3x3, 2x2 or 1x1
// frequencies of a block. Rate control takes those when its buffer is about to run dry.
inline constexpr int kMaxQuantIndex = 54;

// In raster order. Always f * mf <= 32768.
template <int kCoefficients>
struct QuantFactors {
    alignas(16) std::array<uint16_t, kCoefficients> mf;
    alignas(16) std::array<uint16_t, kCoefficients> f;
};

struct QUANT_SET {
    QuantFactors<16> intra4x4;
    QuantFactors<16> inter4x4;
    QuantFactors<64> intra8x8;
    QuantFactors<64> inter8x8;
};

// QPc of a luma QP (H.264 8.5.8).
int chroma_qp(int qp, int chroma_qp_index_offset);

class QuantTables {
public:
    explicit QuantTables(int chroma_qp_index_offset);

    // Both take the quantiser index of the macroblock.
    const QUANT_SET& luma(int quant_index) const { return sets_[quant_index]; }
    const QUANT_SET& chroma(int quant_index) const { return sets_[chroma_set_[quant_index]]; }

private:
    static constexpr int kCoarseSteps = kMaxQuantIndex - kMaxQp;

    // The luma sets of all quantiser indices, then the chroma sets of those beyond QP 51.
    std::array<QUANT_SET, kMaxQuantIndex + 1 + kCoarseSteps> sets_;
    std::array<uint8_t, kMaxQuantIndex + 1> chroma_set_;
};

}  // namespace encoder
