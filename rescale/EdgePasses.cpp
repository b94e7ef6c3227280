/*
 * Blends the one-pixel ring around a resized area. BandsOf cuts each axis into before, area and
 * after, and BlendRing visits their combinations except the area itself. The area must be resized
 * first, because its outermost pixels are the input.
 */
#include "rescale/EdgePasses.h"

#include <array>

#include "rescale/Samples.h"

namespace rescale {
namespace {

// Along one axis: the area's pixels, or the partly covered one on either side of them.
struct Band {
    int first;
    int count;
    int towardsArea;
    double coverage;
};

std::array<Band, 3> BandsOf(const AxisGeometry& axis) {
    const auto outside = [](int position, int towardsArea, double coverage) {
        return Band{position, coverage > kPixelTolerance ? 1 : 0, towardsArea, coverage};
    };
    const int end = axis.first + axis.count;
    return {outside(axis.first - 1, 1, axis.first - axis.mappedBegin), Band{axis.first, axis.count, 0, 1.0},
            outside(end, -1, axis.mappedEnd - end)};
}

template <class Blend>
void BlendRing(uint8_t* dst, ptrdiff_t step, const RESIZE_GEOMETRY& geometry, Blend blend) {
    for (const Band& rows : BandsOf(geometry.y)) {
        for (const Band& columns : BandsOf(geometry.x)) {
            if (rows.towardsArea == 0 && columns.towardsArea == 0) continue;
            const ptrdiff_t toEdge = rows.towardsArea * step + columns.towardsArea;
            const auto coverage = static_cast<float>(rows.coverage * columns.coverage);
            for (int y = rows.first; y < rows.first + rows.count; ++y) {
                for (int x = columns.first; x < columns.first + columns.count; ++x) {
                    // The edge pixel lies in the area, diagonally inwards for a corner, and never
                    // in the ring, so the order of the bands does not matter.
                    uint8_t* pixel = dst + y * step + x;
                    *pixel = StoreSample<uint8_t>(blend(*pixel, pixel[toEdge], coverage));
                }
            }
        }
    }
}

}  // namespace

void SmoothEdgePass(uint8_t* dst, ptrdiff_t step, const RESIZE_GEOMETRY& geometry) {
    BlendRing(dst, step, geometry, [](int old, int edge, float coverage) { return (edge - old) * coverage + old; });
}

void SubpixelEdgePass(uint8_t* dst, ptrdiff_t step, const RESIZE_GEOMETRY& geometry) {
    BlendRing(dst, step, geometry, [](int, int edge, float coverage) { return edge * coverage; });
}

}  // namespace rescale
