// What the RGB classes make of a formatter's settings, and which settings they refuse.
#pragma once

#include <optional>

#include "conversion/formatter/FormatterInfo.h"
#include "conversion/formatter/RasterGeometry.h"
#include "conversion/formatter/layouts/Rgb.h"
#include "conversion/formatter/rgb/ColorMatrices.h"

namespace conversion {

constexpr RasterShape ShapeOf(RgbLayout layout) {
    return {RasterShape::Packing::Rgb, RgbPixelFormat{layout, PixelOrder::Argb}.SampleBytes()};
}

constexpr std::optional<PixelOrder> PixelOrderOf(const FormatterInfo_t& info) {
    switch (info.componentOrder) {
        case DF_ColorComponentOrder_t::Argb: return PixelOrder::Argb;
        case DF_ColorComponentOrder_t::Bgra: return PixelOrder::Bgra;
        case DF_ColorComponentOrder_t::Rgb: return PixelOrder::Rgb;
        case DF_ColorComponentOrder_t::Bgr: return PixelOrder::Bgr;
        default: return std::nullopt;
    }
}

// The vector output classes of a YCbCr codec, which have no order to fall back on.
constexpr FormatResult RequireAlphaOrder(const FormatterInfo_t& info) {
    const auto order = PixelOrderOf(info);
    return order && HasAlpha(*order) ? kFormatOk : kFormatUnsupported;
}

// Their plain twins, and every input class, fall back on an order of their own for a code that they do not know. They
// too step four samples a pixel, and would overrun a raster of three.
constexpr FormatResult RefuseOrderWithoutAlpha(const FormatterInfo_t& info) {
    return PixelOrderOf(info) ? RequireAlphaOrder(info) : kFormatOk;
}

// The plain 16-bit class cuts no blocks for this chroma code, and calls it unsupported rather than unknown.
constexpr FormatResult CheckPlainRgb16Blocks(const FormatterInfo_t& info) {
    constexpr DF_ChromaSubSampling_t kUnsupportedChroma{16};
    return info.chromaFormat == kUnsupportedChroma ? kFormatUnsupported : RefuseOrderWithoutAlpha(info);
}

// The vector classes of an RGB codec.
constexpr FormatResult RequireKnownOrder(const FormatterInfo_t& info) {
    return PixelOrderOf(info) ? kFormatOk : kFormatUnsupported;
}

// Their plain twins also want `chromaFormat` to say whether a pixel has alpha.
template <FormatResult kMismatch>
constexpr FormatResult RequireMatchingPixelForm(const FormatterInfo_t& info) {
    const auto order = PixelOrderOf(info);
    if (!order) return kFormatUnsupported;
    const auto form = HasAlpha(*order) ? DF_ChromaSubSampling_t::Chroma4444 : DF_ChromaSubSampling_t::Chroma444;
    return info.chromaFormat == form ? kFormatOk : kMismatch;
}

// For a path whose matrix comes from a table.
template <FormatResult (*kOrderCheck)(const FormatterInfo_t&)>
constexpr FormatResult RequireTableRowAnd(const FormatterInfo_t& info) {
    return info.matrixIndex < ColorMatrixQ16.size() ? kOrderCheck(info) : kFormatUnsupported;
}

}  // namespace conversion
