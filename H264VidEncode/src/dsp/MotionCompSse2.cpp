/*
 * Averages blocks and interpolates chroma in 128-bit vectors, with the same rounding as the scalar
 * kernels. Averaging cuts a block into vertical strips whose width is a power of two, while chroma
 * filters each row horizontally and then blends it with the next. The two installers put the
 * kernels into tables that are already filled.
 */
#include "H264VidEncode/src/dsp/Lanes.h"
#include "H264VidEncode/src/dsp/MotionComp.h"

namespace encoder {
namespace {

using namespace lanes;

// The instruction computes (a + b + 1) >> 1 without overflow. Both inputs are loaded before the
// store, so dst may be a or b, and only W bytes of a row are touched.
template <int W>
inline void average_strip(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b,
                          ptrdiff_t b_stride, int height) {
    for (int y = 0; y < height; ++y, dst += dst_stride, a += a_stride, b += b_stride)
        store<W>(dst, _mm_avg_epu8(load<W>(a), load<W>(b)));
}

// Takes the widest strips first.
template <int W = 16>
void pixel_avg_sse2(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b,
                    ptrdiff_t b_stride, int width, int height) {
    // The pointers and the width move on together, so the narrower call continues where this one
    // stopped. Width 22 becomes strips of 16, 4 and 2.
    for (; width >= W; width -= W, dst += W, a += W, b += W)
        average_strip<W>(dst, dst_stride, a, a_stride, b, b_stride, height);
    // Stops the recursion at single columns, since a strip of width 0 has no meaning.
    if constexpr (W > 1) {
        if (width > 0) pixel_avg_sse2<W / 2>(dst, dst_stride, a, a_stride, b, b_stride, width, height);
    }
}

template <int W, int H>
void partition_avg_sse2(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* a, const uint8_t* b, ptrdiff_t stride) {
    average_strip<W>(dst, dst_stride, a, stride, b, stride, H);
}

template <int W>
void chroma_mc_plane_simd(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t stride, int dx, int dy,
                          int height) {
    // Sixteen bits suffice: a filtered row reaches at most 8 * 255 = 2040, and the blend at most
    // 2040 * 8 + 32 = 16352.
    const Words left = splat(8 - dx), right = splat(dx), up = splat(8 - dy), down = splat(dy);
    const auto filter_row = [&](const uint8_t* row) {
        // Reads nine samples of the row even when W is 2 or 4.
        return widen(load<8>(row)) * left + widen(load<8>(row + 1)) * right;
    };
    Words upper = filter_row(src);
    for (int y = 0; y < height; ++y, dst += dst_stride) {
        src += stride;
        const Words lower = filter_row(src);
        store<W>(dst, to_samples((upper * up + lower * down + 32) >> 6));
        // The lower row serves as the next upper one, so height + 1 rows are filtered instead of
        // twice the height.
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
        // Any width other than 8 or 4 is predicted as 2.
        default: both_planes.operator()<2>(); break;
    }
}

}  // namespace

void install_luma_mc_sse2(LUMA_MC_DSP_TABLE& table) {
    table.pixel_avg = pixel_avg_sse2;
    table.partition_avg = for_each_block_size([]<int W, int H>() { return &partition_avg_sse2<W, H>; });
}

void install_chroma_mc_sse2(CHROMA_MC_DSP_TABLE& table) { table.chroma_mc = chroma_mc_mmxext; }

}  // namespace encoder
