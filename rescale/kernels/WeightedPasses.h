// The passes of the families that have a table of single-precision weights: cubic and Lanczos.
#pragma once

#include <cstddef>

#include "rescale/kernels/Separable.h"
#include "rescale/kernels/Weights.h"

namespace rescale {

// Single-precision addition is not associative, so the order is part of each pass's result.
enum class SumOrder { Forwards, Backwards, FirstTapLast };

template <SumOrder kOrder = SumOrder::Forwards, size_t kTaps, class ValueOfTap>
float SumOfProducts(const TapWeights<kTaps>& weights, ValueOfTap value) {
    const auto term = [&](int n) {
        constexpr int kCount = kTaps;
        const int tap = kOrder == SumOrder::Forwards    ? n
                        : kOrder == SumOrder::Backwards ? kCount - 1 - n
                                                        : (n + 1) % kCount;
        return value(tap) * weights[tap];
    };
    float sum = term(0);
    for (size_t n = 1; n < kTaps; ++n) sum += term(n);
    return sum;
}

template <class Sample, size_t kTaps, int kChannels, SumOrder kOrder = SumOrder::Forwards>
void WeightedHorizontal(const Sample* srcRow, const RowKernelArgs& args, float* out) {
    FilterColumns<kChannels, TapWeights<kTaps>>(srcRow, args, out, [](Neighbours<Sample> s, const auto& weights) {
        return SumOfProducts<kOrder>(weights, [&](int tap) { return s[tap - TapsBefore(kTaps)]; });
    });
}

// The first channel of a 3-in-4 pixel is always added forwards.
template <class Sample, size_t kTaps, Packing kPacking, SumOrder kOrder = SumOrder::Forwards>
void WeightedVertical(Sample* dstRow, int count, TapWeights<kTaps> weights, FilteredRows<float, kTaps> rows) {
    StoreRow<kPacking>(dstRow, count, [&](int i) {
        const auto value = [&](int tap) { return rows[tap][i]; };
        const bool forwards = kPacking == Packing::ThreeInFour && i % 3 == 0;
        return StoreSample<Sample>(forwards ? SumOfProducts(weights, value) : SumOfProducts<kOrder>(weights, value));
    });
}

}  // namespace rescale
