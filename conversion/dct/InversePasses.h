// The two passes of the inverse kernels, for one lane or for several.
//
// A set of lanes L supplies
//   L::Value, L::kCount, L::Keep(x)    the registers
//   L::Rounded(x, factor, bits)        x * factor / 2^bits, to nearest
//   L::High(x, factor)                 x * factor / 2^16
//   L::Splat, L::Load, L::Store        L::StoreTransposed(to, values) makes each lane a row
#pragma once

#include <cstddef>

#include "conversion/dct/InverseKernels.h"
#include "conversion/dct/LeeInverse.h"

namespace conversion::dct {

// Arithmetics for LeeInverse.h ------------------------------------------------------------------------------------

template <typename L>
struct RoundedProducts : L {
    static auto Multiply(typename L::Value x, Product product) {
        const Factor factor = kFullFactors[product];
        return L::Keep(L::Rounded(x, L::Splat(factor.value), factor.fractionBits));
    }
};

// The four largest operands lose their lowest bit.
template <typename L>
struct HalvedProducts : L {
    static auto Multiply(typename L::Value x, Product product) {
        const bool halved = product == kEvenOuter || product == kOddOuter || product == kOutput0 || product == kOutput1;
        return RoundedProducts<L>::Multiply(halved ? x & ~1 : x, product);
    }
};

// The upper half of a product falls short of its factor's scale. Shifting the operand makes up for that exactly, and
// shifting the result leaves low bits zero: this is how many, for each Product.
using LostBits = std::array<int, kProductCount>;

template <typename L, LostBits kLost>
struct HighProducts : L {
    static auto Multiply(typename L::Value x, Product product) {
        const Factor factor = kReducedFactors[product];
        const int lost = kLost[product];
        return L::Keep(L::High(x << (16 - factor.fractionBits - lost), L::Splat(factor.value)) << lost);
    }
};

// Passes ----------------------------------------------------------------------------------------------------------

// The weights of both passes are applied before the first. They depend on whether neither, one or both frequencies of a
// coefficient are 0 or 4, which in TransformOrder are the first two rows and columns.
constexpr WideBlock PrescaleWeights(int neither, int one, int both, int lowRows = 2) {
    WideBlock weights{};
    for (int i = 0; i < kBlockSize; ++i)
        weights[i] = std::array{neither, one, both}[(i / kSide < lowRows) + (i % kSide < 2)];
    return weights;
}

inline constexpr WideBlock kPrescale = PrescaleWeights(32767, 23168, 16384);

// The eight rows at `column`, by frequency.
template <typename L>
Eight<L> LoadFrequencies(const int32_t* column, int width) {
    Eight<L> values;
    for (int frequency = 0; frequency < kSide; ++frequency)
        values[frequency] = L::Load(column + width * BitReversed(frequency));
    return values;
}

// `rowPass` turns eight horizontal frequencies into kWidth columns, and `columnPass` eight vertical ones into lines.
template <typename L, int kWidth, typename Prescale, typename RowPass, typename ColumnPass>
auto RowsThenColumns(const WideBlock& coefficients, const WideBlock& weights, Prescale prescale, RowPass rowPass,
                     ColumnPass columnPass) {
    std::array<int32_t, kSide * kWidth> rows, samples;
    for (int v = 0; v < kSide; v += L::kCount) {
        Eight<L> row = LoadFrequencies<L>(&coefficients[v], kSide);
        const Eight<L> rowWeights = LoadFrequencies<L>(&weights[v], kSide);
        for (int u = 0; u < kSide; ++u) row[u] = prescale(row[u], rowWeights[u]);
        auto columns = rowPass(row);
        for (auto& value : columns) value = L::Keep(value);
        L::StoreTransposed(&rows[kWidth * v], columns);
    }
    for (int x = 0; x < kWidth; x += L::kCount) {
        const Eight<L> lines = columnPass(LoadFrequencies<L>(&rows[x], kWidth));
        for (int y = 0; y < kSide; ++y) L::Store(&samples[kWidth * y + x], lines[y]);
    }
    return samples;
}

// One fraction bit is given up between the passes, so that `narrow` may bring the values down to 16 bits.
template <typename L, typename Prescale, typename Narrow>
WideBlock FullPasses10(const WideBlock& coefficients, Prescale prescale, Narrow narrow) {
    const auto rowPass = [&](const Eight<L>& row) {
        Eight<L> columns = LeeInverse8<RoundedProducts<L>>(row);
        for (auto& value : columns) value = narrow((value + 1) >> 1);
        return columns;
    };
    const auto columnPass = [](const Eight<L>& column) { return LeeInverse8<HalvedProducts<L>>(column); };
    return RowsThenColumns<L, kSide>(coefficients, kPrescale, prescale, rowPass, columnPass);
}

// Half resolution -------------------------------------------------------------------------------------------------

struct HalfForm {
    bool luma;
    int prescaleShift;
    int fractionBits;  // of the result
    LostBits rows;     // luma has only the even half
    LostBits columns;
};

// clang-format off
inline constexpr HalfForm kChroma8 {false, 1, 6, {0,0,1, 0, 1,1,1, 2,2,1,1}, {0,1,1, 0, 1,1,1, 2,2,2,2}};
inline constexpr HalfForm kChroma10{false, 0, 4, {0,0,1, 0, 0,1,1, 2,2,1,1}, {0,1,1, 0, 1,1,1, 2,2,2,2}};
inline constexpr HalfForm kLuma8   {true,  3, 6, {0,1,1},                    {1,1,1, 1, 1,1,1, 2,2,2,2}};
inline constexpr HalfForm kOptLuma8{true,  3, 6, {0,1,1},                    {1,1,1, 0, 1,1,1, 2,2,2,2}};
inline constexpr HalfForm kLuma10  {true,  1, 3, {1,1,2},                    {1,1,2, 1, 1,1,2, 2,2,2,3}};
// clang-format on

// In a 4-point transform horizontal frequency 2, which is row 2, has the weight of frequency 0.
inline constexpr WideBlock kLumaPrescale = [] {
    WideBlock weights = PrescaleWeights(8191, 5792, 4096, 4);
    for (int v = 0; v < kSide; ++v) --weights[2 * kSide + v];
    return weights;
}();

// Adds `bias` to every sample. The result still has its fraction bits.
template <typename L, const HalfForm& kForm>
HalfBlock HalfPasses(const WideBlock& coefficients, const WideBlock& weights, int32_t bias) {
    using Value = typename L::Value;
    using Rows = HighProducts<L, kForm.rows>;
    const auto prescale = [](Value x, Value weight) { return L::High(x, weight) << kForm.prescaleShift; };
    const auto rowPass = [](const Eight<L>& row) {
        if constexpr (kForm.luma) {
            return LeeInverse4<Rows>({row[0], row[1], row[2], row[3]});
        } else {
            const Eight<L> columns = LeeInverse8<Rows>(row);
            return Four<L>{columns[0], columns[2], columns[4], columns[6]};
        }
    };
    const auto columnPass = [bias](Eight<L> column) {
        column[0] += bias;
        return LeeInverse8<HighProducts<L, kForm.columns>>(column);
    };
    return RowsThenColumns<L, kHalfSide>(coefficients, weights, prescale, rowPass, columnPass);
}

// Rounded to whole values around `level`.
template <typename L, const HalfForm& kForm>
HalfBlock HalfResolution(const WideBlock& coefficients, const WideBlock& weights, int level) {
    HalfBlock values = HalfPasses<L, kForm>(coefficients, weights, (2 * level + 1) << (kForm.fractionBits - 1));
    for (int32_t& value : values) value >>= kForm.fractionBits;
    return values;
}

template <typename L>
HalfBlock HalfResolution10(const WideBlock& coefficients, bool luma, Signal signal, const WideBlock& chromaWeights) {
    const int level = signal == Signal::Samples ? kLevel10 : 0;
    return luma ? HalfResolution<L, kLuma10>(coefficients, kLumaPrescale, level)
                : HalfResolution<L, kChroma10>(coefficients, chromaWeights, level);
}

}  // namespace conversion::dct
