// Prediction of motion vectors from the neighbouring partitions (H.264 8.4.1.1, 8.4.1.3).
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstdint>

#include "Decoder/macroblock/CurrentMb.h"

namespace decoder {

// Components wrap at 16 bits, which only a damaged stream can make them do. They are joined in a register: stored one
// by one, they would stall the load that moves the vector on.
constexpr MotionVector MakeVector(int x, int y) {
    return std::bit_cast<MotionVector>(static_cast<uint32_t>(y) << 16 | static_cast<uint16_t>(x));
}
constexpr MotionVector operator+(MotionVector a, MotionVector b) { return MakeVector(a.x + b.x, a.y + b.y); }
constexpr MotionVector operator-(MotionVector a, MotionVector b) { return MakeVector(a.x - b.x, a.y - b.y); }

struct BlockMotion {
    int ref_idx;
    MotionVector mv;
};

// Motion of a block of another macroblock, in the frame or field units of the current one.
[[gnu::always_inline]] inline BlockMotion NeighbourMotion(const CurrentMb& current, NeighbourMb neighbour, int list,
                                                          int x, int y) {
    const BlockMotion motion{neighbour->ref_idx[list][QuadrantAt(x, y)], neighbour.motion->mv[list][RasterBlock(x, y)]};
    if (neighbour->mb_field_decoding_flag == current.mb_field_decoding_flag || motion.ref_idx < 0) [[likely]]
        return motion;
    if (current.mb_field_decoding_flag) return {2 * motion.ref_idx, MakeVector(motion.mv.x, motion.mv.y / 2)};
    return {motion.ref_idx / 2, MakeVector(motion.mv.x, 2 * motion.mv.y)};
}

[[gnu::always_inline]] inline BlockMotion OwnMotion(const CurrentMb& current, int list, int x, int y) {
    return {current.context->ref_idx[list][QuadrantAt(x, y)], current.motion->mv[list][RasterBlock(x, y)]};
}

[[gnu::always_inline]] inline BlockMotion MotionLeftOf(const CurrentMb& current, int list, int x, int y) {
    if (x > 0) return OwnMotion(current, list, x - 1, y);
    const NeighbourRow left = current.neighbours.Beside(y);
    return NeighbourMotion(current, left.mb, list, 3, left.row);
}

[[gnu::always_inline]] inline BlockMotion MotionAbove(const CurrentMb& current, int list, int x, int y) {
    if (y > 0) return OwnMotion(current, list, x, y - 1);
    return NeighbourMotion(current, current.neighbours.above, list, x, 3);
}

// Neighbour C of a partition, or D where C is not available or is decoded later.
[[gnu::always_inline]] inline BlockMotion MotionDiagonalTo(const CurrentMb& current, int list, int x, int y,
                                                           int width) {
    const Neighbours& neighbours = current.neighbours;
    const int right = x + width;
    if (y == 0) {
        const NeighbourMb upper = right < 4 ? neighbours.above : neighbours.above_right;
        if (upper.IsAvailable()) return NeighbourMotion(current, upper, list, right & 3, 3);
    } else if (right < 4 && !(right == 2 && y % 2 == 1)) {
        return OwnMotion(current, list, right, y - 1);
    }
    if (x > 0) return MotionAbove(current, list, x - 1, y);
    const NeighbourRow diagonal = neighbours.Diagonal(y);
    return NeighbourMotion(current, diagonal.mb, list, 3, diagonal.row);
}

// The neighbours A, B and C of a partition, for one list.
struct MotionCandidates {
    BlockMotion a;
    BlockMotion b;
    BlockMotion c;

    template <int kWidth, int kHeight>
    [[gnu::always_inline]] MotionCandidates(const CurrentMb& current, int list, Partition<kWidth, kHeight> partition)
        : a(MotionLeftOf(current, list, partition.x, partition.y)),
          b(MotionAbove(current, list, partition.x, partition.y)),
          c(MotionDiagonalTo(current, list, partition.x, partition.y, kWidth)) {}
};

// Both components at once, in a vector register: compared one by one they would cost a branch each, and which way
// these go is as hard to foresee as the vectors are.
inline MotionVector Median(MotionVector a, MotionVector b, MotionVector c) {
    const auto load = [](MotionVector mv) { return _mm_cvtsi32_si128(std::bit_cast<int32_t>(mv)); };
    const __m128i x = load(a);
    const __m128i y = load(b);
    const __m128i median = _mm_max_epi16(_mm_min_epi16(x, y), _mm_min_epi16(_mm_max_epi16(x, y), load(c)));
    return std::bit_cast<MotionVector>(_mm_cvtsi128_si32(median));
}

[[gnu::always_inline]] inline MotionVector PredictMotionVectorMedian(const MotionCandidates& candidates, int ref_idx) {
    const auto& [a, b, c] = candidates;
    const int matches = (a.ref_idx == ref_idx) + (b.ref_idx == ref_idx) + (c.ref_idx == ref_idx);
    if (matches == 1) return a.ref_idx == ref_idx ? a.mv : b.ref_idx == ref_idx ? b.mv : c.mv;
    if (b.ref_idx == kRefUnavailable && c.ref_idx == kRefUnavailable) return a.mv;
    return Median(a.mv, b.mv, c.mv);
}

// The partition's reference index is already set. Each half of a 16x8 or 8x16 macroblock prefers one neighbour.
template <int kWidth, int kHeight>
[[gnu::always_inline]] inline MotionVector PredictMotionVector(const CurrentMb& current, int list,
                                                               Partition<kWidth, kHeight> partition) {
    const int ref_idx = current.context->ref_idx[list][QuadrantAt(partition.x, partition.y)];
    const MotionCandidates candidates(current, list, partition);
    if constexpr (kWidth * kHeight == 8) {
        const BlockMotion preferred = kWidth == 4 ? (partition.y == 0 ? candidates.b : candidates.a)
                                                  : (partition.x == 0 ? candidates.a : candidates.c);
        if (preferred.ref_idx == ref_idx) return preferred.mv;
    }
    return PredictMotionVectorMedian(candidates, ref_idx);
}

inline MotionVector PredictSkipMotionVector(const CurrentMb& current) {
    const MotionCandidates candidates(current, 0, WholeMb{});
    const auto standsStill = [](BlockMotion motion) {
        return motion.ref_idx == kRefUnavailable || (motion.ref_idx == 0 && motion.mv == MotionVector{});
    };
    if (standsStill(candidates.a) || standsStill(candidates.b)) return {};
    return PredictMotionVectorMedian(candidates, 0);
}

}  // namespace decoder
