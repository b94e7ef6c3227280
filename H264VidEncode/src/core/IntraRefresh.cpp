/*
 * Keeps a countdown for each macroblock, which is due for intra coding at 0. Coded P pictures move
 * the countdowns on through advance, and a due one restarts from its own period. Without a period
 * there are no arrays, and the counting methods do nothing.
 */
#include "H264VidEncode/src/core/IntraRefresh.h"

#include <algorithm>
#include <limits>
#include <random>

namespace encoder {

IntraRefresh::IntraRefresh(int mb_count, int period, const Allocator& allocator) {
    if (period < 1) return;
    // The periods are stored in 16 bits; a longer one would be cut to its low bits.
    period = std::min<int>(period, std::numeric_limits<uint16_t>::max());
    countdowns_ = allocator.NewArray<uint32_t>(mb_count, "create_picture_coder()");
    periods_ = allocator.NewArray<uint16_t>(mb_count, "create_picture_coder()");

    std::minstd_rand generator;  // its sequence is the same in every standard library
    for (uint32_t& countdown : countdowns_) countdown = generator() % period;
    std::fill(periods_.begin(), periods_.end(), period);
}

void IntraRefresh::set_periods(std::span<const uint16_t> periods) {
    std::copy_n(periods.begin(), std::min(periods.size(), periods_.size()), periods_.begin());
}

int IntraRefresh::count_due(int mb_count) const {
    return countdowns_ ? static_cast<int>(std::count(countdowns_.begin(), countdowns_.begin() + mb_count, 0U)) : 0;
}

void IntraRefresh::advance(int first_address, int last_address) {
    if (!countdowns_) return;
    for (int address = first_address; address <= last_address; ++address) {
        uint32_t& countdown = countdowns_[address];
        // With a period of 3 the countdown goes 0, 2, 1, 0, so the macroblock is due in every
        // third picture.
        countdown = (countdown == 0 ? periods_[address] : countdown) - 1;
    }
}

}  // namespace encoder
