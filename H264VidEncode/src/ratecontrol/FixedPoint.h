// The integer arithmetic of rate control. Its decisions depend on these truncations and saturations, so they are exact.
//
// Ratios are 8.8 fixed point: kOne is 1.0. The fx_ operations saturate to 32 bits, the fx64_ ones do not. Tiny pictures
// and buffers can round a divisor down to 0; it then counts as the smallest step, 1.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace encoder {

using Fixed = int32_t;

inline constexpr int kFractionBits = 8;
inline constexpr Fixed kOne = 1 << kFractionBits;

constexpr int32_t Saturate(int64_t value) {
    constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(value, -kLimit, kLimit));
}

constexpr int64_t NonZero(int64_t divisor) { return divisor == 0 ? 1 : divisor; }

constexpr int64_t fx64_from_int(int64_t value) { return value * kOne; }
constexpr int64_t fx64_add(int64_t a, int64_t b) { return a + b; }
// Rounds towards minus infinity.
constexpr int64_t fx64_mul(int64_t a, int64_t b) { return (a * b) >> kFractionBits; }
// Rounds towards zero.
constexpr int64_t fx64_div(int64_t a, int64_t b) { return fx64_from_int(a) / NonZero(b); }

constexpr Fixed fx_from_int(int32_t value) { return Saturate(fx64_from_int(value)); }
constexpr int32_t fx_to_int(Fixed value) { return value >> kFractionBits; }
constexpr Fixed fx_add(Fixed a, Fixed b) { return Saturate(fx64_add(a, b)); }
constexpr Fixed fx_mul(Fixed a, Fixed b) { return Saturate(fx64_mul(a, b)); }
constexpr Fixed fx_div(Fixed a, Fixed b) { return Saturate(fx64_div(a, b)); }

// By how many per cent `a` exceeds `b`.
constexpr int32_t pct_diff(int32_t a, int32_t b) { return Saturate((int64_t{a} - b) * 100 / NonZero(b)); }

// a x b / c. Where the product would overflow, precision is dropped from the longer factor and the divisor; where even
// that does not help, or c is 0, the result is the largest value.
constexpr int64_t muldiv64(int64_t a, int64_t b, int64_t c) {
    const auto length = [](int64_t value) {
        const auto bits = static_cast<uint64_t>(value);
        return static_cast<int>(std::bit_width(value < 0 ? 0 - bits : bits));
    };
    int length_a = length(a);
    int length_b = length(b);
    for (int length_c = length(c); length_a + length_b >= 64 && length_c > 1; --length_c) {
        const bool halve_a = length_a > length_b;
        (halve_a ? a : b) >>= 1;
        --(halve_a ? length_a : length_b);
        c >>= 1;
    }
    return c != 0 && length_a + length_b < 64 ? a * b / c : std::numeric_limits<int64_t>::max();
}

}  // namespace encoder
