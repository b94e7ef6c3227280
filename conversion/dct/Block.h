// An 8x8 block and the orders in which its coefficients are stored. F(v, u) is the coefficient of vertical frequency v
// and horizontal frequency u.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "common/H264Tables.h"

namespace conversion::dct {

inline constexpr int kSide = 8;
inline constexpr int kBlockSize = kSide * kSide;

using Block = std::array<int16_t, kBlockSize>;
using WideBlock = std::array<int32_t, kBlockSize>;

inline Block LoadBlock(const void* unaligned) {
    Block block;
    std::memcpy(block.data(), unaligned, sizeof block);
    return block;
}

constexpr int16_t Wrap16(int64_t value) { return static_cast<int16_t>(value); }
constexpr int16_t Saturate16(int32_t value) { return Wrap16(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

// Wraps to 32 bits, then shifts.
constexpr int32_t Shift32(int64_t value, int bits) { return static_cast<int32_t>(value) >> bits; }
constexpr int32_t Round32(int64_t value, int bits) { return Shift32(value + (1 << (bits - 1)), bits); }

constexpr int BitReversed(int index) { return (index & 1) << 2 | (index & 2) | index >> 2; }

// Entry i says which element of the old block becomes element i of the new one.
using Reordering = std::array<uint8_t, kBlockSize>;

constexpr Reordering Inverted(const Reordering& reordering) {
    Reordering inverse{};
    for (int i = 0; i < kBlockSize; ++i) inverse[reordering[i]] = i;
    return inverse;
}

// For an order that holds F(v, u) at element `elementOf(v, u)`. The natural order holds it at 8v + u.
template <typename ElementOf>
constexpr Reordering FromNaturalOrder(ElementOf elementOf) {
    Reordering reordering{};
    for (int i = 0; i < kBlockSize; ++i) reordering[elementOf(i / kSide, i % kSide)] = i;
    return reordering;
}

// The zigzag scan of ITU-T T.81 is also the 8x8 frame scan of H.264.
inline constexpr Reordering kNaturalToZigzag = h264::kZigzagScan8x8;
inline constexpr Reordering kZigzagToNatural = Inverted(kNaturalToZigzag);
inline constexpr Reordering kNaturalToKernelAOrder =
    FromNaturalOrder([](int v, int u) { return kSide * u + BitReversed(v); });
inline constexpr Reordering kNaturalToTransformOrder =
    FromNaturalOrder([](int v, int u) { return kSide * BitReversed(u) + BitReversed(v); });

template <typename Element>
constexpr auto Reordered(const std::array<Element, kBlockSize>& block, const Reordering& reordering) {
    std::array<Element, kBlockSize> result{};
    for (int i = 0; i < kBlockSize; ++i) result[i] = block[reordering[i]];
    return result;
}

inline constexpr Reordering kZigzagToTransformOrder = Reordered(kZigzagToNatural, kNaturalToTransformOrder);

// The values of a block's flag byte that mean the same to every transform.
inline constexpr uint8_t kAbsentBlock = 0;
inline constexpr uint8_t kLumaBlock = 1;

}  // namespace conversion::dct
