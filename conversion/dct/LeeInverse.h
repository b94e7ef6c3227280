// Lee's factorisation of the 8-point inverse DCT, once for every arithmetic that the inverse transforms use.
//
// An arithmetic A supplies
//   A::Value                  one value, or a vector of them, with + and -
//   A::Keep(x)                x as a register holds it between steps
//   A::Multiply(x, product)   x times the factor of that product
// Frequencies 0 and 4 must arrive with their weight of 1 / sqrt(2) applied.
#pragma once

#include <array>

namespace conversion::dct {

// The eleven multiplications: three in each 4-point half, one that feeds the odd half and four that leave it.
enum Product {
    kEvenPair,
    kEvenOuter,
    kEvenInner,
    kOddMiddle,
    kOddPair,
    kOddOuter,
    kOddInner,
    kOutput0,
    kOutput1,
    kOutput2,
    kOutput3,
    kProductCount
};

struct Factor {
    int value;
    int fractionBits;
};
using Factors = std::array<Factor, kProductCount>;

// kCk is 1 / (2 cos(k pi / 16)).
inline constexpr Factor kC1{16705, 15}, kC2{17734, 15}, kC3{19705, 15}, kC4{23170, 15}, kC5{29490, 15}, kC6{21407, 14},
    kC7{20995, 13};

constexpr Factor Coarser(Factor factor) { return {factor.value / 2, factor.fractionBits - 1}; }

inline constexpr Factors kFullFactors{kC4, kC2, kC6, kC4, kC4, kC2, kC6, kC1, kC3, kC5, kC7};
inline constexpr Factors kReducedFactors{kC4, kC2,          kC6,          kC4,          kC4, kC2,
                                         kC6, Coarser(kC1), Coarser(kC3), Coarser(kC5), kC7};

template <typename A>
using Four = std::array<typename A::Value, 4>;
template <typename A>
using Eight = std::array<typename A::Value, 8>;

template <typename A, Product kPair = kEvenPair, Product kOuter = kEvenOuter, Product kInner = kEvenInner>
[[gnu::always_inline]] inline Four<A> LeeInverse4(const Four<A>& x) {
    const auto first = A::Keep(x[1]);
    const auto pair = A::Multiply(first + A::Keep(x[3]), kPair);
    const auto outer = A::Multiply(first + pair, kOuter);
    const auto inner = A::Multiply(first - pair, kInner);
    const auto sum = A::Keep(x[0] + x[2]);
    const auto difference = A::Keep(x[0] - x[2]);
    return {sum + outer, difference + inner, difference - inner, sum - outer};
}

// Always inlined, so that a caller pays only for the outputs that it uses.
template <typename A>
[[gnu::always_inline]] inline Eight<A> LeeInverse8(const Eight<A>& x) {
    const Four<A> even = LeeInverse4<A>({x[0], x[2], x[4], x[6]});
    const Four<A> odd = LeeInverse4<A, kOddPair, kOddOuter, kOddInner>(
        {x[1], x[1] + x[3], A::Multiply(x[3] + x[5], kOddMiddle), x[5] + x[7]});
    const Four<A> scaled{A::Multiply(odd[0], kOutput0), A::Multiply(odd[1], kOutput1), A::Multiply(odd[2], kOutput2),
                         A::Multiply(odd[3], kOutput3)};
    Eight<A> samples;
    for (int n = 0; n < 4; ++n) {
        samples[n] = A::Keep(even[n]) + scaled[n];
        samples[7 - n] = A::Keep(even[n]) - scaled[n];
    }
    return samples;
}

}  // namespace conversion::dct
