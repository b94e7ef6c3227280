/*
 * Checks a resize request and works out, for each axis, which destination pixels are written and
 * how to get back from them to the source. CheckResizeArgs validates sizes, factors and the code,
 * settles the family, and then lets MapAxis clip the mapped source against the image and the
 * destination rectangle. A request that leaves nothing to write ends in a warning status, and its
 * axis data may then be unset.
 */
#include "rescale/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rescale {
namespace {

struct Span {
    int first;
    int count;

    // Added as doubles, since first + count can exceed the range of int.
    double End() const { return static_cast<double>(first) + count; }
};

// The inverse must be finite as well: every source position is computed from it.
bool IsValid(AxisScale scale) {
    // NaN fails the first comparison. A factor of 1e-309 is positive and finite, but its inverse
    // overflows, so it is refused.
    return scale.factor > 0 && std::isfinite(scale.factor) && std::isfinite(1 / scale.factor) &&
           std::isfinite(scale.shift / scale.factor);
}

// The second test sees the outcome of the first, so the order matters: with a short side of 5
// Lanczos becomes kCubicLagrange, and a smaller side can lower it further to linear.
ResizeInterpolation FamilyThatFits(ResizeInterpolation family, RESIZE_SIZE srcSize) {
    const int shortSide = std::min(srcSize.width, srcSize.height);
    if (family == kLanczos && shortSide < 6) family = kCubicLagrange;
    if (IsCubic(family) && shortSide < 4) family = kLinear;
    return family;
}

// Takes the pixels whose centre is covered or, with `wholePixels`, those that are covered entirely. False for none.
bool MapAxis(Span src, int imageSize, Span dst, AxisScale scale, bool wholePixels, AxisGeometry& axis) {
    const double srcEnd = std::min<double>(src.End(), imageSize);
    const double dstEnd = std::min<double>(dst.End(), std::numeric_limits<int>::max());
    const double begin = std::max<double>(src.first * scale.factor + scale.shift, dst.first);
    const double end = std::min(srcEnd * scale.factor + scale.shift, dstEnd);

    // For an extent of 2.25 to 7.5, the centre rule takes pixels 2 to 7, as a centre exactly on a
    // bound counts as covered. The whole-pixel rule takes 3 to 6 and leaves 2 and 7 to the edge
    // passes.
    const double first = wholePixels ? std::ceil(begin - kPixelTolerance) : std::floor(begin + (0.5 - kPixelTolerance));
    const double last = std::floor(end + (wholePixels ? kPixelTolerance : 0.5 + kPixelTolerance));
    // Compared as doubles, before the casts: an extent far outside the destination may not fit an
    // int.
    if (first >= last) return false;
    // A factor of 0.5 with a shift of 10 gives invFactor 2 and offset -20, so destination 12 comes
    // from source 4.
    axis = {.first = static_cast<int>(first),
            .count = static_cast<int>(last - first),
            .invFactor = 1 / scale.factor,
            .offset = 0 - scale.shift / scale.factor,
            .mappedBegin = begin,
            .mappedEnd = end};
    return true;
}

}  // namespace

bool IsValid(const RESIZE_RECT& rect) { return rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0; }

bool IsValid(ResizeInterpolation code) {
    if ((code & kSmoothEdge) && (code & kSubpixelEdge)) return false;
    const ResizeInterpolation family = FamilyOf(code);
    return family == kNearest || family == kLinear || IsCubic(family) || family == kSuperSampling || family == kLanczos;
}

int CheckResizeArgs(const ResizeRequest& request, RESIZE_GEOMETRY& geometry) {
    const auto& [size, src, dst, x, y, interpolation] = request;
    if (size.width <= 0 || size.height <= 0 || !IsValid(src) || !IsValid(dst)) return kErrorSize;
    if (!IsValid(x) || !IsValid(y)) return kErrorFactor;
    if (!IsValid(interpolation)) return kErrorInterpolation;

    // The whole image's size decides, not the source rectangle's, because taps may read outside
    // the rectangle.
    geometry.family = FamilyThatFits(FamilyOf(interpolation), size);
    geometry.smoothEdge = interpolation & kSmoothEdge;
    geometry.subpixelEdge = interpolation & kSubpixelEdge;
    geometry.areaFactor = 0;
    geometry.srcRectWidth = src.width;
    if (geometry.family == kSuperSampling) {
        // Super-sampling must shrink both axes; a factor of exactly 1 is refused too.
        if (x.factor >= 1 || y.factor >= 1) return kErrorFactor;
        geometry.areaFactor = x.factor * y.factor;
    }
    if (src.x >= size.width || src.y >= size.height) return kWarningSourceOutsideImage;

    const bool wholePixels = geometry.smoothEdge || geometry.subpixelEdge;
    // If the x axis comes out empty, the y axis is not computed at all.
    const bool covered = MapAxis({src.x, src.width}, size.width, {dst.x, dst.width}, x, wholePixels, geometry.x) &&
                         MapAxis({src.y, src.height}, size.height, {dst.y, dst.height}, y, wholePixels, geometry.y);
    return covered ? kOk : kWarningEmptyDestination;
}

}  // namespace rescale
