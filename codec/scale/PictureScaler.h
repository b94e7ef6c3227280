// Brings pictures between the size of the raster and the coded size.
#pragma once

#include <memory>

#include "codec/scale/PlanarPicture.h"

namespace codec {

// Made for one pair of sizes.
class PictureScaler {
public:
    virtual ~PictureScaler() = default;

    // False when the picture could not be scaled.
    [[nodiscard]] virtual bool Scale(const Planes& source, const MutablePlanes& destination) = 0;
};

// Each throws std::bad_alloc, and gives null for sizes that it cannot serve.

// Filters along lines, between a width and a quarter, a half or three quarters of it. Vertically it drops or repeats
// lines.
std::unique_ptr<PictureScaler> MakeLineScaler(PictureSize from, PictureSize to);

// Interpolates linearly in both directions.
std::unique_ptr<PictureScaler> MakeRescaler(PictureSize from, PictureSize to);

}  // namespace codec
