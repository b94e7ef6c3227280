// Transposes a block that is held in vectors.
#pragma once

#include <array>

#include "Decoder/dsp/Vectors.h"

namespace decoder {
namespace {

// Take the vectors as one array of `Element`-byte items. Each round interleaves its two halves, which rotates the bits
// of every item's index by one. So for a block in row order, `Rounds` = log2(rows) leaves it in column order.
template <int Element, int Rounds, typename Vector, size_t Count>
[[gnu::always_inline]] inline std::array<Vector, Count> Transpose(const std::array<Vector, Count>& in) {
    if constexpr (Rounds == 0) {
        return in;
    } else {
        std::array<Vector, Count> out;
#pragma GCC unroll 4
        for (size_t i = 0; i < Count / 2; ++i) {
            const Bytes first{in[i].v};
            const Bytes second{in[i + Count / 2].v};
            out[2 * i] = {Bytes::Interleave<Element>(first, second).v};
            out[2 * i + 1] = {Bytes::InterleaveHigh<Element>(first, second).v};
        }
        return Transpose<Element, Rounds - 1>(out);
    }
}

// The array of `make(0)`, `make(1)`, ...
template <size_t Count, typename Make>
[[gnu::always_inline]] inline auto Generate(Make make) {
    std::array<decltype(make(0)), Count> items;
#pragma GCC unroll 8
    for (size_t i = 0; i < Count; ++i) items[i] = make(static_cast<int>(i));
    return items;
}

}  // namespace
}  // namespace decoder
