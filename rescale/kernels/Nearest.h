// Nearest-neighbour row kernels. They have no border, and copy samples bit for bit.
#pragma once

#include <cstdint>
#include <cstring>

#include "rescale/KernelArgs.h"

namespace rescale {

template <class Sample, int kChannels>
void RowNearest(const RowKernelArgs& args) {
    // Three-channel pixels may lie three or four samples apart, so their step comes from the
    // plane. With a step of 4, column index 5 reads samples 20 to 22, and the fourth destination
    // sample keeps its old value.
    const ptrdiff_t pixelStep = kChannels == 3 ? args.plane.pixelStep : kChannels;
    const AxisTaps columns = args.columns;
    for (int y = 0; y < args.rows.count; ++y) {
        // The row and column indices are used unclamped, so they must already lie inside the
        // image. A source row that several destination rows name is simply copied again for each.
        const Sample* src = args.plane.SrcRow<Sample>(args.rows.indices[y]);
        Sample* dst = args.plane.DstRow<Sample>(y);
        for (int x = 0; x < columns.count; ++x)
            std::memcpy(dst + x * pixelStep, src + columns.indices[x] * pixelStep, kChannels * sizeof(Sample));
    }
}

inline constexpr auto RowNearestC3U8 = RowNearest<uint8_t, 3>;
inline constexpr auto RowNearestC3U16 = RowNearest<uint16_t, 3>;
inline constexpr auto RowNearestC3F32 = RowNearest<float, 3>;
inline constexpr auto RowNearestC3S16 = RowNearest<int16_t, 3>;

inline constexpr auto RowNearestC1U8 = RowNearest<uint8_t, 1>;
inline constexpr auto RowNearestC1U16 = RowNearest<uint16_t, 1>;
inline constexpr auto RowNearestC1F32 = RowNearest<float, 1>;
inline constexpr auto RowNearestC1S16 = RowNearest<int16_t, 1>;

inline constexpr auto RowNearestC4U8 = RowNearest<uint8_t, 4>;
inline constexpr auto RowNearestC4U16 = RowNearest<uint16_t, 4>;
inline constexpr auto RowNearestC4F32 = RowNearest<float, 4>;
inline constexpr auto RowNearestC4S16 = RowNearest<int16_t, 4>;

}  // namespace rescale
