/*
 * Averages predictions and interpolates chroma with plain loops, and builds the tables through
 * which these kernels are called. Each init function first fills its table with the scalar kernels
 * and then lets the installers replace entries, so no entry is left empty whatever the mask.
 * Weighted prediction goes through the luma table only when the weights are equal, and works in
 * place on list0.
 */
#include "H264VidEncode/src/dsp/MotionComp.h"

#include "H264VidEncode/src/dsp/Clip.h"
#include "H264VidEncode/src/dsp/CpuMask.h"

namespace encoder {
namespace {

void pixel_avg(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b,
               ptrdiff_t b_stride, int width, int height) {
    for (int y = 0; y < height; ++y, dst += dst_stride, a += a_stride, b += b_stride)
        for (int x = 0; x < width; ++x) dst[x] = (a[x] + b[x] + 1) >> 1;
}

template <int W, int H>
void partition_avg(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* a, const uint8_t* b, ptrdiff_t stride) {
    pixel_avg(dst, dst_stride, a, stride, b, stride, W, H);
}

void chroma_mc_plane(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t stride, int dx, int dy,
                     int width, int height) {
    for (int y = 0; y < height; ++y, dst += dst_stride, src += stride) {
        for (int x = 0; x < width; ++x) {
            // The right neighbour and the row below are read even where their weight is 0, so they
            // must be readable.
            const int upper = (8 - dx) * src[x] + dx * src[x + 1];
            const int lower = (8 - dx) * src[x + stride] + dx * src[x + stride + 1];
            // The four weights add up to 64, so the result is a rounded mean and needs no
            // clipping. With dx = 2, dy = 4 and both rows 100, 120, upper and lower are 840 and
            // the result is 6752 >> 6 = 105.
            dst[x] = ((8 - dy) * upper + dy * lower + 32) >> 6;
        }
    }
}

void chroma_mc(uint8_t* dst_cb, uint8_t* dst_cr, ptrdiff_t dst_stride, const uint8_t* cb, const uint8_t* cr,
               ptrdiff_t stride, int dx, int dy, int width, int height) {
    chroma_mc_plane(dst_cb, dst_stride, cb, stride, dx, dy, width, height);
    chroma_mc_plane(dst_cr, dst_stride, cr, stride, dx, dy, width, height);
}

}  // namespace

void bipred_average(const LUMA_MC_DSP_TABLE& luma_mc, int weight, uint8_t* list0, ptrdiff_t list0_stride,
                    const uint8_t* list1, ptrdiff_t list1_stride, int width, int height) {
    // At 32 the general formula reduces to (a + b + 1) >> 1, so the faster kernel gives the same
    // samples.
    if (weight == kEqualWeight) {
        luma_mc.pixel_avg(list0, list0_stride, list0, list0_stride, list1, list1_stride, width, height);
        return;
    }
    // A weight outside 0..64 makes one factor negative: 255 and 10 at weight 80 give -3248 >> 6 =
    // -51, hence the clip.
    for (int y = 0; y < height; ++y, list0 += list0_stride, list1 += list1_stride)
        for (int x = 0; x < width; ++x) list0[x] = clip_pixel((list0[x] * (64 - weight) + list1[x] * weight + 32) >> 6);
}

LUMA_MC_DSP_TABLE init_luma_mc_functions(uint32_t cpu_mask) {
    LUMA_MC_DSP_TABLE table = {pixel_avg, for_each_block_size([]<int W, int H>() { return &partition_avg<W, H>; })};
    if (cpu_mask & kCpuSse2) install_luma_mc_sse2(table);
    return table;
}

CHROMA_MC_DSP_TABLE init_chroma_mc_functions(uint32_t cpu_mask) {
    CHROMA_MC_DSP_TABLE table = {chroma_mc};
    if (cpu_mask & kCpuMmxExt) install_chroma_mc_sse2(table);
    // Comes last so that it wins over the SSE2 kernel when both are admitted.
    if (admits_avx2(cpu_mask)) install_chroma_mc_avx2(table);
    return table;
}

}  // namespace encoder
