// The pixel layouts of YCbCr rasters.
//
// All of them interleave 4:2:2 samples, and differ in how a sample is stored. A layout converts between a raster line
// and its stream: the same samples in the same order, two for each pixel, as 16-bit levels (an 8-bit code times 256).
#pragma once

#include <cstdint>
#include <cstring>

#include "conversion/formatter/RasterGeometry.h"

namespace conversion {

// The samples of a pixel pair.
enum class PairOrder { YCbYCr, CbYCrY };

// `pixels` is even. A stream that a row is unpacked into has room for kStreamSlack more levels, which the unpacking may
// overwrite and read.
using RowUnpacker = void(ConstRasterRow source, int pixels, PairOrder order, uint16_t* stream);
using RowPacker = void(const uint16_t* stream, int pixels, PairOrder order, RasterRow destination);

struct YuvLayout {
    static constexpr int kStreamSlack = 8;

    RasterShape shape;
    RowUnpacker* UnpackRow;
    RowPacker* PackRow;
    bool holdsStream = false;  // the raster's line is its stream, byte for byte

    PairOrder Order(const FormatterInfo_t& info) const {
        const bool chromaFirst =
            shape.packing == RasterShape::Packing::V210 || info.componentOrder == DF_ColorComponentOrder_t::CbYCrY;
        return chromaFirst ? PairOrder::CbYCrY : PairOrder::YCbYCr;
    }

    // Whether the raster's own bytes are the 8-bit codes.
    bool HoldsBytes() const { return shape.sampleBytes == 1 && shape.packing != RasterShape::Packing::V210; }
};

// Bytes. Packing rounds.
namespace yuv8 {
RowUnpacker UnpackRow;
RowPacker PackRow;
}  // namespace yuv8
inline constexpr YuvLayout kYuv8{{RasterShape::Packing::YCbCr, 1}, yuv8::UnpackRow, yuv8::PackRow};

// Words with a 10-bit code at the top: the levels themselves.
namespace yuv10_6 {
RowUnpacker UnpackRow;
RowPacker PackRow;
}  // namespace yuv10_6
inline constexpr YuvLayout kYuv10_6{{RasterShape::Packing::YCbCr, 2}, yuv10_6::UnpackRow, yuv10_6::PackRow, true};

// Signed words with 14 fraction bits: luma from 0 (black) to 1 (white), chroma from -0.5 to 0.5.
namespace yuv2_14 {
RowUnpacker UnpackRow;
RowPacker PackRow;
}  // namespace yuv2_14
inline constexpr YuvLayout kYuv2_14{{RasterShape::Packing::YCbCr, 2}, yuv2_14::UnpackRow, yuv2_14::PackRow};

// 10-bit codes, split: the high 8 bits as bytes, and the low 2 bits of a pair's samples in one byte of another plane,
// first sample lowest. Packing truncates.
namespace yuv2_8 {
RowUnpacker UnpackRow;
RowPacker PackRow;
}  // namespace yuv2_8
inline constexpr YuvLayout kYuv2_8{{RasterShape::Packing::Split2_8, 1}, yuv2_8::UnpackRow, yuv2_8::PackRow};

// Floats over the ranges of 2.14. NaN and what lies below the range unpack as level 0, and what lies above it, the
// infinity too, as the top level.
namespace yuv_float {
RowUnpacker UnpackRow;
// Adds the same half as UnpackRow, but then rounds to the nearest level instead of truncating.
RowUnpacker UnpackRowUpward;
RowPacker PackRow;
}  // namespace yuv_float
inline constexpr YuvLayout kYuvFloat{{RasterShape::Packing::YCbCr, 4}, yuv_float::UnpackRow, yuv_float::PackRow};
inline constexpr YuvLayout kYuvFloatUpward{kYuvFloat.shape, yuv_float::UnpackRowUpward, yuv_float::PackRow};

// 10-bit codes, three to a 32-bit word from bit 0 up, always chroma first. Packing truncates, and keeps the samples of
// the first and the last word that are not its own.
namespace v210 {
RowUnpacker UnpackRow;
RowPacker PackRow;
}  // namespace v210
inline constexpr YuvLayout kV210{{RasterShape::Packing::V210}, v210::UnpackRow, v210::PackRow};

// A raster has no alignment.
template <typename Stored>
Stored LoadSample(const uint8_t* row, ptrdiff_t index) {
    Stored value;
    std::memcpy(&value, row + index * sizeof value, sizeof value);
    return value;
}

template <typename Stored>
void StoreSample(uint8_t* row, ptrdiff_t index, Stored value) {
    std::memcpy(row + index * sizeof value, &value, sizeof value);
}

// What applies to the even and to the odd samples of a stream.
template <typename T>
struct Alternating {
    T even, odd;

    constexpr Alternating(PairOrder order, const T& luma, const T& chroma)
        : even(order == PairOrder::YCbYCr ? luma : chroma), odd(order == PairOrder::YCbYCr ? chroma : luma) {}

    constexpr const T& At(int sample) const { return sample % 2 == 0 ? even : odd; }
};

}  // namespace conversion
