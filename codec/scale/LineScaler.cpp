/*
 * Scales a picture plane by plane, filtering along each line and choosing whole source lines
 * vertically. MakeLineScaler looks the two widths up in kRatios and gives null when no row fits;
 * otherwise a LineScaler keeps the operation found, together with its own resampler. The heights
 * play no part in that choice.
 */
#include <algorithm>
#include <new>
#include <utility>

#include "codec/scale/PictureScaler.h"
#include "conversion/resample/Resampler.h"

namespace codec {
namespace {

using conversion::CResampler;
using conversion::LinePlane;

using LineOperation = int (*)(CResampler&, const uint8_t* source, uint8_t* destination, LinePlane);

// Binds a CResampler method and the filter tables it takes, if any, at compile time, so that
// methods with different parameter lists fit the one LineOperation pointer type.
template <auto Slot, const auto&... Table>
int Apply(CResampler& resampler, const uint8_t* source, uint8_t* destination, LinePlane plane) {
    return (resampler.*Slot)(source, destination, plane, Table...);
}

// The coded width in quarters of the raster's, and the operations towards each of the two.
struct Ratio {
    int quarters;
    LineOperation shrink;
    LineOperation stretch;
};

constexpr Ratio kRatios[] = {
    {1, Apply<&CResampler::QuarterLine8, conversion::kTable1For4>,
     Apply<&CResampler::QuadrupleLine8, conversion::kTable4For1>},
    {2, Apply<&CResampler::HalveLine8>, Apply<&CResampler::DoubleLine8>},
    {3, Apply<&CResampler::DownsampleLine8, conversion::kTable3For4>,
     Apply<&CResampler::UpsampleLine8, conversion::kTable4For3>},
};

LineOperation FindOperation(int fromWidth, int toWidth) {
    // Cross-multiplying avoids a rounded quotient. 1920 to 1440 gives 4 * 1440 == 3 * 1920, so the
    // row of 3 quarters shrinks; 1440 to 1920 meets the same row and stretches.
    for (const Ratio& ratio : kRatios) {
        if (4 * toWidth == ratio.quarters * fromWidth) return ratio.shrink;
        if (4 * fromWidth == ratio.quarters * toWidth) return ratio.stretch;
    }
    return nullptr;
}

class LineScaler final : public PictureScaler {
public:
    LineScaler(PictureSize from, PictureSize to, LineOperation operation)
        : from_(from), to_(to), operation_(operation) {
        resampler_ = CreateResampler(conversion::FormatterFactory(), conversion::ResamplerQuality::Quality);
        conversion::ResamplerSettings settings;
        settings.resizeMode = conversion::ResizeMode::ThreeQuarters;  // any: each operation brings its own filter
        settings.inWidth = from.width;
        settings.outWidth = to.width;
        if (!resampler_ || resampler_->InitResampler(settings) != conversion::kResampleOk) throw std::bad_alloc();
    }

    bool Scale(const Planes& source, const MutablePlanes& destination) override {
        constexpr LinePlane kPlanes[] = {LinePlane::Luma, LinePlane::Cb, LinePlane::Cr};
        for (int plane = 0; plane < 3; ++plane)
            if (!ScalePlane(source[plane], from_.OfPlane(plane), destination[plane], to_.OfPlane(plane),
                            kPlanes[plane]))
                return false;
        return true;
    }

private:
    bool ScalePlane(const uint8_t* source, PictureSize from, uint8_t* line, PictureSize to, LinePlane plane) {
        int previous = -1;
        for (int row = 0; row < to.lines; ++row, line += to.width) {
            // Rounds down, so the row stays below from.lines. 1080 lines to 720 read rows 0, 1, 3,
            // 4; 540 to 1080 read 0, 0, 1, 1.
            const int sourceRow = row * from.lines / to.lines;
            // A repeated source row copies the line just written instead of filtering again.
            // Starting from -1 makes row 0 take the filter, as no line lies before it.
            if (sourceRow == std::exchange(previous, sourceRow)) {
                std::copy_n(line - to.width, to.width, line);
            } else if (operation_(*resampler_, source + sourceRow * from.width, line, plane) !=
                       conversion::kResampleOk) {
                return false;
            }
        }
        return true;
    }

    PictureSize from_;
    PictureSize to_;
    LineOperation operation_;
    std::unique_ptr<CResampler> resampler_;
};

}  // namespace

std::unique_ptr<PictureScaler> MakeLineScaler(PictureSize from, PictureSize to) {
    const LineOperation operation = FindOperation(from.width, to.width);
    return operation ? std::make_unique<LineScaler>(from, to, operation) : nullptr;
}

}  // namespace codec
