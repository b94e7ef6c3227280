// The edge filters of the deblocking (H.264 8.7.2.2 to 8.7.2.4).
//
// `pix` addresses q0 at the start of the edge: the sample right of a vertical edge, or below a horizontal one. A luma
// edge has 16 positions and reads 4 samples on either side, a chroma edge has 8 positions and reads 2. A field is
// filtered with twice the stride. No kernel assumes any alignment.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace encoder {

enum EdgeDirection : uint8_t { kVerticalEdge, kHorizontalEdge };

inline constexpr uint8_t kStrongestEdge = 4;

// One bS for each quarter of an edge. Either all four are kStrongestEdge, or none.
using EdgeStrengths = std::array<uint8_t, 4>;

struct EdgeThresholds {
    uint8_t alpha = 0;
    uint8_t beta = 0;
    std::array<uint8_t, 4> tc0{};  // by bS
};

// indexA and indexB need not be clipped.
EdgeThresholds edge_thresholds(int index_a, int index_b);

// The filters of one plane, by EdgeDirection.
struct EdgeFilters {
    using Normal = void (*)(uint8_t* pix, ptrdiff_t stride, const EdgeThresholds& thresholds, EdgeStrengths bS);
    using Strong = void (*)(uint8_t* pix, ptrdiff_t stride, const EdgeThresholds& thresholds);

    std::array<Normal, 2> normal;  // bS below 4
    std::array<Strong, 2> strong;
};

struct DEBLOCK_DSP_TABLE {
    EdgeFilters luma;
    EdgeFilters chroma;
};

DEBLOCK_DSP_TABLE init_deblock_functions(uint32_t cpu_mask);
void install_deblock_sse2(DEBLOCK_DSP_TABLE& table);

// The left edge between a frame macroblock and a field macroblock of an MBAFF frame. Its rows meet both macroblocks of
// the pair to the left, each with thresholds of its own, and every luma row has its own bS, 0..4.
struct MixedEdge {
    std::array<EdgeThresholds, 2> thresholds;  // against the top macroblock, then the bottom one
    std::array<uint8_t, 16> bS;
};

// A field macroblock beside a frame pair: the first half of the rows meets the top macroblock.
void deblock_luma_edge_mbaff(uint8_t* pix, ptrdiff_t stride, const MixedEdge& edge);
void deblock_chroma_edge_mbaff(uint8_t* pix, ptrdiff_t stride, const MixedEdge& edge);

// A frame macroblock beside a field pair: the even rows meet the top macroblock.
void deblock_luma_edge_field(uint8_t* pix, ptrdiff_t stride, const MixedEdge& edge);
void deblock_chroma_edge_field(uint8_t* pix, ptrdiff_t stride, const MixedEdge& edge);

}  // namespace encoder
