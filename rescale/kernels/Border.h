// The walk that every border routine makes around the interior of the destination area.
#pragma once

#include "rescale/KernelArgs.h"

namespace rescale {

// The top and bottom bands have the area's full width; the sides lie between them.
enum class BorderPart { Top, Side, Bottom };

enum class Layout { Plane, Packed };

// Spells out what a plane's layout is, so that the compiler can drop the channel loop.
template <Layout kLayout>
PlanePair WithLayout(PlanePair plane) {
    if constexpr (kLayout == Layout::Plane) plane.pixelStep = plane.channels = 1;
    return plane;
}

template <BorderPart kPart, class Visit>
void VisitBlock(int left, int right, int top, int bottom, Visit visit) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) visit(x, y, kPart);
}

// Calls `visit(x, y, part)` once for each pixel of the border.
template <class Visit>
void ForEachBorderPixel(const BorderArgs& args, Visit visit) {
    const int width = args.columns.count;
    const int height = args.rows.count;
    const int middleBegin = args.bands.leading;
    const int middleEnd = height - args.bands.trailing;
    VisitBlock<BorderPart::Top>(0, width, 0, middleBegin, visit);
    VisitBlock<BorderPart::Side>(0, args.sides.leading, middleBegin, middleEnd, visit);
    VisitBlock<BorderPart::Side>(width - args.sides.trailing, width, middleBegin, middleEnd, visit);
    VisitBlock<BorderPart::Bottom>(0, width, middleEnd, height, visit);
}

}  // namespace rescale
