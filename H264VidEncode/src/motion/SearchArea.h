// The distortion of the current macroblock's partitions at any vector into one reference picture.
//
// The 41 partitions of a macroblock mostly try the same few vectors, and both SAD and SATD are sums over 4x4 blocks. So
// a vector is measured once, for all sixteen blocks, and each partition that comes to it later adds up its own.
#pragma once

#include <array>
#include <cstring>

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
    } else {
        constexpr BlockSize kHalf = Size == k16x16 ? k16x8 : is_sub_partition(Size) ? k4x4 : k8x8;
        constexpr int kSecondHalf = Size == k8x4 ? 1 : Size == k4x8 ? 2 : Size == k16x8 ? 4 : 8;
        return partition_cost<kHalf>(costs, block) + partition_cost<kHalf>(costs, block + kSecondHalf);
    }
}

// A vector as one number, so that a step to a neighbour is one addition. The low bits of nearby vectors differ.
class GridPoint {
public:
    constexpr GridPoint(int x, int y) : key_(x + y * kRow) {}

    constexpr int key() const { return key_; }
    constexpr int y() const { return (key_ + kBias * kRow + kRow / 2) / unsigned{kRow} - kBias; }
    constexpr int x() const { return key_ - y() * kRow; }
    constexpr GridPoint operator+(GridPoint step) const { return GridPoint(key_ + step.key_, 0); }

private:
    static constexpr int kRow = 32768 + 11;
    static constexpr int kBias = 8192;

    int key_;
};

class SearchArea {
public:
    // Forgets what was measured before.
    void open(const MB_WORK_RECORD& work, const REF_LIST_ENTRY& reference);

    const MB_WORK_RECORD& work() const { return *work_; }

    // By SAD, at a vector in whole samples.
    const BlockCosts& at_whole(GridPoint point) {
        if (!whole_.holds(point)) [[unlikely]]
            measure_whole(point);
        return whole_.costs[Memo::slot(point)];
    }

    // By the picture's metric, at a vector in quarter samples.
    const BlockCosts& at_quarter(GridPoint point) {
        if (!quarter_.holds(point)) [[unlikely]]
            measure_quarter(point);
        return quarter_.costs[Memo::slot(point)];
    }

private:
    // Direct-mapped: a result stays valid until the next request.
    struct Memo {
        static constexpr int kSlots = 128;
        static unsigned slot(GridPoint point) { return static_cast<unsigned>(point.key()) % kSlots; }
        bool holds(GridPoint point) const { return keys[slot(point)] == point.key(); }
        BlockCosts& claim(GridPoint point);

        std::array<int, kSlots> keys;
        std::array<BlockCosts, kSlots> costs;
    };

    void measure_whole(GridPoint point);
    void measure_quarter(GridPoint point);

    const MB_WORK_RECORD* work_;
    LumaPlanes planes_;  // At the macroblock's position.
    ptrdiff_t stride_;
    BlockCostKernel metric_;
    Memo whole_, quarter_;
};

// Measures a prediction of the whole macroblock by the picture's metric.
void measure_prediction(const MB_WORK_RECORD& work, const LumaSamples& prediction, BlockCosts& costs);

}  // namespace encoder
