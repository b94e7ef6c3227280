/*
 * Fills a kernel set with luma interpolation for blocks 4, 8 and 16 samples wide, once storing
 * plainly and once averaging with the destination. Row supplies the horizontal six-tap sums, from
 * which LumaInterp builds each quarter-sample position. Widths 4 and 8 use it directly, and width
 * 16 goes through WideLumaInterp.
 */
#include "Decoder/dsp/KernelForms.h"
#include "Decoder/dsp/LumaInterp.h"

namespace decoder {
namespace {

template <int Width>
struct Row {
    static constexpr int kWidth = Width;
    using Sums = Words;

    static Words HorizontalSums(const uint8_t* src) {
        const auto tap = [src](int x) { return Words::Widen(Bytes::Load<Width>(src + x)); };
        return WeighTaps(tap(-2) + tap(3), tap(-1) + tap(2), tap(0) + tap(1));
    }
};

template <Store kStore>
void CopyBlock16(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, int height) {
    for (int y = 0; y < height; ++y) Put<kStore, 16>(Bytes::Load<16>(src + y * srcStride), dst + y * dstStride);
}

// Sixteen sums do not fit a vector, so a wide block is two narrow ones.
template <Store kStore>
struct WideLumaInterp {
    template <int XFrac, int YFrac>
    static void Predict(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, int height) {
        // Whole-sample positions need no 16-bit sums, so all sixteen bytes move in one vector.
        if constexpr (XFrac == 0 && YFrac == 0) return CopyBlock16<kStore>(dst, dstStride, src, srcStride, height);
        // Each half restarts at the top row, with its filter reading columns x - 2 to x + 10.
        for (int x : {0, 8})
            LumaInterp<Row<8>, kStore>::template Predict<XFrac, YFrac>(dst + x, dstStride, src + x, srcStride, height);
    }
};

template <Store kStore>
LumaKernels Kernels() {
    return {AllLumaPositions<LumaInterp<Row<4>, kStore>>(), AllLumaPositions<LumaInterp<Row<8>, kStore>>(),
            AllLumaPositions<WideLumaInterp<kStore>>()};
}

}  // namespace

void UseLumaSse2(LumaKernelSet& set) { set = {Kernels<Store::Plain>(), Kernels<Store::Averaged>()}; }

}  // namespace decoder
