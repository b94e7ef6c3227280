// 8-bit 4:2:0 pictures whose rows have no gaps between them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/FormatRecords.h"

namespace codec {

struct PictureSize {
    int width = 0;
    int lines = 0;

    // Plane 0 is luma.
    PictureSize OfPlane(int plane) const { return plane == 0 ? *this : PictureSize{width / 2, lines / 2}; }
    size_t Area() const { return static_cast<size_t>(width) * lines; }
    size_t PictureBytes() const { return Area() + 2 * OfPlane(1).Area(); }

    bool operator==(const PictureSize&) const = default;
};

constexpr PictureSize CodedSizeOf(const CompInfo_t& row) { return {int(row.codedWidth), int(row.CodedFrameLines())}; }
constexpr PictureSize RasterSizeOf(const CompInfo_t& row) {
    return {int(row.rasterWidth), int(row.RasterFrameLines())};
}

// Y, Cb, Cr.
using Planes = std::array<const uint8_t*, 3>;
using MutablePlanes = std::array<uint8_t*, 3>;

// The planes of a picture that has them one after the other.
template <typename Byte>
std::array<Byte*, 3> PlanesOf(Byte* picture, PictureSize size) {
    Byte* cb = picture + size.Area();
    return {picture, cb, cb + size.OfPlane(1).Area()};
}

// Writes the luma plane, then Cb and Cr in pairs. Returns 0, kErrorNullBuffer for a missing plane, or
// kErrorInvalidParameter when `destination` is too small.
int InterleaveChromaPlanes(const Planes& planes, PictureSize size, std::span<uint8_t> destination);

}  // namespace codec
