// The sample predictions of H.264 8.3. A kernel trusts that the neighbours of its mode exist.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace encoder {

// Intra4x4PredMode and Intra8x8PredMode.
enum IntraMode : uint8_t {
    kIntraVertical,
    kIntraHorizontal,
    kIntraDc,
    kIntraDiagonalDownLeft,
    kIntraDiagonalDownRight,
    kIntraVerticalRight,
    kIntraHorizontalDown,
    kIntraVerticalLeft,
    kIntraHorizontalUp,
    kIntraModeCount
};

enum Intra16x16Mode : uint8_t { k16x16Vertical, k16x16Horizontal, k16x16Dc, k16x16Plane, k16x16ModeCount };

enum IntraChromaMode : uint8_t { kChromaDc, kChromaHorizontal, kChromaVertical, kChromaPlane, kChromaModeCount };

// The samples around an N x N block as one line: up the left column, through the corner, then along the row above and
// on above right. Both ends are repeated once, so that the three-tap filter needs no special case there.
template <int N>
struct IntraEdge {
    static constexpr int kCorner = N + 1;
    static constexpr int kLength = 3 * N + 3;

    uint8_t& left(int y) { return samples[kCorner - 1 - y]; }
    uint8_t& corner() { return samples[kCorner]; }
    uint8_t& above(int x) { return samples[kCorner + 1 + x]; }
    const uint8_t& left(int y) const { return samples[kCorner - 1 - y]; }
    const uint8_t& above(int x) const { return samples[kCorner + 1 + x]; }
    void repeat_ends() {
        samples[0] = samples[1];
        samples[kLength - 1] = samples[kLength - 2];
    }

    alignas(16) std::array<uint8_t, 4 * N> samples{};
};

// Predicts from the samples around `origin` in its own plane; `dst` may be `origin`.
using PlanePredictor = void (*)(const uint8_t* origin, ptrdiff_t stride, uint8_t* dst, ptrdiff_t dst_stride);

template <int N>
using EdgePredictor = void (*)(const IntraEdge<N>& edge, uint8_t* dst, ptrdiff_t dst_stride);

// By IntraMode. The DC entry is the form with both neighbours.
template <int N>
using EdgePredictors = std::array<EdgePredictor<N>, kIntraModeCount>;

struct INTRA_DSP_TABLE {
    std::array<PlanePredictor, k16x16ModeCount> luma_16x16;  // The DC entry is the form with both neighbours.
    PlanePredictor luma_16x16_dc_left;
    PlanePredictor luma_16x16_dc_top;
    PlanePredictor luma_16x16_dc_128;
    std::array<PlanePredictor, kChromaModeCount> chroma;  // Likewise.
    PlanePredictor chroma_dc_left;
    EdgePredictors<4> luma_4x4;
    EdgePredictors<8> luma_8x8;
    // The [1 2 1] filter of 8.3.2.2.1 along the whole edge. The caller deals with absent neighbours.
    void (*intra8x8_filter_references)(IntraEdge<8>& edge);
    // The SATD of a source block against all nine predictions. Null where that is no faster than a mode at a time.
    void (*satd_of_4x4_modes)(const IntraEdge<4>& edge, const uint8_t* source, ptrdiff_t source_stride, int* costs);
};

// Sample (x, y) of a plane prediction is clip((base + b * x + c * y) >> 5).
struct PlaneGradient {
    int base, b, c;
};
// `size` is 16 for luma and 8 for chroma.
PlaneGradient intra_plane_gradient(const uint8_t* origin, ptrdiff_t stride, int size);

// Which neighbours of a chroma block exist. Beside an MBAFF pair the halves of the left column can differ.
struct ChromaNeighbours {
    bool top, upper_left, lower_left;
};

void intra_pred_chroma(const INTRA_DSP_TABLE& table, IntraChromaMode mode, const uint8_t* origin, ptrdiff_t stride,
                       uint8_t* dst, ptrdiff_t dst_stride, ChromaNeighbours present = {true, true, true});

INTRA_DSP_TABLE init_intra_functions(uint32_t cpu_mask);
void install_intra_sse2(INTRA_DSP_TABLE& table);
void install_intra_avx2(INTRA_DSP_TABLE& table);

}  // namespace encoder
