// How many motion vectors a macroblock may carry, where the level limits them for two consecutive macroblocks
// (MaxMvsPer2Mb, H.264 Table A-1).
//
// A bi-predicted partition carries two vectors and a direct 8x8 block one for each list that it predicts from: with
// direct_8x8_inference_flag it counts as one sub-macroblock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "H264VidEncode/src/core/FixedList.h"
#include "H264VidEncode/src/macroblock/MacroblockRecord.h"

namespace encoder {

// Sixteen bi-predicted 4x4 blocks: what a macroblock carries at most, and its budget where the level sets no limit.
inline constexpr int kMaxMbVectors = 32;

// What the macroblock after one with `previous` vectors may carry. Never the whole of `max_mvs_per_2mb`, so that the
// one after it can still take a single vector and need not be intra. A limit of 0 is none.
int vector_budget(int max_mvs_per_2mb, int previous);

// The vectors of a macroblock as it has been coded.
int motion_vector_count(const MACROBLOCK_RECORD& mb, SliceType slice_type);

// One way to code a part of a macroblock, by what it has been measured to cost.
struct VectorOption {
    int cost;
    int vectors;
};

// An 8x8 block of a B macroblock: four partitionings in each list, direct, and four bi-predicted.
inline constexpr int kMaxOptionsPerPart = 13;
using PartOptions = FixedList<VectorOption, kMaxOptionsPerPart>;

// The cheapest pick of one option for each part, two or four parts, that carries at most `budget` vectors: the index
// of the option chosen for each part. None when the fewest vectors are too many.
std::optional<std::array<int, 4>> cheapest_within(std::span<const PartOptions> parts, int budget);

}  // namespace encoder
