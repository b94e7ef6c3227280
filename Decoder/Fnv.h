// FNV-1a: a quick hash that tells records apart. It does not withstand anyone who chooses a collision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace decoder {

inline constexpr uint32_t kFnvBasis = 2166136261;

inline uint32_t Fnv1a(std::span<const std::byte> bytes, uint32_t hash = kFnvBasis) {
    for (const std::byte byte : bytes) hash = (hash ^ static_cast<uint8_t>(byte)) * 16777619;
    return hash;
}

}  // namespace decoder
