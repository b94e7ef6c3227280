// Measures of the difference between two blocks of 8-bit samples. No kernel assumes any alignment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "H264VidEncode/src/dsp/BlockSize.h"

namespace encoder {

using BlockMetric = int (*)(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride);

// results[i] = SAD of the source against candidates[i], for three or four candidates that share one stride.
using MultiSad = void (*)(const uint8_t* source, ptrdiff_t source_stride, const uint8_t* const* candidates,
                          ptrdiff_t candidate_stride, int* results);

// A MultiSad, or its like for another metric, that takes one candidate at a time.
template <BlockMetric Metric, int Count>
void measure_each(const uint8_t* source, ptrdiff_t source_stride, const uint8_t* const* candidates,
                  ptrdiff_t candidate_stride, int* results) {
    for (int i = 0; i < Count; ++i) results[i] = Metric(source, source_stride, candidates[i], candidate_stride);
}

// Writes a - b row after row, without gaps.
using BlockDifference = void (*)(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride,
                                 int16_t* out);

// A metric of each 4x4 block of a macroblock, by luma4x4BlkIdx. The cost of any partition is a sum of these.
struct alignas(32) BlockCosts : std::array<uint16_t, 16> {};

// A macroblock that is about to be measured at many vectors.
struct PreparedSource {
    const uint8_t* samples;  // 16x16 without gaps.
    // Whatever prepare_source works out in advance for the kernels of its own table.
    alignas(32) uint8_t terms[24][32];
};

// Measures the source against the rounded average of the blocks `a` and `b`.
using BlockCostKernel = void (*)(const PreparedSource& source, const uint8_t* a, const uint8_t* b, ptrdiff_t stride,
                                 BlockCosts& costs);

// The metric that one picture uses for every decision beyond the full-sample search.
using MetricSet = PerBlockSize<BlockMetric>;

struct PIXEL_DSP_TABLE {
    // Half the sum of the magnitudes of the 4x4 Hadamard transforms of the difference.
    MetricSet satd;
    MetricSet sad;
    PerBlockSize<MultiSad> sad_x4;
    PerBlockSize<MultiSad> sad_x3;
    MultiSad satd_x4_8x8;
    void (*prepare_source)(const uint8_t* samples, PreparedSource& source);
    BlockCostKernel satd_of_blocks;
    BlockCostKernel sad_of_blocks;
    BlockCostKernel sad_of_blocks_whole;  // For `b` equal to `a`.
    // As satd but not halved, and with the sixteen DC terms quartered and transformed again as Intra_16x16 does.
    BlockMetric satd_i16x16;
    // A quarter of the sum of the magnitudes of the 8x8 Hadamard transform, rounded.
    BlockMetric sa8d_8x8;
    BlockDifference pixel_diff_4x4;
    BlockDifference pixel_diff_8x8;
    BlockDifference pixel_diff_16x16;
};

// satd_i16x16 from the block's SATD and the sum of the differences in each 4x4 block, in raster order.
int intra16x16_cost_from(int satd, const std::array<int, 16>& dc);

PIXEL_DSP_TABLE init_pixel_functions(uint32_t cpu_mask);

// Replaces the kernels that `cpu_mask` governs.
void install_pixel_sse2(PIXEL_DSP_TABLE& table, uint32_t cpu_mask);
void install_pixel_avx2(PIXEL_DSP_TABLE& table);

}  // namespace encoder
