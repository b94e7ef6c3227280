// From a resize request to the destination pixels that it writes and the way back from them into the source.
#pragma once

#include "rescale/ResizeTypes.h"

namespace rescale {

// Along one axis, the source position p lands at p * factor + shift. Pixel k spans [k, k + 1).
struct AxisScale {
    double factor;
    double shift;
};

struct ResizeRequest {
    RESIZE_SIZE srcSize;
    RESIZE_RECT srcRect;
    RESIZE_RECT dstRect;
    AxisScale x, y;
    ResizeInterpolation interpolation;
};

struct AxisGeometry {
    // The whole destination pixels that are written.
    int first;
    int count;
    // The destination position d comes from the source position d * invFactor + offset.
    double invFactor;
    double offset;
    // The exact extent of the mapped source inside the destination rectangle.
    double mappedBegin;
    double mappedEnd;
};

struct RESIZE_GEOMETRY {
    AxisGeometry x, y;
    double areaFactor;           // destination area of one source pixel; super-sampling only
    int srcRectWidth;            // as asked for, before clipping: the work buffer's size follows it
    ResizeInterpolation family;  // lowered when the source is too small for the taps of the one asked for
    bool smoothEdge;
    bool subpixelEdge;
};

// A bound this close to a whole pixel counts as whole.
inline constexpr double kPixelTolerance = 1e-10;

bool IsValid(const RESIZE_RECT& rect);
bool IsValid(ResizeInterpolation code);

// Returns a status; `geometry` is complete only after `kOk`.
int CheckResizeArgs(const ResizeRequest& request, RESIZE_GEOMETRY& geometry);

}  // namespace rescale
