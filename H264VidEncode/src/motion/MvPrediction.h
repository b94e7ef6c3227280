// Motion-vector prediction (H.264 8.4.1.1 and 8.4.1.3).
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "H264VidEncode/src/dsp/Lanes.h"
#include "H264VidEncode/src/macroblock/Partitions.h"

namespace encoder {

// Built in one register: a vector that is stored in halves cannot be read back whole without a stall.
constexpr MotionVector make_vector(int x, int y) {
    return std::bit_cast<MotionVector>(static_cast<uint16_t>(x) | static_cast<uint32_t>(y) << 16);
}

// The motion of one list in and around the current macroblock, all in that macroblock's frame or field units. The
// searches record each partition here, so that the predictors of the following ones see it.
struct MotionCache {
    // The macroblock's own blocks come first, by luma4x4BlkIdx. Beside an MBAFF pair the block above left of a row need
    // not be the one left of the row above, so the two columns are kept apart.
    static constexpr int kLeft = kLumaBlocks;
    static constexpr int kAboveLeft = kLeft + 4;
    static constexpr int kAbove = kAboveLeft + 4;  // Five entries: the last lies in the macroblock above right.
    static constexpr int kEntries = 32;
    static constexpr int8_t kUnavailable = -2;

    [[gnu::always_inline]] void store(BlockSize size, int block, MotionVector vector, int reference) {
        fill_partition(mv.data(), size, block, vector);
        fill_partition(ref_idx.data(), size, block, static_cast<int8_t>(reference));
    }

    alignas(16) std::array<MotionVector, kEntries> mv;
    std::array<int8_t, kEntries> ref_idx;
};

namespace mv_prediction {

struct Entries {
    uint8_t a, b, c, d;
};

constexpr uint8_t entry_at(int x, int y) { return y < 0 ? MotionCache::kAbove + x / 4 : block_at(x, y); }

// The cache entries around a partition. Where C is coded later, D stands in for it.
constexpr Entries entries_around(int block, int width) {
    const int x = BLOCK_XY_TABLE[block].x, y = BLOCK_XY_TABLE[block].y;
    const uint8_t a = x == 0 ? MotionCache::kLeft + y / 4 : entry_at(x - 1, y);
    const uint8_t d = x == 0 ? MotionCache::kAboveLeft + y / 4 : entry_at(x - 1, y - 1);
    const bool c_is_coded = y == 0 || (x + width < kMbSize && block_at(x + width, y - 1) < block);
    return {a, entry_at(x, y - 1), c_is_coded ? entry_at(x + width, y - 1) : d, d};
}

inline constexpr auto kEntriesAround = [] {
    PerBlockSize<PerBlock<Entries>> table{};
    for (int size = 0; size < kBlockSizeCount; ++size)
        for (int block = 0; block < kLumaBlocks; ++block) table[size][block] = entries_around(block, kBlockWidth[size]);
    return table;
}();

// Both components at once, and without a branch.
inline MotionVector median(MotionVector a, MotionVector b, MotionVector c) {
    const __m128i p = lanes::load<4>(&a), q = lanes::load<4>(&b), r = lanes::load<4>(&c);
    const __m128i middle = _mm_min_epi16(_mm_max_epi16(p, q), _mm_max_epi16(_mm_min_epi16(p, q), r));
    return std::bit_cast<MotionVector>(_mm_cvtsi128_si32(middle));
}

inline int c_or_d(const MotionCache& cache, Entries around) {
    return cache.ref_idx[around.c] == MotionCache::kUnavailable ? around.d : around.c;
}

// Which of the neighbours A, B and C are known to hold the reference being predicted.
struct Known {
    bool a, b, c;
};

}  // namespace mv_prediction

// The median rule. Where `known` says that a neighbour holds `ref_idx`, its reference is not read, so that a caller
// with compile-time knowledge gets the comparisons folded away.
template <mv_prediction::Known kKnown = mv_prediction::Known{}>
[[gnu::always_inline]] inline MotionVector mv_pred(const MotionCache& cache, BlockSize size, int block, int ref_idx) {
    using namespace mv_prediction;
    const Entries around = kEntriesAround[size][block];
    const int c_entry = kKnown.c ? around.c : c_or_d(cache, around);
    const int ref_a = kKnown.a ? ref_idx : cache.ref_idx[around.a];
    const int ref_b = kKnown.b ? ref_idx : cache.ref_idx[around.b];
    const int ref_c = kKnown.c ? ref_idx : cache.ref_idx[c_entry];
    const int matches = (ref_a == ref_idx) + (ref_b == ref_idx) + (ref_c == ref_idx);
    if (matches < 2) {
        if (matches == 1) return cache.mv[ref_a == ref_idx ? around.a : ref_b == ref_idx ? around.b : c_entry];
        if (ref_b == MotionCache::kUnavailable && ref_c == MotionCache::kUnavailable) return cache.mv[around.a];
    }
    return median(cache.mv[around.a], cache.mv[around.b], cache.mv[c_entry]);
}

// The directional rules, for the partition that starts at `block`.
inline MotionVector mv_pred_16x8(const MotionCache& cache, int block, int ref_idx) {
    const mv_prediction::Entries around = mv_prediction::kEntriesAround[k16x8][block];
    const int preferred = block == 0 ? around.b : around.a;
    return cache.ref_idx[preferred] == ref_idx ? cache.mv[preferred] : mv_pred(cache, k16x8, block, ref_idx);
}

inline MotionVector mv_pred_8x16(const MotionCache& cache, int block, int ref_idx) {
    const mv_prediction::Entries around = mv_prediction::kEntriesAround[k8x16][block];
    const int preferred = block == 0 ? around.a : mv_prediction::c_or_d(cache, around);
    return cache.ref_idx[preferred] == ref_idx ? cache.mv[preferred] : mv_pred(cache, k8x16, block, ref_idx);
}

// The predictor of a partition of any size.
[[gnu::always_inline]] inline MotionVector partition_predictor(const MotionCache& cache, BlockSize size, int block,
                                                               int ref_idx) {
    if (size == k16x8) return mv_pred_16x8(cache, block, ref_idx);
    if (size == k8x16) return mv_pred_8x16(cache, block, ref_idx);
    return mv_pred(cache, size, block, ref_idx);
}

constexpr MotionVector mv_difference(MotionVector mv, MotionVector predictor) {
    return make_vector(mv.x - predictor.x, mv.y - predictor.y);
}

// The vector of P_Skip.
inline MotionVector mv_pred_skip(const MotionCache& list0) {
    for (const int entry : {MotionCache::kLeft, MotionCache::kAbove}) {
        if (list0.ref_idx[entry] == MotionCache::kUnavailable) return {};
        if (list0.ref_idx[entry] == 0 && list0.mv[entry] == MotionVector{}) return {};
    }
    return mv_pred(list0, k16x16, 0, 0);
}

}  // namespace encoder
