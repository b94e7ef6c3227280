// Saturation to the two widths that the plain kernels store.
#pragma once

#include <algorithm>
#include <cstdint>

namespace decoder {

constexpr uint8_t Clip1(int value) { return static_cast<uint8_t>(std::clamp(value, 0, UINT8_MAX)); }

constexpr int16_t Saturate16(int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace decoder
