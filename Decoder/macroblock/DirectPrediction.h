// What B macroblocks infer from distances in time: direct motion (H.264 8.4.1.2) and implicit weights (8.4.2.3.1).
#pragma once

#include <array>
#include <cstdint>

#include "Decoder/macroblock/CurrentMb.h"

namespace decoder {

inline constexpr unsigned kAllQuadrants = 0xF;

class DirectPredictor {
public:
    explicit DirectPredictor(const SliceParameters& slice);

    // Sets the reference indices and vectors of the quadrants whose bits are given, and says how finely these differ.
    Partitioning DeriveDirectMotion(CurrentMb& current, unsigned quadrants) const;

private:
    void ComputeDistScaleFactors(const SliceParameters& slice, MbStructure structure);

    // By `MbStructure` and index into list 0.
    std::array<std::array<int16_t, kMaxReferences>, 3> dist_scale_factor_{};
};

// Sets `implicit_weight` of the quadrants that predict from both lists.
void ComputeImplicitWeights(CurrentMb& current);

}  // namespace decoder
