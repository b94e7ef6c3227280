// The distortion of the current macroblock's partitions at any vector into one reference picture.
//
// The 41 partitions of a macroblock mostly try the same few vectors, and both SAD and SATD are sums over 4x4 blocks. So
// a vector is measured once, for all sixteen blocks, and each partition that comes to it later adds up its own.
#pragma once

#include <array>
#include <bit>
#include <climits>
#include <cstring>

#include "H264VidEncode/src/dsp/Lanes.h"
#include "H264VidEncode/src/macroblock/WorkRecord.h"
#include "H264VidEncode/src/motion/QpelPlanes.h"

namespace encoder {

template <BlockSize Size>
inline int partition_cost(const BlockCosts& costs, int block) {
    if constexpr (Size == k4x4) {
        return costs[block];
    } else if constexpr (Size == k8x8) {
        // The top word of the product gathers all four, whose sum is at most 32640.
        uint64_t four = 0;
        std::memcpy(&four, &costs[block], sizeof four);
        return static_cast<int>(four * 0x0001'0001'0001'0001 >> 48);
    } else if constexpr (Size == k16x8 || Size == k16x16) {
        // The costs of a row of 8x8 blocks lie side by side. No cost exceeds 0x3FFF, so those of both rows still add up
        // within a signed word before the sum widens. Both rows start on 16 bytes.
        const auto row = [&](int first) {
            return lanes::words(_mm_load_si128(reinterpret_cast<const __m128i*>(&costs[first])));
        };
        lanes::Words sum = row(block);
        if constexpr (Size == k16x16) sum += row(block + 8);
        return lanes::sum(lanes::sum_pairs(sum));
    } else {
        constexpr BlockSize kHalf = is_sub_partition(Size) ? k4x4 : k8x8;
        constexpr int kSecondHalf = Size == k8x4 ? 1 : Size == k4x8 ? 2 : 8;
        return partition_cost<kHalf>(costs, block) + partition_cost<kHalf>(costs, block + kSecondHalf);
    }
}

// A vector in whole or quarter samples as one number, so that a step is one addition and a choice one conditional move.
// Rows are a little more than 65536 apart, which gives nearby vectors different low bits. Any vector has a key
// of its own; x() and y() recover those within the limits of a level.
class GridPoint {
public:
    constexpr GridPoint(int x, int y) : key_(x + y * (0x10000 + kSkew)) {}
    constexpr explicit GridPoint(int key) : key_(key) {}

    constexpr int key() const { return key_; }
    constexpr int x() const { return static_cast<int16_t>(key_) - kSkew * y(); }
    constexpr int y() const { return (key_ + 0x8000) >> 16; }

    constexpr GridPoint operator+(GridPoint step) const { return GridPoint(key_ + step.key_); }
    constexpr GridPoint operator*(int factor) const { return GridPoint(key_ * factor); }

private:
    static constexpr int kSkew = 9;

    int key_;
};

inline constexpr GridPoint kUp = {0, -1}, kDown = {0, 1}, kLeft = {-1, 0}, kRight = {1, 0};

// The vectors measured so far. Direct-mapped: a new vector may push an older one out, but never one of its neighbours.
template <unsigned Slots>
class CostMemo {
public:
    void clear() {
        keys_.fill(kEmpty);
        surrounded_.fill(kEmpty);
    }

    bool holds(GridPoint point) const { return keys_[slot(point)] == point.key(); }
    bool holds_neighbours_of(GridPoint point) const { return surrounded_[slot(point)] == point.key(); }
    const BlockCosts& operator[](GridPoint point) const { return costs_[slot(point)]; }

    // The costs of the vectors one step from `centre`. They share the scaling of its key, so that each costs one
    // addition and one mask to find.
    class Around {
    public:
        const BlockCosts& operator[](GridPoint step) const { return memo_.at_scaled(centre_ + scaled(step)); }

    private:
        friend CostMemo;
        Around(const CostMemo& memo, GridPoint centre) : memo_(memo), centre_(scaled(centre)) {}

        const CostMemo& memo_;
        unsigned centre_;
    };
    Around around(GridPoint centre) const { return {*this, centre}; }

    // The place for the costs of a vector that it does not hold.
    BlockCosts& claim(GridPoint point);

    // Has `measure` called for each neighbour that it does not hold.
    template <class Measure>
    void surround(GridPoint centre, Measure measure);

private:
    static constexpr int kEmpty = INT_MIN;
    static size_t slot(GridPoint point) { return static_cast<unsigned>(point.key()) % Slots; }
    // A key in bytes of costs: it wraps around the memo as the key does, since the memo's size divides 2^32.
    static unsigned scaled(GridPoint point) { return static_cast<unsigned>(point.key()) * sizeof(BlockCosts); }
    const BlockCosts& at_scaled(unsigned key) const {
        return *reinterpret_cast<const BlockCosts*>(reinterpret_cast<const char*>(costs_.data()) + key % sizeof costs_);
    }

    std::array<int, Slots> keys_, surrounded_;
    std::array<BlockCosts, Slots> costs_;
    static_assert(std::has_single_bit(sizeof costs_),
                  "a scaled key wraps around the memo only if its size divides 2^32");
};

class SearchArea {
public:
    // Forgets what was measured before.
    void open(const MB_WORK_RECORD& work, const REF_LIST_ENTRY& reference);

    const MB_WORK_RECORD& work() const { return *work_; }

    // Predicts every partition of one size into its place in `prediction`, each at the vector that the search found
    // for it: `found[block].mv` for the first block of each. The kernel and stride are held apart from the members,
    // since every call of the kernel could change those as far as the compiler knows, and the loop is unrolled so
    // that each block's place is a constant.
    template <BlockSize Size, class Found>
    void predict_partitions(const Found& found, LumaSamples& prediction) const {
        const auto kernel = work_->dsp->luma_mc.partition_avg[Size];
        const ptrdiff_t stride = stride_;
#pragma GCC unroll 16
        for (const int block : kFirstBlocks<Size>) {
            const MotionVector mv = found[block].mv;
            const QpelSources sources = qpel_sources(fractions_, stride, mv.x + 4 * BLOCK_XY_TABLE[block].x,
                                                     mv.y + 4 * BLOCK_XY_TABLE[block].y);
            kernel(&prediction[block_offset(block)], kMbSize, sources.first, sources.second, stride);
        }
    }

    // Measures the average of two predictions by the picture's metric.
    BlockCosts measure(const LumaSamples& a, const LumaSamples& b) const;

    // SADs by whole-sample vector. The memo holds nothing outside the macroblock's search window.
    const auto& whole() const { return whole_; }
    // Moves the vector to the nearest point of the window, and makes the memo hold that.
    [[gnu::always_inline]] void reach_whole(int& x, int& y) {
        if (whole_.holds({x, y})) [[likely]]
            return;
        const GridPoint point = measure_clamped(x, y);
        x = point.x();
        y = point.y();
    }
    // Makes it hold the four neighbours; false on the edge of the window.
    bool surround_whole(GridPoint point) {
        if (whole_.holds_neighbours_of(point)) [[likely]]
            return true;
        return measure_whole_around(point);
    }

    // The picture's metric by quarter-sample vector. A vector beyond the level's limits costs more than any other.
    const auto& quarter() const { return quarter_; }
    void reach_quarter(GridPoint point) {
        if (!quarter_.holds(point)) [[unlikely]]
            measure_quarter(point);
    }
    void surround_quarter(GridPoint point) {
        if (!quarter_.holds_neighbours_of(point)) [[unlikely]]
            measure_quarter_around(point);
    }

private:
    void measure_whole(GridPoint point);
    GridPoint measure_clamped(int x, int y);
    bool measure_whole_around(GridPoint centre);
    void measure_quarter(GridPoint point);
    void measure_quarter_around(GridPoint centre);

    const MB_WORK_RECORD* work_;
    const uint8_t* samples_;   // At the macroblock's position.
    QpelFractions fractions_;  // Likewise.
    ptrdiff_t stride_;
    BlockCostKernel metric_;
    PreparedSource source_;
    CostMemo<64> whole_;
    CostMemo<128> quarter_;
};

}  // namespace encoder
