/*
 * Saturates to the 8-bit sample range: -3 gives 0, 300 gives 255.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace encoder {

constexpr uint8_t clip_pixel(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace encoder
