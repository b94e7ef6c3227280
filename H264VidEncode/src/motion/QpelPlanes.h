// Luma at quarter-sample positions (H.264 8.4.2.2.1) from the four planes of a reference: every position is a sample of
// one plane or the rounded average of two.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace encoder {

// Full samples, then the horizontal, vertical and centre half samples. All four share one stride.
using LumaPlanes = std::array<const uint8_t*, 4>;

// The two planes of each fraction, by 4 * (y & 3) + (x & 3). At a fraction of 3 the first plane is read one row further
// down, the second one column further right.
inline constexpr std::array<std::array<uint8_t, 16>, 2> QPEL_PLANE_INDEX = {{
    {0, 1, 1, 1, 0, 1, 1, 1, 2, 3, 3, 3, 0, 1, 1, 1},
    {0, 0, 1, 0, 2, 2, 3, 2, 2, 2, 3, 2, 2, 2, 3, 2},
}};

// Both are the same where one plane holds the block.
struct QpelSources {
    const uint8_t* first;
    const uint8_t* second;
};

inline QpelSources qpel_sources(const LumaPlanes& planes, ptrdiff_t stride, int x, int y) {
    const int fraction = 4 * (y & 3) + (x & 3);
    return {planes[QPEL_PLANE_INDEX[0][fraction]] + ((y + 1) >> 2) * stride + (x >> 2),
            planes[QPEL_PLANE_INDEX[1][fraction]] + (y >> 2) * stride + ((x + 1) >> 2)};
}

// The sources of each fraction of a vector that has no whole part, by 4 * (y & 3) + (x & 3). A vector adds its whole
// part to both.
using QpelFractions = std::array<QpelSources, 16>;

inline QpelFractions qpel_fractions(const LumaPlanes& planes, ptrdiff_t stride) {
    QpelFractions fractions;
    for (int fraction = 0; fraction < 16; ++fraction)
        fractions[fraction] = qpel_sources(planes, stride, fraction & 3, fraction >> 2);
    return fractions;
}

inline QpelSources qpel_sources(const QpelFractions& fractions, ptrdiff_t stride, int x, int y) {
    const QpelSources& at_fraction = fractions[4 * (y & 3) + (x & 3)];
    const ptrdiff_t whole = (y >> 2) * stride + (x >> 2);
    return {at_fraction.first + whole, at_fraction.second + whole};
}

}  // namespace encoder
