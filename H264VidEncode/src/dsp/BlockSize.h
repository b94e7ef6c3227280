// The seven partition sizes, in the order that indexes every per-size kernel group.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace encoder {

enum BlockSize : uint8_t { k16x16, k8x8, k16x8, k8x16, k4x4, k8x4, k4x8, kBlockSizeCount };

inline constexpr std::array<uint8_t, kBlockSizeCount> kBlockWidth = {16, 8, 16, 8, 4, 8, 4};
inline constexpr std::array<uint8_t, kBlockSizeCount> kBlockHeight = {16, 8, 8, 16, 4, 4, 8};

template <class T>
using PerBlockSize = std::array<T, kBlockSizeCount>;

// Builds a kernel group from a template: `instance` is a lambda with the template parameters <int Width, int Height>.
template <class Instance>
constexpr auto for_each_block_size(Instance instance) {
    return [&]<size_t... Size>(std::index_sequence<Size...>) {
        return std::array{instance.template operator()<kBlockWidth[Size], kBlockHeight[Size]>()...};
    }
    (std::make_index_sequence<kBlockSizeCount>{});
}

}  // namespace encoder
