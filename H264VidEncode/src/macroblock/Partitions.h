// The partitions of an inter macroblock (H.264 Tables 7-13, 7-14, 7-17 and 7-18), in the order of the syntax.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "H264VidEncode/src/core/FixedList.h"
#include "H264VidEncode/src/macroblock/MacroblockRecord.h"

namespace encoder {

// One bit for each list whose motion is written to the stream.
enum PredictionMode : uint8_t { kPredDirect = 0, kPredL0 = 1, kPredL1 = 2, kPredBi = 3 };

struct Partition {
    bool uses(int list) const { return (mode >> list & 1) != 0; }

    BlockSize size;
    uint8_t block;  // Its top-left luma block.
    PredictionMode mode;
};

using PartitionList = FixedList<Partition, kLumaBlocks>;

// The parts that have a reference index of their own. A direct macroblock is four direct 8x8 blocks, P_Skip one 16x16.
PartitionList mb_partitions(const MACROBLOCK_RECORD& mb, SliceType slice_type);

// The parts that have a motion vector of their own: the same, with each 8x8 block split by its sub_mb_type.
PartitionList motion_partitions(const MACROBLOCK_RECORD& mb, SliceType slice_type);

// The type numbers of given partitionings. A 16x16 type has no second partition.
uint8_t p_mb_type(BlockSize size);
uint8_t p_sub_mb_type(BlockSize size);
uint8_t b_mb_type(BlockSize size, PredictionMode first, PredictionMode second);
uint8_t b_sub_mb_type(BlockSize size, PredictionMode mode);

constexpr int blocks_in(BlockSize size) { return kBlockWidth[size] * kBlockHeight[size] / 16; }
constexpr bool is_sub_partition(BlockSize size) { return blocks_in(size) < blocks_in(k8x8); }
constexpr int parts_in(BlockSize whole, BlockSize part) { return blocks_in(whole) / blocks_in(part); }

// How far apart the first blocks of consecutive partitions of one size are numbered.
inline constexpr PerBlockSize<uint8_t> kPartitionStep = {16, 4, 8, 4, 1, 2, 1};
// How many of them make up the macroblock or, below 8x8, the 8x8 block.
inline constexpr PerBlockSize<uint8_t> kPartitionCount = {1, 4, 2, 2, 4, 2, 2};

// The first blocks of all partitions of one size in the macroblock, in order.
template <BlockSize Size>
inline constexpr auto kFirstBlocks = [] {
    constexpr int kCount = kPartitionCount[Size];
    std::array<uint8_t, parts_in(k16x16, Size)> blocks{};
    for (int i = 0; i < parts_in(k16x16, Size); ++i) blocks[i] = i / kCount * 4 + i % kCount * kPartitionStep[Size];
    return blocks;
}();

// Sets the value of every block of a partition; `blocks` is indexed by luma4x4BlkIdx.
template <class T>
[[gnu::always_inline]] inline void fill_partition(T* blocks, BlockSize size, int block, T value) {
    T* first = blocks + block;
    switch (size) {
        case k16x16: std::fill_n(first, 16, value); break;
        case k16x8: std::fill_n(first, 8, value); break;
        case k8x16: std::fill_n(first + 8, 4, value); [[fallthrough]];
        case k8x8: std::fill_n(first, 4, value); break;
        case k8x4: first[0] = first[1] = value; break;
        case k4x8: first[0] = first[2] = value; break;
        default: first[0] = value; break;
    }
}

}  // namespace encoder
