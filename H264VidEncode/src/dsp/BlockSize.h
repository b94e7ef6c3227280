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

// Calls a lambda with the template parameter <BlockSize Size> for a size that is only known at run time.
template <class Action>
auto with_block_size(BlockSize size, Action action) {
    switch (size) {
        case k16x16: return action.template operator()<k16x16>();
        case k8x8: return action.template operator()<k8x8>();
        case k16x8: return action.template operator()<k16x8>();
        case k8x16: return action.template operator()<k8x16>();
        case k8x4: return action.template operator()<k8x4>();
        case k4x8: return action.template operator()<k4x8>();
        default: return action.template operator()<k4x4>();
    }
}

}  // namespace encoder
