// Kernels of inter prediction (H.264 8.4.2.2 and 8.4.2.3). No kernel assumes any alignment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "H264VidEncode/src/dsp/BlockSize.h"

namespace encoder {

// The list-1 weight, in 64ths, at which weighted prediction is the rounded average.
inline constexpr int kEqualWeight = 32;

struct LUMA_MC_DSP_TABLE {
    // dst = (a + b + 1) >> 1 for any width and height; dst may be a or b.
    void (*pixel_avg)(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b,
                      ptrdiff_t b_stride, int width, int height);
    // The same for one partition, from two planes of a reference.
    PerBlockSize<void (*)(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* a, const uint8_t* b, ptrdiff_t stride)>
        partition_avg;
};

struct CHROMA_MC_DSP_TABLE {
    // Predicts both planes at the fractions dx and dy, in eighths, from the samples at `cb` and `cr`. The width is 2, 4
    // or 8 and the height even. Reads one row below the block, and up to nine samples of each row.
    void (*chroma_mc)(uint8_t* dst_cb, uint8_t* dst_cr, ptrdiff_t dst_stride, const uint8_t* cb, const uint8_t* cr,
                      ptrdiff_t stride, int dx, int dy, int width, int height);
};

// list0 = clip((list0 * (64 - weight) + list1 * weight + 32) >> 6)
void bipred_average(const LUMA_MC_DSP_TABLE& luma_mc, int weight, uint8_t* list0, ptrdiff_t list0_stride,
                    const uint8_t* list1, ptrdiff_t list1_stride, int width, int height);

LUMA_MC_DSP_TABLE init_luma_mc_functions(uint32_t cpu_mask);
CHROMA_MC_DSP_TABLE init_chroma_mc_functions(uint32_t cpu_mask);

void install_luma_mc_sse2(LUMA_MC_DSP_TABLE& table);
void install_chroma_mc_sse2(CHROMA_MC_DSP_TABLE& table);
void install_chroma_mc_avx2(CHROMA_MC_DSP_TABLE& table);

}  // namespace encoder
