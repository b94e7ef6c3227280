// Area averaging at any ratio and alignment. Sums are single precision, formed top to bottom and then left to right.
#pragma once

#include <cstdint>

#include "rescale/kernels/SumRow.h"

namespace rescale {

template <class Sample, int kChannels>
void SuperSampleGeneral(const SuperSampleArgs& args) {
    const PlanePair& plane = args.plane;
    // This stepper lives across destination rows, because each footprint begins where the previous
    // one ended.
    FootprintStepper rows(args.rows);
    for (int y = 0; y < args.rows.count; ++y) {
        // Each pass over the source rows of this destination row steps from the same place.
        const FootprintStepper rowsOfLine = rows;
        const auto addRows = [&](const auto& sums) {
            // WindowSums calls this once per run of columns. Without the reset, a second run would
            // add the source rows of the next footprint; with it, every pass also leaves the
            // stepper exactly one footprint further on.
            rows = rowsOfLine;
            rows.Next([&](int row, auto weigh) { sums.AddRow(args.rows.first + row, weigh); });
        };
        // The constructor loads the first run at once, so the row stepper advances here.
        WindowSums<Sample, float, kChannels, decltype(addRows)> sums(plane, args.columns, args.work, args.workColumns,
                                                                     addRows);

        Sample* dst = plane.DstRow<Sample>(y);
        FootprintStepper columns(args.columns);
        for (int x = 0; x < args.columns.count; ++x, dst += plane.pixelStep) {
            float total[kChannels] = {};
            columns.Next([&](int column, auto weigh) {
                // The pointer is good only until the next lookup, which may refill the work row
                // with another run. A column shared by two footprints is asked for twice in
                // succession, which still keeps the requests from decreasing.
                const float* pixel = sums[column];
                for (int channel = 0; channel < kChannels; ++channel) total[channel] += weigh(pixel[channel]);
            });
            for (int channel = 0; channel < kChannels; ++channel)
                dst[channel] = StoreMean<Sample>(total[channel] * args.areaFactor);
        }
    }
}

inline constexpr auto SuperSampleU8C1General = SuperSampleGeneral<uint8_t, 1>;
inline constexpr auto SuperSampleU16C1General = SuperSampleGeneral<uint16_t, 1>;
inline constexpr auto SuperSampleF32C1General = SuperSampleGeneral<float, 1>;
inline constexpr auto SuperSampleS16C1General = SuperSampleGeneral<int16_t, 1>;

inline constexpr auto SuperSampleU8C3General = SuperSampleGeneral<uint8_t, 3>;
inline constexpr auto SuperSampleU16C3General = SuperSampleGeneral<uint16_t, 3>;
inline constexpr auto SuperSampleF32C3General = SuperSampleGeneral<float, 3>;
inline constexpr auto SuperSampleS16C3General = SuperSampleGeneral<int16_t, 3>;

inline constexpr auto SuperSampleU8C4General = SuperSampleGeneral<uint8_t, 4>;
inline constexpr auto SuperSampleU16C4General = SuperSampleGeneral<uint16_t, 4>;
inline constexpr auto SuperSampleF32C4General = SuperSampleGeneral<float, 4>;
inline constexpr auto SuperSampleS16C4General = SuperSampleGeneral<int16_t, 4>;

}  // namespace rescale
