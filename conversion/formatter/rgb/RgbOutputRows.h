// The row functions of the RGB output classes: samples are gathered, converted to levels and packed, a run at a time.
#pragma once

#include <optional>

#include "conversion/formatter/Variants.h"
#include "conversion/formatter/layouts/Rgb.h"
#include "conversion/formatter/rgb/ToRgb.h"

namespace conversion {

// How two rows of 4:2:0 chroma become one.
enum class RowMean {
    RoundedUp,
    RoundedDown,
    TenBitSum,  // exact: the formula takes the sum of the two samples
};

// The odd pixels that keep their own pair's chroma instead of interpolating. The last of a row always does.
enum class Seams { EveryPair, EveryGroup, LastTwoGroups, None };

// How a class computes one row of YCbCr.
struct RowArithmetic {
    RgbFormula formula;
    const MatrixTable* matrices = nullptr;  // null: the matrix goes by `rec601`, not by `matrixIndex`
    RowMean mean = RowMean::RoundedUp;
    Seams seams = Seams::EveryGroup;
    Seams progressiveSeams = seams;
    // With these seams, the pixels after the last multiple of 32 are converted at eight bits instead.
    std::optional<Seams> byteTail = std::nullopt;
};

// How a class stores levels.
struct RgbStorage {
    enum class Adjustment {
        None,
        NeverZero,  // the 8-bit code 0 becomes 1
        Stretch,    // by 257/256, so that the 8-bit code 255 reaches full scale
    };

    RgbLayout layout;
    bool opaque = true;                          // false: alpha is 0
    PixelOrder unknownOrder = PixelOrder::Bgra;  // for a path that lets an unknown component order pass
    Adjustment adjustment = Adjustment::None;
};

// For uint8_t and uint16_t.
template <typename Sample>
void ConvertLine(const RowArithmetic& arithmetic, const RgbStorage& storage, const FormatterInfo_t& info,
                 const PlaneLine<Sample>& line, uint8_t* raster);

void ConvertBlockRow(const RowArithmetic& arithmetic, const RgbStorage& storage, const FormatterInfo_t& info,
                     PlanarRow<const uint16_t> samples, int pixels, uint8_t* raster);

// How the blocks of an RGB codec become levels. Samples beyond white saturate.
enum class ChannelScale {
    TenBits,
    FullPrecision,
    FullPrecisionSignedAt10,  // at `bitDepth` 10 the samples are signed, and the negative ones black
};

void WriteChannels(ChannelScale scale, const RgbStorage& storage, const FormatterInfo_t& info,
                   PlanarRow<const uint16_t> channels, int pixels, uint8_t* raster);

// The three above as the walks call them.
template <const RowArithmetic& kArithmetic, RgbStorage kStorage, typename Sample>
void LineWriter(const FormatterInfo_t& info, const PlaneLine<Sample>& line, RasterRow row, const LineBuffers&) {
    ConvertLine(kArithmetic, kStorage, info, line, row.data);
}

template <const RowArithmetic& kArithmetic, RgbStorage kStorage>
void BlockWriter(const FormatterInfo_t& info, PlanarRow<const uint16_t> samples, int pixels, RasterRow row) {
    ConvertBlockRow(kArithmetic, kStorage, info, samples, pixels, row.data);
}

template <ChannelScale kScale, RgbStorage kStorage>
void ChannelWriter(const FormatterInfo_t& info, PlanarRow<const uint16_t> channels, int pixels, RasterRow row) {
    WriteChannels(kScale, kStorage, info, channels, pixels, row.data);
}

}  // namespace conversion
