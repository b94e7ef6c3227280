// The decoder's sample kernels. All forms of a kernel give the same bytes for every input.
//
// Kernels trust their arguments, assume no alignment and touch no byte outside the block or window stated here.
// They come by block width, and take any even height from 2 to 16 (luma: 4, 8 or 16).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace decoder {

// Luma prediction at a quarter-sample position (H.264 8.4.2.2.1). `src` is the full sample at the block's top left.
// In a direction with a fraction, the window reaches 2 samples before and 3 after the block.
using LumaKernel = void (*)(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, int height);
using LumaKernels = std::array<std::array<LumaKernel, 16>, 3>;  // [LumaWidthIndex][LumaPosition]

// An averaging kernel stores the mean of its prediction p and the sample q that `dst` holds, (p + q + 1) >> 1: the
// second list of a bi-predicted block goes straight to the first.
struct LumaKernelSet {
    LumaKernels kernels;
    LumaKernels averaging;
};

constexpr int LumaWidthIndex(int width) { return width >> 3; }  // 4, 8, 16
constexpr int LumaPosition(int mvx, int mvy) { return 4 * (mvx & 3) + (mvy & 3); }

// Prediction of both chroma planes at an eighth-sample position (8.4.2.2.2); `xFrac` and `yFrac` are 0..7.
// In a direction with a fraction, the window reaches 1 sample after the block.
using ChromaKernel = void (*)(uint8_t* dstCb, uint8_t* dstCr, ptrdiff_t dstStride, const uint8_t* srcCb,
                              const uint8_t* srcCr, ptrdiff_t srcStride, int height, int xFrac, int yFrac);
using ChromaKernels = std::array<std::array<ChromaKernel, 4>, 3>;  // [WidthIndex][ChromaCase]

constexpr int WidthIndex(int width) { return std::countr_zero(static_cast<unsigned>(width)) - 1; }  // 2, 4, 8, 16
constexpr int ChromaCase(int xFrac, int yFrac) { return (xFrac != 0 ? 1 : 0) + (yFrac != 0 ? 2 : 0); }

// Weighted sample prediction (8.4.2.3), in place: `block` holds the only prediction or that of list 0, `second` that of
// list 1. Weights are -128..128 and `logWD` 0..7. With two lists, `offset` is (o0 + o1 + 1) >> 1.
using UniWeightKernel = void (*)(uint8_t* block, ptrdiff_t stride, int height, int logWD, int weight, int offset);

struct BiWeights {
    int logWD;
    int w0;
    int w1;
    int offset;

    static constexpr BiWeights Implicit(int w1) { return {5, 64 - w1, w1, 0}; }
};
using BiWeightKernel = void (*)(uint8_t* block, ptrdiff_t stride, const uint8_t* second, ptrdiff_t secondStride,
                                int height, BiWeights weights);

struct PredictionKernels {
    LumaKernelSet LumaInterp;
    ChromaKernels ChromaMC;
    ChromaKernels AveragingChromaMC;                 // As averaging luma kernels do.
    std::array<UniWeightKernel, 4> WeightedUniPred;  // [WidthIndex]
    std::array<BiWeightKernel, 4> WeightedBiPred;
};

// Scales a block of levels, inverse transforms it and adds it to the prediction at `dst` (8.5.12, 8.5.13). Levels and
// `scale` (a LevelScale row for qP % 6) are in raster order. Scaled levels and row results saturate at 16 bits.
using ResidualKernel = void (*)(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale,
                                int qpDiv6);

struct ResidualKernels {
    ResidualKernel DequantIdct8x8Add;
    // The four 4x4 blocks of an 8x8 square whose only coefficients are their scaled DCs, in raster order.
    void (*AddDC8x8)(uint8_t* dst, ptrdiff_t stride, const int16_t* dc);
    // The four 4x4 blocks of an 8x8 square, their levels one after the other. Each `dc`, from a DC transform and
    // scaled already, takes the place of its block's levels[0]; with null `dc` every block is transformed whole.
    void (*DequantIdctSquareAdd)(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale,
                                 int qpDiv6, const int16_t* dc);
    // The residual that DequantIdctSquareAdd adds with null `dc`, rounded, into `residual`: an 8x8 square of a raster
    // kMbResidualStride values wide. Blocks whose prediction waits for their neighbours are transformed ahead of it.
    void (*DequantIdctSquare)(int16_t* residual, const int16_t* levels, const uint16_t* scale, int qpDiv6);
};

// The width of the raster that holds a macroblock's luma residual.
inline constexpr ptrdiff_t kMbResidualStride = 16;

// The DC transforms (8.5.10, 8.5.11): 16 or 4 levels give the scaled DCs of as many blocks, both in raster order.
// `scale` is entry 0 of the LevelScale4x4 row.
void InverseLumaDC(int16_t* dc, const int16_t* levels, int scale, int qpDiv6);
void InverseChromaDC(int16_t* dc, const int16_t* levels, int scale, int qpDiv6);

// indexA and indexB of an edge (8.7.2.2), each 0..51.
struct EdgeIndex {
    uint8_t a;
    uint8_t b;
};

// Edge filters (8.7.2.3, 8.7.2.4). `edge` is q0 of the first line. Byte k of `strengths` is the bS of the k-th quarter
// of the edge. Four samples on each side of a luma edge, and two of a chroma edge, may be read and written back.
using LumaEdgeKernel = void (*)(uint8_t* edge, ptrdiff_t stride, uint32_t strengths, EdgeIndex index);
using ChromaEdgeKernel = void (*)(uint8_t* cb, uint8_t* cr, ptrdiff_t stride, uint32_t strengths, EdgeIndex cbIndex,
                                  EdgeIndex crIndex);

inline constexpr uint32_t kStrongEdge = 0x04040404;

// Each filter takes strengths of 0..3, or kStrongEdge.
struct EdgeKernels {
    LumaEdgeKernel FilterLumaHorzEdge;  // 16 lines
    LumaEdgeKernel FilterLumaVertEdge;
    ChromaEdgeKernel FilterChromaHorzEdge;  // 8 lines of each plane
    ChromaEdgeKernel FilterChromaVertEdge;
    // The half of a left edge that faces one macroblock of a pair of the other frame/field kind: 8 luma or 4 chroma
    // lines, `stride` apart.
    LumaEdgeKernel FilterLumaVertEdgeMbaff;
    ChromaEdgeKernel FilterChromaVertEdgeMbaff;
};

struct DspTable {
    PredictionKernels prediction;
    ResidualKernels residual;
    EdgeKernels edge;
};

// The fastest kernels that this processor runs, those that every x86-64 runs, and the plain ones that define them.
const DspTable& DecoderDspTable();
const DspTable& Sse2DecoderDspTable();
const DspTable& PlainDecoderDspTable();

// Trades accuracy for speed: below level 5 some positions borrow the kernel of a cheaper neighbour, and level 0 uses
// full samples only. A borrowed kernel never needs a larger window than the position's own.
LumaKernelSet SelectLumaInterpKernels(const LumaKernelSet& exact, unsigned level);

}  // namespace decoder
