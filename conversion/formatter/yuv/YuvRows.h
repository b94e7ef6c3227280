// The row functions of the YCbCr classes. Each works for any layout, and takes what else varies as an arithmetic.
#pragma once

#include <cstdint>

#include "conversion/formatter/Variants.h"
#include "conversion/formatter/layouts/YuvLayout.h"

namespace conversion {

// ---- Input

// What becomes of the bits below a 10-bit code. An 8-bit code is always rounded.
enum class TenBits { Truncated, Rounded };

void ReadYuvRow(const YuvLayout& layout, int bitDepth, TenBits tenBits, const FormatterInfo_t& info,
                const SourceRun& run, PlanarRow<int16_t> samples);
void SplitYuv8Row(const FormatterInfo_t& info, const SourceRun& run, PlanarRow<uint8_t> samples);

// ---- Output from 8-bit planes

struct ByteArithmetic {
    enum class Conversion { None, ThenLimit, AfterLimit };

    Range limits{0, UINT8_MAX};
    Conversion conversion = Conversion::None;  // between Rec. 601 and Rec. 709
    // The mean of two chroma rows keeps its half instead of rounding up. Goes with neither limits nor conversion.
    bool exactMean = false;
    bool tailUnlimited = false;  // beyond the last whole group of 32 pixels there is no upper limit
};

void WriteYuvRow(const YuvLayout& layout, const ByteArithmetic& arithmetic, const FormatterInfo_t& info,
                 const PlaneLine<uint8_t>& line, RasterRow destination, const LineBuffers& buffers);

// ---- Output from 10-bit planes

struct WordArithmetic {
    enum class Converter { Plain, Vector };

    Converter converter;
    bool masks = true;  // only the low 10 bits of a word count; otherwise larger words meet the limit
    Range limits{0, 1023};
    // Otherwise both chroma rows are converted before their mean is taken, and the luma goes with the lower one.
    bool convertsMean = false;
};

void WriteYuvRow(const YuvLayout& layout, const WordArithmetic& arithmetic, const FormatterInfo_t& info,
                 const PlaneLine<uint16_t>& line, RasterRow destination, const LineBuffers& buffers);

// ---- Output from macroblocks

// Limits are on the scale of the stream, four times that of the blocks.
struct BlockArithmetic {
    bool signedLevels = false;  // otherwise they are unsigned, and the two bits above their range do not count
    Range limits{0, UINT16_MAX};
};

void WriteYuvBlockRow(const YuvLayout& layout, const BlockArithmetic& arithmetic, const FormatterInfo_t& info,
                      PlanarRow<const uint16_t> levels, int pixels, RasterRow destination);

// From the R, G and B blocks of an RGB codec.
struct RgbBlockArithmetic {
    enum class PairChroma {
        FirstPixel,
        Mean,          // rounded down
        MeanOfWords,   // of the two signed words that the layout would store, rounded toward zero
        MeanOfFloats,  // of the two floats
    };

    PairChroma pairChroma;
    bool wholeCodes = false;  // the matrix works on 8-bit codes, the levels' fractions dropped
    Range lumaLimits{0, UINT16_MAX};
    Range chromaLimits{0, UINT16_MAX};
    uint16_t keptBits = UINT16_MAX;  // of the limited level
};

void WriteYuvBlockRow(const YuvLayout& layout, const RgbBlockArithmetic& arithmetic, const FormatterInfo_t& info,
                      PlanarRow<const uint16_t> levels, int pixels, RasterRow destination);

// ---- The same with the layout and the arithmetic bound, as the walks call them

template <const YuvLayout& kLayout>
void ReadTenBits(const FormatterInfo_t& info, const SourceRun& run, PlanarRow<int16_t> samples) {
    ReadYuvRow(kLayout, 10, TenBits::Truncated, info, run, samples);
}

template <const YuvLayout& kLayout, TenBits kTenBits = TenBits::Truncated>
void ReadAtDepth(const FormatterInfo_t& info, const SourceRun& run, PlanarRow<int16_t> samples) {
    ReadYuvRow(kLayout, info.bitDepth, kTenBits, info, run, samples);
}

template <const YuvLayout& kLayout, const auto& kArithmetic, typename Sample>
void WriteLine(const FormatterInfo_t& info, const PlaneLine<Sample>& line, RasterRow destination,
               const LineBuffers& buffers) {
    WriteYuvRow(kLayout, kArithmetic, info, line, destination, buffers);
}

template <const YuvLayout& kLayout, const auto& kArithmetic>
void WriteLevels(const FormatterInfo_t& info, PlanarRow<const uint16_t> levels, int pixels, RasterRow destination) {
    WriteYuvBlockRow(kLayout, kArithmetic, info, levels, pixels, destination);
}

}  // namespace conversion
