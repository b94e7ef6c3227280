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

template <typename Sums>
Bytes HalfSamples(Sums sums) {
    return Clip1((sums + Sums::Splat(16)) >> 5);
}

// The six rows under the vertical filter as it moves down a block.
template <typename Sums>
class SlidingRows {
public:
    void Push(Sums row) { rows_ = {rows_[1], rows_[2], rows_[3], rows_[4], rows_[5], row}; }

    // 0 is the row of the output sample.
    Sums At(int offset) const { return rows_[2 + offset]; }

    Sums SixTapSums() const { return WeighTaps(Outer(), Middle(), Inner()); }

    // For rows of horizontal sums. The full sum needs 20 bits; dividing by 4 twice along the way keeps it in 16 without
    // changing the floor. The one addition that can overflow does so only where the result is clipped anyway.
    Bytes CentreSamples() const {
        const Sums sixteenth = (SaturatingSum(((Outer() - Middle()) >> 2) - Middle(), Inner()) >> 2) + Inner();
        return Clip1((sixteenth + Sums::Splat(32)) >> 6);
    }

private:
    Sums Outer() const { return rows_[0] + rows_[5]; }
    Sums Middle() const { return rows_[1] + rows_[4]; }
    Sums Inner() const { return rows_[2] + rows_[3]; }

    std::array<Sums, 6> rows_{};
};

// Yields the rows of a block at one quarter-sample position, from the top down.
template <typename Row, int XFrac, int YFrac>
class RowInterpolator {
public:
    RowInterpolator(const uint8_t* src, ptrdiff_t stride) : src_(src), stride_(stride) {
#pragma GCC unroll 5
        for (int y = -2; y < 3; ++y) Slide(src + y * stride);
    }

    Bytes Next() {
        Slide(src_ + 3 * stride_);
        const Bytes samples = Interpolate();
        src_ += stride_;
        return samples;
    }

private:
    using Sums = typename Row::Sums;

    static constexpr bool kUsesCentre = (XFrac == 2 && YFrac != 0) || (YFrac == 2 && XFrac != 0);
    static constexpr bool kUsesVertical = YFrac != 0 && XFrac != 2;
    // At three quarters, the nearest full column or row is the next one.
    static constexpr int kNearColumn = XFrac / 3;
    static constexpr int kNearRow = YFrac / 3;

    static Bytes Load(const uint8_t* samples) { return Bytes::Load<Row::kWidth>(samples); }

    void Slide(const uint8_t* row) {
        if constexpr (kUsesCentre) horizontalSums_.Push(Row::HorizontalSums(row));
        if constexpr (kUsesVertical) samples_.Push(Sums::Widen(Load(row + kNearColumn)));
    }

    Bytes Full() const { return Load(src_ + kNearRow * stride_ + kNearColumn); }
    Bytes Vertical() const { return HalfSamples(samples_.SixTapSums()); }
    Bytes Centre() const { return horizontalSums_.CentreSamples(); }
    Bytes Horizontal() const {
        return HalfSamples(kUsesCentre ? horizontalSums_.At(kNearRow) : Row::HorizontalSums(src_ + kNearRow * stride_));
    }

    Bytes Interpolate() const {
        if constexpr (XFrac == 0 && YFrac == 0) return Full();
        if constexpr (YFrac == 0) return XFrac == 2 ? Horizontal() : Mean(Horizontal(), Full());
        if constexpr (XFrac == 0) return YFrac == 2 ? Vertical() : Mean(Vertical(), Full());
        if constexpr (XFrac == 2) return YFrac == 2 ? Centre() : Mean(Centre(), Horizontal());
        return Mean(Vertical(), YFrac == 2 ? Centre() : Horizontal());
    }

    const uint8_t* src_;
    ptrdiff_t stride_;
    SlidingRows<Sums> samples_;
    SlidingRows<Sums> horizontalSums_;
};

template <typename Row>
struct LumaInterp {
    template <int XFrac, int YFrac>
    [[gnu::flatten]] static void Predict(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride,
                                         int height) {
        RowInterpolator<Row, XFrac, YFrac> rows(src, srcStride);
        for (; height > 0; height -= 4) {
#pragma GCC unroll 4
            for (int y = 0; y < 4; ++y, dst += dstStride) rows.Next().template Store<Row::kWidth>(dst);
        }
    }
};

}  // namespace
}  // namespace decoder
