/*
 * Translates both ways between macroblock type numbers and lists of partitions. The tables are
 * indexed by type number, so partitions_of reads a row directly, while the functions that return a
 * type search for the matching row and give its index. The order of the rows is therefore the
 * numbering itself. mb_partitions and motion_partitions differ only in whether 8x8 blocks are
 * split further.
 */
#include "H264VidEncode/src/macroblock/Partitions.h"

namespace encoder {
namespace {

// A macroblock or sub-macroblock type: its partition size, and how the first and the further partitions are predicted.
struct Partitioning {
    bool operator==(const Partitioning&) const = default;

    BlockSize size;
    PredictionMode first;
    // The default makes a row with one mode equal to a wanted {size, mode}, which number_of relies
    // on.
    PredictionMode second = first;
};

// Table 7-13, followed by P_Skip.
constexpr Partitioning kPTypes[] = {{k16x16, kPredL0}, {k16x8, kPredL0}, {k8x16, kPredL0},
                                    {k8x8, kPredL0},   {k8x8, kPredL0},  {k16x16, kPredL0}};

// Table 7-17.
constexpr Partitioning kPSubTypes[] = {{k8x8, kPredL0}, {k8x4, kPredL0}, {k4x8, kPredL0}, {k4x4, kPredL0}};

// clang-format off
// Table 7-14 up to B_8x8.
constexpr Partitioning kBTypes[] = {
    {k8x8, kPredDirect},
    {k16x16, kPredL0}, {k16x16, kPredL1}, {k16x16, kPredBi},
    {k16x8, kPredL0, kPredL0}, {k8x16, kPredL0, kPredL0},
    {k16x8, kPredL1, kPredL1}, {k8x16, kPredL1, kPredL1},
    {k16x8, kPredL0, kPredL1}, {k8x16, kPredL0, kPredL1},
    {k16x8, kPredL1, kPredL0}, {k8x16, kPredL1, kPredL0},
    {k16x8, kPredL0, kPredBi}, {k8x16, kPredL0, kPredBi},
    {k16x8, kPredL1, kPredBi}, {k8x16, kPredL1, kPredBi},
    {k16x8, kPredBi, kPredL0}, {k8x16, kPredBi, kPredL0},
    {k16x8, kPredBi, kPredL1}, {k8x16, kPredBi, kPredL1},
    {k16x8, kPredBi, kPredBi}, {k8x16, kPredBi, kPredBi},
};

// Table 7-18.
constexpr Partitioning kBSubTypes[] = {
    {k8x8, kPredDirect},
    {k8x8, kPredL0}, {k8x8, kPredL1}, {k8x8, kPredBi},
    {k8x4, kPredL0}, {k4x8, kPredL0}, {k8x4, kPredL1}, {k4x8, kPredL1}, {k8x4, kPredBi}, {k4x8, kPredBi},
    {k4x4, kPredL0}, {k4x4, kPredL1}, {k4x4, kPredBi},
};
// clang-format on

template <size_t N>
uint8_t number_of(const Partitioning (&types)[N], Partitioning wanted) {
    // The first match counts, so P 8x8 gives 3, not 4, and P 16x16 gives 0, not the 5 of P_Skip.
    // In kBTypes, {k16x8, kPredL1, kPredL0} gives 10. A partitioning that is not listed gives N.
    return static_cast<uint8_t>(std::find(types, types + N, wanted) - types);
}

void append(PartitionList& list, Partitioning type, int first_block, int count) {
    for (int i = 0; i < count; ++i) {
        // Two 16x8 partitions start at blocks 0 and 8; the 8x4 parts of quadrant 2 start at 8 and
        // 10.
        const auto block = static_cast<uint8_t>(first_block + i * kPartitionStep[type.size]);
        list.push_back({type.size, block, i == 0 ? type.first : type.second});
    }
}

PartitionList partitions_of(const MACROBLOCK_RECORD& mb, SliceType slice_type, bool split_8x8) {
    const bool b_slice = slice_type == SliceType::B;
    PartitionList list;
    if (b_slice ? mb.mb_type != kMbB8x8 : mb.mb_type != kMbP8x8 && mb.mb_type != kMbP8x8Ref0) {
        // A direct B macroblock takes this path too: its row is 8x8, whose count is 4, so it
        // becomes four direct blocks without a look at sub_mb_type.
        const Partitioning type = b_slice ? kBTypes[mb.mb_type] : kPTypes[mb.mb_type];
        append(list, type, 0, kPartitionCount[type.size]);
        return list;
    }
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        Partitioning type = b_slice ? kBSubTypes[mb.sub_mb_type[quadrant]] : kPSubTypes[mb.sub_mb_type[quadrant]];
        // Only the size is replaced; the prediction mode of the sub-macroblock type stays.
        if (!split_8x8) type.size = k8x8;
        append(list, type, 4 * quadrant, parts_in(k8x8, type.size));
    }
    return list;
}

}  // namespace

PartitionList mb_partitions(const MACROBLOCK_RECORD& mb, SliceType slice_type) {
    return partitions_of(mb, slice_type, false);
}

PartitionList motion_partitions(const MACROBLOCK_RECORD& mb, SliceType slice_type) {
    return partitions_of(mb, slice_type, true);
}

uint8_t p_mb_type(BlockSize size) { return number_of(kPTypes, {size, kPredL0}); }

uint8_t p_sub_mb_type(BlockSize size) { return number_of(kPSubTypes, {size, kPredL0}); }

uint8_t b_mb_type(BlockSize size, PredictionMode first, PredictionMode second) {
    return number_of(kBTypes, {size, first, size == k16x16 ? first : second});
}

uint8_t b_sub_mb_type(BlockSize size, PredictionMode mode) { return number_of(kBSubTypes, {size, mode}); }

}  // namespace encoder
