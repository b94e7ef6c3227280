// What an intra macroblock may use of its neighbours: their samples (H.264 8.3.1.2) and their modes (8.3.1.1, 8.3.2.1).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "Decoder/macroblock/CurrentMb.h"

namespace decoder {

// Fills `mb.intra.available`; the macroblock's kind is set.
void SetIntraAvailability(CurrentMb& current);

// Follows the modes of a macroblock's blocks in decoding order, remembering the latest of each row and column.
class IntraModePredictor {
public:
    explicit IntraModePredictor(const CurrentMb& current);

    int PredIntraMode(int x, int y) const {
        const int8_t mode = std::min(left_[y], above_[x]);
        return mode == kIntraModeUnavailable ? kIntraNxNDcMode : mode;
    }

    // For a block that is `size` 4x4 blocks wide.
    void Record(int x, int y, int size, int mode) {
        std::fill_n(&left_[y], size, mode);
        std::fill_n(&above_[x], size, mode);
    }

    void Store(DECODER_MB_CONTEXT& context) const {
        context.right_intra_modes = left_;
        context.bottom_intra_modes = above_;
    }

private:
    std::array<int8_t, 4> left_{};
    std::array<int8_t, 4> above_{};
};

}  // namespace decoder
