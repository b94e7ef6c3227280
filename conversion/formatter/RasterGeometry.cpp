/*
 * Works out the sizes behind a raster's addressing: bytes in a pixel, the pitch, and the distance
 * between fields stored apart. The constructor fixes them once, and the line and pixel lookups
 * rely on them.
 */
#include "conversion/formatter/RasterGeometry.h"

#include <algorithm>

namespace conversion {
namespace {

using Packing = RasterShape::Packing;

int SamplesPerPixel(Packing packing, DF_ColorComponentOrder_t order) {
    if (packing != Packing::Rgb) return 2;
    return order == DF_ColorComponentOrder_t::Rgb || order == DF_ColorComponentOrder_t::Bgr ? 3 : 4;
}

// Rounds up to whole groups: 1280 pixels need 27 groups, so 3456 bytes.
int V210Pitch(int width) {
    constexpr int kGroupPixels = 48;
    constexpr int kGroupBytes = 128;
    return (width + kGroupPixels - 1) / kGroupPixels * kGroupBytes;
}

}  // namespace

RasterGeometry::RasterGeometry(RasterShape shape, const FormatterInfo_t& info, uint32_t pitch, int width)
    : packing_(shape.packing),
      structure_(info.pictureStructure),
      frameLayout_(info.frameLayout),
      width_(width),
      pixelBytes_(SamplesPerPixel(shape.packing, info.componentOrder) * shape.sampleBytes),
      pitch_(pitch) {
    if (pitch == 0) pitch_ = packing_ == Packing::V210 ? V210Pitch(width) : width * pixelBytes_;
    const ptrdiff_t fieldBytes = info.lines / 2 * pitch_;
    // A split field also carries its low bits, a quarter of its size. With 1080 lines of 3840
    // bytes, the distance is 2073600 + 518400, plus the offset.
    fieldDistance_ = fieldBytes + (IsSplit() ? fieldBytes / 4 : 0) + info.fieldOffset;
}

uint32_t RasterGeometry::AtLeastOwnPitch(RasterShape shape, const FormatterInfo_t& info, uint32_t pitch, int width) {
    return std::max(pitch, static_cast<uint32_t>(RasterGeometry(shape, info, 0, width).Pitch()));
}

void RasterGeometry::ClearPadding(RasterRow line) const {
    if (packing_ != Packing::V210) return;
    const RasterRow end = Right(line, width_);
    // A nonzero phase means the last pixels share their word with padding. That whole word is
    // cleared too, even where the pitch ends before it, so clearing after packing would erase
    // samples.
    const ptrdiff_t wordsEnd = end.data - line.data + (end.phase != 0 ? sizeof(uint32_t) : 0);
    std::fill(end.data, line.data + std::max(pitch_, wordsEnd), 0);
}

}  // namespace conversion
