/*
 * Turns a checked geometry into kernel calls. The nearest and interpolating paths first build one
 * table per axis in the work buffer, then run a kernel over each plane with those shared tables;
 * super-sampling goes plane by plane to its own routine. Interpolation has two phases whose order
 * is fixed: border routines for all planes, then row kernels for the interior, which reuse table
 * memory that the borders have finished with.
 */
#include "rescale/Engine.h"

#include "rescale/AxisMap.h"
#include "rescale/CopyElements.h"
#include "rescale/KernelTables.h"
#include "rescale/SuperSample.h"
#include "rescale/WorkBuffer.h"

namespace rescale {
namespace {

// Calls `run` for each plane, or once for an image that is not planar, with `dst` at the first pixel of the area.
template <class Run>
void ForEachPlane(const ResizeImages& images, const RESIZE_GEOMETRY& geometry, Run run) {
    // Callers give steps in bytes, but the kernels count samples, so a step of 64 bytes becomes 16
    // for 4-byte samples.
    const ptrdiff_t bytes = SampleBytes(images.sampleType);
    for (int plane = 0; plane < (images.planar ? images.channels : 1); ++plane) {
        const PlanePair whole{.src = images.src[plane],
                              .srcSize = images.srcSize,
                              .srcStep = images.srcStep / bytes,
                              .dst = images.dst[plane],
                              .dstStep = images.dstStep / bytes,
                              .pixelStep = images.planar ? 1 : images.pixelStep,
                              .channels = images.planar ? 1 : images.channels};
        run(whole.WritingAt(geometry.x.first, geometry.y.first, images.sampleType));
    }
}

void ResizeNearest(const ResizeImages& images, const RESIZE_GEOMETRY& geometry, WorkBuffer work) {
    const AxisTaps columns = MapNearest(geometry.x, images.srcSize.width, work);
    const AxisTaps rows = MapNearest(geometry.y, images.srcSize.height, work);
    ForEachPlane(images, geometry, [&](const PlanePair& plane) {
        SelectRowKernel(kNearest, plane.channels, images.sampleType)({plane, columns, rows});
    });
}

// The border routines are done with the weights by now, so the interior's may move to the aligned start of the table.
AxisTaps CompactedLinearInterior(const AxisMap& map, SampleType type) {
    // A position's linear weights take 32 bits in either case: one float, or two 16-bit values.
    // With a leading border the ranges can overlap, which the copy allows. An empty interior
    // copies nothing, and the caller then returns before using it.
    AxisTaps interior = map.Interior();
    if (type == kF32) {
        CopyElements32(interior.weights, map.weights, interior.count);
    } else {
        CopyElements16(interior.weights, map.weights, 2 * interior.count);
    }
    interior.weights = map.weights;
    return interior;
}

// A border routine writes the pixels whose taps leave the image, so that the row kernel never has to clamp.
void Interpolate(const ResizeImages& images, const RESIZE_GEOMETRY& geometry, WorkBuffer work) {
    const ResizeInterpolation family = geometry.family;
    const SampleType type = images.sampleType;
    const AxisMap x = MapInterpolated(geometry.x, images.srcSize.width, family, type, work);
    const AxisMap y = MapInterpolated(geometry.y, images.srcSize.height, family, type, work);
    // This loop must finish for every plane before the compaction below, which overwrites the
    // start of the weight tables that Whole() refers to.
    ForEachPlane(images, geometry, [&](const PlanePair& plane) {
        SelectBorderRoutine(family, plane.channels, type)({plane, x.Whole(), y.Whole(), x.border, y.border});
    });

    const AxisTaps columns = family == kLinear ? CompactedLinearInterior(x, type) : x.Interior();
    const AxisTaps rows = family == kLinear ? CompactedLinearInterior(y, type) : y.Interior();
    if (columns.count < 1 || rows.count < 1) return;
    RowBuffers buffers{};
    // One row buffer per tap, shared by the planes in turn. Entries beyond the family's tap count
    // stay null.
    for (int tap = 0; tap < TapCount(family); ++tap) buffers[tap] = work.Take<float>(images.channels * columns.count);
    ForEachPlane(images, geometry, [&](const PlanePair& plane) {
        // Just the destination moves past the border. The source stays at the image's origin,
        // because the indices count from there. With an area starting at column 3 and a leading
        // border of 1, the kernel writes from column 4.
        const PlanePair interior = plane.WritingAt(x.border.leading, y.border.leading, type);
        SelectRowKernel(family, plane.channels, type)({interior, columns, rows, buffers});
    });
}

}  // namespace

void ResizeEngine(const ResizeImages& images, const RESIZE_GEOMETRY& geometry, void* buffer) {
    const WorkBuffer work(buffer);
    // The family comes from the geometry, where it may be lower than the one requested, so the
    // tables and kernels chosen here fit the image.
    if (geometry.family == kNearest) {
        ResizeNearest(images, geometry, work);
    } else if (geometry.family == kSuperSampling) {
        ForEachPlane(images, geometry,
                     [&](const PlanePair& plane) { SuperSample(plane, images.sampleType, geometry, work); });
    } else {
        Interpolate(images, geometry, work);
    }
}

}  // namespace rescale
