// The numbering of mb_type and sub_mb_type (H.264 Tables 7-11 to 7-18).
#pragma once

#include <array>
#include <cstdint>

#include "Decoder/macroblock/Records.h"
#include "Decoder/macroblock/SliceParameters.h"

namespace decoder {

// Intra types count from the first one of the slice type.
inline constexpr unsigned kMbTypeINxN = 0;
inline constexpr unsigned kFirstMbTypeI16x16 = 1;
inline constexpr unsigned kMbTypeIPcm = 25;

inline constexpr unsigned kMbTypeP8x8Ref0 = 4;
inline constexpr unsigned kMbTypeBDirect16x16 = 0;
inline constexpr unsigned kMbTypeBL1L08x16 = 11;
inline constexpr unsigned kMbTypeB8x8 = 22;

// Subtracting this from a slice's mb_type gives the shared intra numbering: it is 0 for I, 5 for P
// and 23 for B, so mb_type 30 in a P slice is intra type 25, kMbTypeIPcm. It also sizes the inter
// tables below, so an mb_type under it is a valid index into them.
constexpr unsigned FirstIntraMbType(SliceType type) {
    return type == SliceType::I ? 0 : type == SliceType::P ? kMbTypeP8x8Ref0 + 1 : kMbTypeB8x8 + 1;
}

// A bit per list that a partition has a vector for.
enum PredictionLists : uint8_t { kPredDirect = 0, kPredL0 = 1, kPredL1 = 2, kPredBi = 3 };

struct InterMbType {
    Partitioning partitioning;
    std::array<PredictionLists, 2> lists;  // Per partition; quadrants have a sub_mb_type instead.
};

// Entries 3 and 4 are equal here; the motion parser tells them apart by mb_type, since
// kMbTypeP8x8Ref0 has no reference indices in the stream.
inline constexpr std::array<InterMbType, FirstIntraMbType(SliceType::P)> P_MB_PART_PRED = {{
    {Partitioning::Whole, {kPredL0}},
    {Partitioning::Rows16x8, {kPredL0, kPredL0}},
    {Partitioning::Columns8x16, {kPredL0, kPredL0}},
    {Partitioning::Quadrants, {}},
    {Partitioning::Quadrants, {}},
}};

// Built in mb_type order: 0-3 are whole macroblocks, 4-21 the nine pairs of lists, each as 16x8
// and then 8x16, and 22 the quadrants. The fourth pair, {L1, L0}, thus gets 10 and 11, which
// agrees with kMbTypeBL1L08x16.
inline constexpr auto B_MB_PART_PRED = [] {
    constexpr std::array<PredictionLists, 2> kHalves[] = {{kPredL0, kPredL0}, {kPredL1, kPredL1}, {kPredL0, kPredL1},
                                                          {kPredL1, kPredL0}, {kPredL0, kPredBi}, {kPredL1, kPredBi},
                                                          {kPredBi, kPredL0}, {kPredBi, kPredL1}, {kPredBi, kPredBi}};
    std::array<InterMbType, FirstIntraMbType(SliceType::B)> types{};
    size_t mb_type = 0;
    // The second partition's entry stays 0, so it names no list.
    for (PredictionLists lists : {kPredDirect, kPredL0, kPredL1, kPredBi})
        types[mb_type++] = {Partitioning::Whole, {lists}};
    for (const auto& lists : kHalves) {
        types[mb_type++] = {Partitioning::Rows16x8, lists};
        types[mb_type++] = {Partitioning::Columns8x16, lists};
    }
    types[kMbTypeB8x8] = {Partitioning::Quadrants, {}};
    return types;
}();

enum SubShape : uint8_t { kSub8x8, kSub8x4, kSub4x8, kSub4x4 };

struct SubMbType {
    SubShape shape;
    PredictionLists lists;
};

// Indexed by sub_mb_type, like the B table below; the parser checks the index against the table's
// size first.
inline constexpr std::array<SubMbType, 4> P_SUB_MB_PRED = {
    {{kSub8x8, kPredL0}, {kSub8x4, kPredL0}, {kSub4x8, kPredL0}, {kSub4x4, kPredL0}}};

// clang-format off
inline constexpr std::array<SubMbType, 13> B_SUB_MB_PRED = {{
    {kSub8x8, kPredDirect},
    {kSub8x8, kPredL0}, {kSub8x8, kPredL1}, {kSub8x8, kPredBi},
    {kSub8x4, kPredL0}, {kSub4x8, kPredL0}, {kSub8x4, kPredL1}, {kSub4x8, kPredL1}, {kSub8x4, kPredBi}, {kSub4x8, kPredBi},
    {kSub4x4, kPredL0}, {kSub4x4, kPredL1}, {kSub4x4, kPredBi},
}};
// clang-format on

}  // namespace decoder
