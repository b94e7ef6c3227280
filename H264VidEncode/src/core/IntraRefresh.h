// Forces each macroblock to be intra once in so many P pictures, so that a damaged picture heals without a key frame.
#pragma once

#include <cstdint>
#include <span>

#include "common/Memory.h"

namespace encoder {

// Macroblocks are named by their address.
class IntraRefresh {
public:
    // A period below 1 switches refresh off. The macroblocks start at scattered points of the period, the same in every
    // run. Throws std::bad_alloc.
    IntraRefresh(int mb_count, int period, const Allocator& allocator);

    // The periods with which the countdowns restart from now on. A period of 0 never ends.
    void set_periods(std::span<const uint16_t> periods);

    bool is_due(int address) const { return countdowns_ && countdowns_[address] == 0; }

    // How many of the first `mb_count` macroblocks are due.
    int count_due(int mb_count) const;

    // A P picture has passed over these macroblocks; both addresses are inclusive.
    void advance(int first_address, int last_address);

private:
    Buffer<uint32_t> countdowns_;
    Buffer<uint16_t> periods_;
};

}  // namespace encoder
