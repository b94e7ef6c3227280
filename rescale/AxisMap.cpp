#include "rescale/AxisMap.h"

#include <algorithm>

#include "rescale/kernels/Weights.h"

namespace rescale {
namespace {

// The source position of the centre of the axis's `i`th pixel, less `bias`. It is held to the image, which the
// tolerance of the destination area could otherwise leave at a strong reduction.
double SourcePosition(const AxisGeometry& axis, int i, double bias, int size) {
    return std::clamp<double>((axis.first + i + 0.5) * axis.invFactor - bias + axis.offset, -1, size);
}

// Fills the indices, and a table of what `convert` makes of each position's fraction.
template <class Weight, class Convert>
AxisMap MapPositions(const AxisGeometry& axis, int size, WorkBuffer& work, Convert convert) {
    auto* indices = work.Take<int32_t>(axis.count);
    auto* weights = work.Take<Weight>(axis.count);
    for (int i = 0; i < axis.count; ++i) {
        const double position = SourcePosition(axis, i, 0.5, size);
        const int floor = position < 0 ? -1 : static_cast<int>(position);
        indices[i] = std::min(floor, size - 1);
        weights[i] = convert(position - floor);
    }
    return {axis.count, indices, weights, sizeof(Weight), {}};
}

AxisMap MapFractions(const AxisGeometry& axis, int size, WorkBuffer& work) {
    return MapPositions<float>(axis, size, work, [](double fraction) { return static_cast<float>(fraction); });
}

template <size_t kTaps>
AxisMap MapTapWeights(const AxisGeometry& axis, int size, WorkBuffer& work, WeightRoutine<kTaps> routine) {
    AxisMap map = MapFractions(axis, size, work);
    auto* weights = work.Take<TapWeights<kTaps>>(axis.count);
    routine(static_cast<const float*>(map.weights), axis.count, weights);
    map.weights = weights;
    map.weightBytes = sizeof(*weights);
    return map;
}

AxisMap MapWeights(const AxisGeometry& axis, int size, ResizeInterpolation family, SampleType type, WorkBuffer& work) {
    switch (family) {
        case kCubicLagrange: return MapTapWeights(axis, size, work, CubicWeights4);
        case kCubicBSpline: return MapTapWeights(axis, size, work, CubicWeights5);
        case kCubicCatmullRom: return MapTapWeights(axis, size, work, CubicWeights6);
        case kCubicMitchell: return MapTapWeights(axis, size, work, CubicWeights7);
        case kLanczos: return MapTapWeights(axis, size, work, LanczosWeights);
        default:
            if (type == kF32) return MapFractions(axis, size, work);
            return MapPositions<WeightPair>(axis, size, work, [](double fraction) { return WeightPair::At(fraction); });
    }
}

BorderCounts CountBorders(const AxisMap& map, int size, int taps) {
    const int32_t* begin = map.indices;
    const int32_t* end = begin + map.count;
    const int32_t* interiorBegin = std::lower_bound(begin, end, TapsBefore(taps));
    const int32_t* interiorEnd = std::lower_bound(interiorBegin, end, size - taps / 2);
    return {static_cast<int>(interiorBegin - begin), static_cast<int>(end - interiorEnd)};
}

}  // namespace

AxisMap MapInterpolated(const AxisGeometry& axis, int size, ResizeInterpolation family, SampleType type,
                        WorkBuffer& work) {
    AxisMap map = MapWeights(axis, size, family, type, work);
    map.border = CountBorders(map, size, TapCount(family));
    return map;
}

AxisTaps MapNearest(const AxisGeometry& axis, int size, WorkBuffer& work) {
    auto* indices = work.Take<int32_t>(axis.count);
    // The bias gives a centre that falls between two pixels to the first.
    for (int i = 0; i < axis.count; ++i)
        indices[i] = std::clamp(static_cast<int>(SourcePosition(axis, i, kPixelTolerance, size)), 0, size - 1);
    return {axis.count, indices, nullptr};
}

}  // namespace rescale
