// Where a pixel lies in a host raster. What its samples mean is the business of the layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/formatter/FormatterInfo.h"
#include "conversion/formatter/PictureStructure.h"

namespace conversion {

// A raster line, from some pixel pair on.
template <typename Byte>
struct RasterPosition {
    Byte* data = nullptr;
    Byte* lowBits = nullptr;  // 10Bit_2_8: the pair's byte in the plane of low bits
    int phase = 0;            // V210: how many samples precede the pair in the word at `data`

    // The plane of low bits is a quarter as wide.
    RasterPosition Down(ptrdiff_t lines, ptrdiff_t pitch) const {
        return {data + lines * pitch, lowBits ? lowBits + lines * pitch / 4 : nullptr, phase};
    }

    // The same place in a field that is stored `distance` bytes later, its low bits included.
    RasterPosition InLaterField(ptrdiff_t distance) const {
        return {data + distance, lowBits ? lowBits + distance : nullptr, phase};
    }
};
using RasterRow = RasterPosition<uint8_t>;
using ConstRasterRow = RasterPosition<const uint8_t>;

struct RasterShape {
    enum class Packing {
        YCbCr,     // two samples a pixel
        Rgb,       // four samples a pixel, or three where the component order has no alpha
        Split2_8,  // two bytes a pixel, and a byte a pair in a plane that precedes them
        V210,      // two samples a pixel and three to a word, in lines of whole 48-pixel groups
    };

    Packing packing;
    int sampleBytes = 1;
};

// The addressing of one raster.
class RasterGeometry {
public:
    // `pitch` 0 selects the layout's own pitch for lines of `width` pixels.
    RasterGeometry(RasterShape shape, const FormatterInfo_t& info, uint32_t pitch, int width);

    // `pitch`, raised where it is below the layout's own for lines of `width` pixels, so that no two lines overlap.
    static uint32_t AtLeastOwnPitch(RasterShape shape, const FormatterInfo_t& info, uint32_t pitch, int width);

    ptrdiff_t Pitch() const { return pitch_; }
    int PixelBytes() const { return pixelBytes_; }  // not for V210
    bool IsSplit() const { return packing_ == RasterShape::Packing::Split2_8; }

    // `pixels` is even.
    template <typename Byte>
    RasterPosition<Byte> Right(RasterPosition<Byte> from, ptrdiff_t pixels) const {
        if (packing_ != RasterShape::Packing::V210)
            return {from.data + pixels * pixelBytes_, from.lowBits ? from.lowBits + pixels / 2 : nullptr};
        const ptrdiff_t samples = from.phase + 2 * pixels;
        return {from.data + samples / 3 * sizeof(uint32_t), nullptr, static_cast<int>(samples % 3)};
    }

    // Line `line` of a picture whose first stored line is `origin`, by its `pictureStructure`.
    template <typename Byte>
    RasterPosition<Byte> PictureLine(RasterPosition<Byte> origin, ptrdiff_t line) const {
        if (!StoresFieldsApart(structure_)) return origin.Down(line, pitch_);
        const bool later = (line % 2 != 0) != StoresOddLinesFirst(structure_);
        return origin.Down(line / 2, pitch_).InLaterField(later ? fieldDistance_ : 0);
    }

    // The same, except that without `frameLayout` the lines are those of the field in which `origin` lies.
    template <typename Byte>
    RasterPosition<Byte> CodedLine(RasterPosition<Byte> origin, ptrdiff_t line) const {
        if (frameLayout_) return PictureLine(origin, line);
        return origin.Down(StoresFrame(structure_) ? 2 * line : line, pitch_);
    }

    // A V210 line is zero from its last pixel up to the pitch. Call this before the line is packed.
    void ClearPadding(RasterRow line) const;

private:
    RasterShape::Packing packing_;
    DF_BufferFieldOrder_t structure_;
    bool frameLayout_;
    int width_;
    int pixelBytes_;
    ptrdiff_t pitch_;
    // From a line of the first field to the same line of the second, where they are stored one after the other.
    ptrdiff_t fieldDistance_;
};

// The `phase` of a V210 pair that starts at bit `bit` of its word.
constexpr int PhaseOfBit(uint32_t bit) { return bit == 10 ? 1 : bit == 20 ? 2 : 0; }

}  // namespace conversion
