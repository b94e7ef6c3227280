// Luma interpolation a row at a time, for any instruction set. A `Row` says how one row of a block sits in a vector:
//
//   Row::kWidth              samples in the row
//   Row::Sums                a vector of at least that many 16-bit lanes, with the operations of Words
//   Row::HorizontalSums(p)   the six-tap sums around p[0], p[1], ..., reading p[-2] to p[kWidth + 2]
#pragma once

#include <array>

#include "Decoder/dsp/Vectors.h"

namespace decoder {
namespace {

// 20 * inner - 5 * middle + outer, each being the sum of a symmetric pair of taps.
template <typename Sums>
Sums WeighTaps(Sums outer, Sums middle, Sums inner) {
    return outer + ((inner << 2) - middle) * Sums::Splat(5);
}

// Half samples before they are clipped to 8 bits.
template <typename Sums>
Sums UnclippedHalfSamples(Sums sums) {
    return RoundedShift<5>(sums);
}

template <typename Sums>
Bytes HalfSamples(Sums sums) {
    return Clip1(UnclippedHalfSamples(sums));
}

// The six-tap sums of the six rows of a window, which gives them by their offset from the row of the output sample,
// -2 to 3.
template <typename Window>
auto SixTapSums(const Window& rows) {
    return WeighTaps(rows.At(-2) + rows.At(3), rows.At(-1) + rows.At(2), rows.At(0) + rows.At(1));
}

// For a window of horizontal sums. The full sum needs 20 bits; dividing by 4 twice along the way keeps it in 16 without
// changing the floor. The one addition that can overflow does so only where the result is clipped anyway.
template <typename Window>
auto UnclippedCentreSamples(const Window& sums) {
    using Sums = decltype(sums.At(0));
    const Sums outer = sums.At(-2) + sums.At(3);
    const Sums middle = sums.At(-1) + sums.At(2);
    const Sums inner = sums.At(0) + sums.At(1);
    const Sums sixteenth = (SaturatingSum(((outer - middle) >> 2) - middle, inner) >> 2) + inner;
    return RoundedShift<6>(sixteenth);
}

template <typename Window>
Bytes CentreSamples(const Window& sums) {
    return Clip1(UnclippedCentreSamples(sums));
}

// The six rows under the vertical filter as it moves down a block.
template <typename Sums>
class SlidingRows {
public:
    void Push(Sums row) { rows_ = {rows_[1], rows_[2], rows_[3], rows_[4], rows_[5], row}; }

    // 0 is the row of the output sample.
    Sums At(int offset) const { return rows_[2 + offset]; }

private:
    std::array<Sums, 6> rows_{};
};

// The samples of a quarter-sample position from those that it is made of. `samples` gives the full samples, the
// horizontal and vertical half samples and the centre half samples of the rows at hand.
template <int XFrac, int YFrac, typename Samples>
auto SamplesAt(const Samples& samples) {
    if constexpr (XFrac == 0 && YFrac == 0) return samples.Full();
    if constexpr (YFrac == 0) return XFrac == 2 ? samples.Horizontal() : Mean(samples.Horizontal(), samples.Full());
    if constexpr (XFrac == 0) return YFrac == 2 ? samples.Vertical() : Mean(samples.Vertical(), samples.Full());
    if constexpr (XFrac == 2) return YFrac == 2 ? samples.Centre() : Mean(samples.Centre(), samples.Horizontal());
    return Mean(samples.Vertical(), YFrac == 2 ? samples.Centre() : samples.Horizontal());
}

// What a quarter-sample position is made of.
constexpr bool UsesCentre(int xFrac, int yFrac) { return (xFrac == 2 && yFrac != 0) || (yFrac == 2 && xFrac != 0); }
constexpr bool UsesVertical(int xFrac, int yFrac) { return yFrac != 0 && xFrac != 2; }
constexpr bool UsesHorizontal(int xFrac, int yFrac) { return xFrac != 0 && yFrac != 2; }
// At three quarters, the nearest full column or row is the next one.
constexpr int NearFull(int frac) { return frac / 3; }

// Yields the rows of a block at one quarter-sample position, from the top down.
template <typename Row, int XFrac, int YFrac>
class RowInterpolator {
public:
    RowInterpolator(const uint8_t* src, ptrdiff_t stride) : src_(src), stride_(stride) {
#pragma GCC unroll 5
        for (int y = -2; y < 3; ++y) Slide(src + y * stride);
    }

    Bytes Next() {
        Enter();
        const Bytes samples = SamplesAt<XFrac, YFrac>(*this);
        Leave();
        return samples;
    }

    // Brings the next row under the filters, and moves past it once its samples are made.
    void Enter() { Slide(src_ + 3 * stride_); }
    void Leave() { src_ += stride_; }

    using Sums = typename Row::Sums;

    // Of the row at hand.
    const uint8_t* FullRow() const { return src_ + kNearRow * stride_ + kNearColumn; }
    Sums UnclippedVertical() const { return UnclippedHalfSamples(SixTapSums(samples_)); }
    Sums UnclippedCentre() const { return UnclippedCentreSamples(horizontalSums_); }
    Sums UnclippedHorizontal() const {
        return UnclippedHalfSamples(kUsesCentre ? horizontalSums_.At(kNearRow)
                                                : Row::HorizontalSums(src_ + kNearRow * stride_));
    }

    Bytes Full() const { return Load(FullRow()); }
    Bytes Vertical() const { return Clip1(UnclippedVertical()); }
    Bytes Centre() const { return Clip1(UnclippedCentre()); }
    Bytes Horizontal() const { return Clip1(UnclippedHorizontal()); }

private:
    static constexpr bool kUsesCentre = UsesCentre(XFrac, YFrac);
    static constexpr bool kUsesVertical = UsesVertical(XFrac, YFrac);
    static constexpr int kNearColumn = NearFull(XFrac);
    static constexpr int kNearRow = NearFull(YFrac);

    static Bytes Load(const uint8_t* samples) { return Bytes::Load<Row::kWidth>(samples); }

    void Slide(const uint8_t* row) {
        if constexpr (kUsesCentre) horizontalSums_.Push(Row::HorizontalSums(row));
        if constexpr (kUsesVertical) samples_.Push(Sums::Widen(Load(row + kNearColumn)));
    }

    const uint8_t* src_;
    ptrdiff_t stride_;
    SlidingRows<Sums> samples_;
    SlidingRows<Sums> horizontalSums_;
};

template <typename Row, Store kStore>
struct LumaInterp {
    template <int XFrac, int YFrac>
    [[gnu::flatten]] static void Predict(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride,
                                         int height) {
        RowInterpolator<Row, XFrac, YFrac> rows(src, srcStride);
        // Not unrolled: there is a kernel for each of the 16 positions, and unrolled they crowd each other out of the
        // instruction cache.
#pragma GCC unroll 1
        for (; height > 0; --height, dst += dstStride) Put<kStore, Row::kWidth>(rows.Next(), dst);
    }
};

}  // namespace
}  // namespace decoder
