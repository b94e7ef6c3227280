#include "H264VidEncode/src/dsp/Lanes.h"
#include "H264VidEncode/src/dsp/MotionComp.h"

namespace encoder {
namespace {

using namespace lanes;

// Averages as many strips of `W` columns as fit from column `x` on, and returns the column after them.
template <int W>
int average_strips(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b,
                   ptrdiff_t b_stride, int x, int width, int height) {
    for (; x + W <= width; x += W)
        for (int y = 0; y < height; ++y)
            store<W>(dst + y * dst_stride + x,
                     _mm_avg_epu8(load<W>(a + y * a_stride + x), load<W>(b + y * b_stride + x)));
    return x;
}

void pixel_avg_sse2(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b,
                    ptrdiff_t b_stride, int width, int height) {
    int x = average_strips<16>(dst, dst_stride, a, a_stride, b, b_stride, 0, width, height);
    x = average_strips<8>(dst, dst_stride, a, a_stride, b, b_stride, x, width, height);
    x = average_strips<4>(dst, dst_stride, a, a_stride, b, b_stride, x, width, height);
    average_strips<1>(dst, dst_stride, a, a_stride, b, b_stride, x, width, height);
}

template <int W>
void chroma_mc_plane_simd(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t stride, int dx, int dy,
                          int height) {
    const Words left = splat(8 - dx), right = splat(dx), up = splat(8 - dy), down = splat(dy);
    const auto filter_row = [&](const uint8_t* row) {
        return widen(load<8>(row)) * left + widen(load<8>(row + 1)) * right;
    };
    Words upper = filter_row(src);
    for (int y = 0; y < height; ++y, dst += dst_stride) {
        src += stride;
        const Words lower = filter_row(src);
        store<W>(dst, to_samples((upper * up + lower * down + 32) >> 6));
        upper = lower;
    }
}

void chroma_mc_mmxext(uint8_t* dst_cb, uint8_t* dst_cr, ptrdiff_t dst_stride, const uint8_t* cb, const uint8_t* cr,
                      ptrdiff_t stride, int dx, int dy, int width, int height) {
    const auto both_planes = [&]<int W>() {
        chroma_mc_plane_simd<W>(dst_cb, dst_stride, cb, stride, dx, dy, height);
        chroma_mc_plane_simd<W>(dst_cr, dst_stride, cr, stride, dx, dy, height);
    };
    switch (width) {
        case 8: both_planes.operator()<8>(); break;
        case 4: both_planes.operator()<4>(); break;
        default: both_planes.operator()<2>(); break;
    }
}

}  // namespace

void install_luma_mc_sse2(LUMA_MC_DSP_TABLE& table) { table.pixel_avg = pixel_avg_sse2; }

void install_chroma_mc_sse2(CHROMA_MC_DSP_TABLE& table) { table.chroma_mc = chroma_mc_mmxext; }

}  // namespace encoder
