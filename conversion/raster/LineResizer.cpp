/*
 * Changes the width of lines between host and codec, going through 8-bit samples where the host
 * uses another type. Setup must succeed first; it fixes the direction, the resampling table and
 * the need for conversion. Encoding converts a line and then resizes it, and decoding does the
 * reverse, so conversion takes place at the host's width. Both share the single line in
 * converterBuffer_, which even const methods overwrite, so one object cannot convert two lines at
 * once.
 */
#include "conversion/raster/LineResizer.h"

#include <array>
#include <cstring>

#include "conversion/raster/LineOperations.h"
#include "conversion/resample/LinePQ.h"

namespace conversion {
namespace {

using enum DF_ColorComponentOrder_t;

// Keeps four of every eight bytes, unfiltered: an RGB pixel of two, or the even luma samples of two pairs with the
// first pair's Cb and the second pair's Cr.
void DecimateLine(const uint8_t* src, uint8_t* dst, size_t dstBytes, DF_ColorComponentOrder_t order) {
    // In CbYCrY order, byte 6 (the second Cr) comes before byte 5 (the third Y) to keep the
    // components in sequence.
    const auto kept = order == YCbYCr   ? std::array{0, 1, 4, 7}
                      : order == CbYCrY ? std::array{0, 1, 6, 5}
                                        : std::array{0, 1, 2, 3};
    // Each group of four output bytes starts eight further on in the source: for CbYCrY, output
    // byte 6 comes from 8 + 6 = 14.
    for (size_t i = 0; i < dstBytes; ++i) dst[i] = src[i / 4 * 8 + kept[i % 4]];
}

bool CanConvert(DF_ComponentType_t type) {
    using enum DF_ComponentType_t;
    return type == Word10_6 || type == Fixed2_14 || type == Word16 || type == V210;
}

}  // namespace

CMResult LineResizer::Setup(const RasterFormatDescription& format, bool encoding) {
    constexpr auto kByte = DF_ComponentType_t::Byte;
    const PixelFormat& host = format.pixels;
    // Settles the colour space and component order only, as bytes have a black pattern in every
    // accepted order. The host's own type is judged next.
    if (CMResult error = CheckBlackLevel(host.WithBytes())) return error;
    const bool hasBytes = host.componentType == kByte || host.HasLowBitPlane();
    if (!hasBytes && !CanConvert(host.componentType)) return kCmUnsupportedComponentType;

    const int codedWidth = static_cast<int>(format.coded.width);
    hostWidth_ = static_cast<int>(format.raster.width);
    srcWidth_ = encoding ? hostWidth_ : codedWidth;
    dstWidth_ = encoding ? codedWidth : hostWidth_;
    table_ = FindResampleTablePQ(srcWidth_, dstWidth_);
    // A missing table is no error for equal widths, which are copied, or for 1440 to 720, which is
    // decimated.
    if (!table_ && srcWidth_ != dstWidth_ && srcWidth_ != 2 * dstWidth_) return kCmNoTransmogrifier;

    // The decoder of that family delivers YCbCr whatever the host wants.
    toRgb_ = format.jfifFamily && !encoding && host.colorSpace == DF_ColorSpace_t::Rgb &&
             codedWidth != ResampleTablePQ::kMaxWidth;
    codecPixels_ = toRgb_ ? PixelFormat{DF_ColorSpace_t::YCbCr601, kByte, CbYCrY} : host.WithBytes();
    // RGB output from YCbCr needs the converter even when the host takes bytes.
    converts_ = toRgb_ || !hasBytes;
    converter_.Setup({.from = encoding ? host.componentType : kByte,
                      .to = encoding ? kByte : host.componentType,
                      .colorSpace = host.colorSpace,
                      .componentOrder = host.componentOrder,
                      .fieldOrder = format.fieldOrder,
                      .width = format.raster.width});
    // One line at the host's width is enough, because conversion comes before resizing on the way
    // in and after it on the way out.
    return converterBuffer_.Allocate(GetBytesPerLine(hostWidth_, codecPixels_)) ? kCmOk : kCmOutOfMemory;
}

void LineResizer::Resize(const uint8_t* src, uint8_t* dst) const {
    const DF_ColorComponentOrder_t order = codecPixels_.componentOrder;
    if (table_ && IsYCbCr(codecPixels_.colorSpace)) {
        ResampleLinePQ(src, dst, *table_, order == CbYCrY);
    } else if (table_) {
        ResampleLinePQRgb32(src, dst, *table_, order == Argb);
    } else if (srcWidth_ == dstWidth_) {
        // Without a table, Setup has let through only equal widths and two to one, so the last
        // branch can count on a source twice as wide.
        std::memcpy(dst, src, GetBytesPerLine(dstWidth_, codecPixels_));
    } else {
        DecimateLine(src, dst, GetBytesPerLine(dstWidth_, codecPixels_), order);
    }
}

// Reads what converterBuffer_ holds at the time, so the caller must have filled it.
CMResult LineResizer::ConvertToHost(uint8_t* hostLine, size_t bytes) const {
    return converter_.Convert({converterBuffer_.data(), converterBuffer_.size()}, {hostLine, bytes}, toRgb_);
}

CMResult LineResizer::ToCodec(const LineRun& host, const LineRun& codec) const {
    const std::span converted(converterBuffer_.data(), converterBuffer_.size());
    // The codec's run sets the count; the host's must have at least as many lines.
    for (int i = 0; i < codec.Count(); ++i) {
        if (converts_)
            if (CMResult error = converter_.Convert({host.Line(i), host.LineBytes()}, converted, false)) return error;
        Resize(converts_ ? converted.data() : host.Line(i), codec.Line(i));
    }
    return kCmOk;
}

CMResult LineResizer::ToHost(const LineRun& codec, const LineRun& host) const {
    for (int i = 0; i < host.Count(); ++i) {
        // The buffer is refilled for each line and must be converted before the next one
        // overwrites it.
        Resize(codec.Line(i), converts_ ? converterBuffer_.data() : host.Line(i));
        if (converts_)
            if (CMResult error = ConvertToHost(host.Line(i), host.LineBytes())) return error;
    }
    return kCmOk;
}

// Converted black is what converting a black picture gives, so that the two match.
CMResult LineResizer::PaintHostBlack(const LineRun& host) const {
    if (!converts_) return FillBlackLines(host, hostWidth_, codecPixels_);
    // The result can be ignored: these pixels are either the byte format that passed
    // CheckBlackLevel in Setup or CbYCrY bytes, which have a pattern. One black line then serves
    // for every host line.
    FillBlackLines({converterBuffer_.data(), 0, converterBuffer_.size(), 1}, hostWidth_, codecPixels_);
    for (int i = 0; i < host.Count(); ++i)
        if (CMResult error = ConvertToHost(host.Line(i), host.LineBytes())) return error;
    return kCmOk;
}

}  // namespace conversion
