// Both chroma planes at once: a row of Cb in the low lane of a vector and the same row of Cr in the high lane.
#include <cstring>

#include "H264VidEncode/src/dsp/MotionComp.h"
#include "H264VidEncode/src/dsp/WideLanes.h"

namespace encoder {
namespace {

using namespace wide;

// Each sample of a row beside its right neighbour, for the first eight samples.
__m128i neighbour_pairs(const uint8_t* row) {
    const auto eight = [](const uint8_t* from) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)); };
    return _mm_unpacklo_epi8(eight(row), eight(row + 1));
}

template <int W>
void store_row(uint8_t* dst_cb, uint8_t* dst_cr, Words samples) {
    const __m256i packed = _mm256_packus_epi16(bits(samples), bits(samples));
    const __m128i cb = _mm256_castsi256_si128(packed), cr = _mm256_extracti128_si256(packed, 1);
    std::memcpy(dst_cb, &cb, W);
    std::memcpy(dst_cr, &cr, W);
}

template <int W>
void chroma_mc_planes(uint8_t* dst_cb, uint8_t* dst_cr, ptrdiff_t dst_stride, const uint8_t* cb, const uint8_t* cr,
                      ptrdiff_t stride, int dx, int dy, int height) {
    // The weights of a sample and of its right neighbour, as the byte pairs that the multiply-add takes.
    const __m256i horizontal = _mm256_set1_epi16(static_cast<int16_t>(dx << 8 | (8 - dx)));
    const Words up = words(_mm256_set1_epi16(static_cast<int16_t>(8 - dy)));
    const Words down = words(_mm256_set1_epi16(static_cast<int16_t>(dy)));
    const auto filter_row = [&](ptrdiff_t offset) {
        const __m256i pairs = _mm256_inserti128_si256(_mm256_castsi128_si256(neighbour_pairs(cb + offset)),
                                                      neighbour_pairs(cr + offset), 1);
        return words(_mm256_maddubs_epi16(pairs, horizontal));
    };
    Words upper = filter_row(0);
    for (int y = 0; y < height; ++y, dst_cb += dst_stride, dst_cr += dst_stride) {
        const Words lower = filter_row((y + 1) * stride);
        store_row<W>(dst_cb, dst_cr, (upper * up + lower * down + 32) >> 6);
        upper = lower;
    }
}

void chroma_mc_avx2(uint8_t* dst_cb, uint8_t* dst_cr, ptrdiff_t dst_stride, const uint8_t* cb, const uint8_t* cr,
                    ptrdiff_t stride, int dx, int dy, int width, int height) {
    switch (width) {
        case 8: chroma_mc_planes<8>(dst_cb, dst_cr, dst_stride, cb, cr, stride, dx, dy, height); break;
        case 4: chroma_mc_planes<4>(dst_cb, dst_cr, dst_stride, cb, cr, stride, dx, dy, height); break;
        default: chroma_mc_planes<2>(dst_cb, dst_cr, dst_stride, cb, cr, stride, dx, dy, height); break;
    }
}

}  // namespace

void install_chroma_mc_avx2(CHROMA_MC_DSP_TABLE& table) { table.chroma_mc = chroma_mc_avx2; }

}  // namespace encoder
