/*
 * Derives from an axis's factor and offset which source pixels its footprints cover, and how much
 * of the first one counts.
 */
#include "rescale/kernels/SourceWindow.h"

namespace rescale {
namespace {

double StartOf(const AxisGeometry& axis) { return axis.first * axis.invFactor + axis.offset; }

double FirstPixel(const AxisGeometry& axis) { return std::floor(StartOf(axis) + kShareTolerance); }

// A start of 2.25 leaves 1 - 2.25 + 2 = 0.75 of pixel 2. A start on a boundary gives 1, which is
// reported as 0, the mark for a whole pixel.
double FirstShare(const AxisGeometry& axis) {
    const double share = 1 - StartOf(axis) + FirstPixel(axis);
    return share < 1 ? share : 0;
}

// Asking the stepper, instead of the window's far end, keeps the two from disagreeing about the last pixel.
int PixelsWithAShare(const SourceWindow& window) {
    int end = 0;
    FootprintStepper stepper(window);
    for (int i = 0; i < window.count; ++i) stepper.Next([&](int pixel, auto) { end = pixel + 1; });
    return end;
}

}  // namespace

// The length must come last, since BlockSize and the stepper read the members set before it.
SourceWindow::SourceWindow(const AxisGeometry& axis, bool wholeBlocks)
    : count(axis.count),
      ratio(axis.invFactor),
      first(static_cast<int>(FirstPixel(axis))),
      firstShare(FirstShare(axis)),
      length(wholeBlocks ? count * BlockSize() : PixelsWithAShare(*this)) {}

bool SourceWindow::HasWholeBlocks(const AxisGeometry& axis) {
    return axis.invFactor - std::trunc(axis.invFactor) <= kShareTolerance && FirstShare(axis) <= kShareTolerance;
}

}  // namespace rescale
