/*
 * Builds the cost table of a QP on its first request, under one lock shared by all QPs, and hands
 * later callers the finished table without locking.
 */
#include "H264VidEncode/src/core/MvCostTables.h"

#include <atomic>
#include <mutex>

#include "H264VidEncode/src/bitstream/BitWriter.h"

namespace encoder {

const uint16_t* mv_cost_table(int qp) {
    // Zero-initialised storage: the pages of a table that nobody asks for are never touched.
    static std::array<uint16_t, 2 * kMaxMvDifference + 1> tables[kMaxQp + 1];
    static std::atomic<bool> ready[kMaxQp + 1];
    static std::mutex building;

    uint16_t* centre = tables[qp].data() + kMaxMvDifference;
    if (ready[qp].load(std::memory_order_acquire)) return centre;

    const std::lock_guard lock(building);
    // Another thread may have built the table while this one waited for the lock, so the flag is
    // tested again.
    if (!ready[qp].load(std::memory_order_relaxed)) {
        for (int d = 0; d <= kMaxMvDifference; ++d) {
            centre[d] = centre[-d] = static_cast<uint16_t>(MV_COST_LAMBDA[qp] * se_length(d));
        }
        ready[qp].store(true, std::memory_order_release);
    }
    return centre;
}

}  // namespace encoder
