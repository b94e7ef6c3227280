/*
 * Chooses the area-averaging driver for a plane and hands it a source window per axis, the area
 * factor and a row of float sums cut from the caller's work buffer. One decision about whole
 * blocks, taken for both axes together, shapes the windows and picks the driver table, so the two
 * agree. The range test stands apart, and SuperSample does not repeat it.
 */
#include "rescale/SuperSample.h"

#include <array>
#include <limits>

#include "rescale/kernels/SuperSampleGeneral.h"
#include "rescale/kernels/SuperSampleInteger.h"

namespace rescale {
namespace {

// By channel count (1, 3, 4), then by sample type.
using DriverTable = std::array<std::array<SuperSampleDriver, kSampleTypes>, 3>;

constexpr DriverTable kGeneralDrivers = {{
    {SuperSampleU8C1General, SuperSampleU16C1General, SuperSampleF32C1General, SuperSampleS16C1General},
    {SuperSampleU8C3General, SuperSampleU16C3General, SuperSampleF32C3General, SuperSampleS16C3General},
    {SuperSampleU8C4General, SuperSampleU16C4General, SuperSampleF32C4General, SuperSampleS16C4General},
}};

constexpr DriverTable kIntegerDrivers = {{
    {SuperSampleU8C1Integer, SuperSampleU16C1Integer, SuperSampleF32C1Integer, SuperSampleS16C1Integer},
    {SuperSampleU8C3Integer, SuperSampleU16C3Integer, SuperSampleF32C3Integer, SuperSampleS16C3Integer},
    {SuperSampleU8C4Integer, SuperSampleU16C4Integer, SuperSampleF32C4Integer, SuperSampleS16C4Integer},
}};

// A driver handles both axes, so a single axis without whole blocks sends the plane to the general
// table.
bool AreWholeBlocks(const RESIZE_GEOMETRY& geometry) {
    return SourceWindow::HasWholeBlocks(geometry.x) && SourceWindow::HasWholeBlocks(geometry.y);
}

// Whether every position of the window is far inside the range of an int.
bool IsCountable(const AxisGeometry& axis) {
    // The 1.0 makes the arithmetic floating point, so a large count cannot overflow here: 999
    // positions at 2.5 give 2500, against a limit near 1.07e9.
    return (axis.count + 1.0) * axis.invFactor < 0.5 * std::numeric_limits<int>::max();
}

}  // namespace

bool SuperSampleCanCount(const RESIZE_GEOMETRY& geometry) { return IsCountable(geometry.x) && IsCountable(geometry.y); }

void SuperSample(const PlanePair& plane, SampleType type, const RESIZE_GEOMETRY& geometry, WorkBuffer work) {
    const bool wholeBlocks = AreWholeBlocks(geometry);
    const SourceWindow columns(geometry.x, wholeBlocks);
    const SourceWindow rows(geometry.y, wholeBlocks);
    // Halving maps 1, 3 and 4 channels to rows 0, 1 and 2; a count of 2 would select the
    // three-channel row.
    const SuperSampleDriver driver = (wholeBlocks ? kIntegerDrivers : kGeneralDrivers)[plane.channels / 2][type];
    // The capacity is per channel: a width of 100 gives 2 * 112 = 224, so three channels take 672
    // floats, as WorkBufferSize reserves.
    const int workColumns = static_cast<int>(SuperSampleRowCapacity(geometry.srcRectWidth));
    driver({plane, columns, rows, geometry.areaFactor,
            work.Take<float>(static_cast<size_t>(workColumns) * plane.channels), workColumns});
}

}  // namespace rescale
