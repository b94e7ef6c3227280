// A formatter class as data.
//
// The walks in walks/ know fields, strips and blocks, and call a row function for the pixels. A row function knows one
// pixel layout and one arithmetic. A path says which row function a walk calls and how the walk itself varies, and a
// variant gathers the paths of one class.
#pragma once

#include <cstdint>
#include <optional>

#include "conversion/formatter/ChromaWidening.h"
#include "conversion/formatter/Formatter.h"
#include "conversion/formatter/PlanarRow.h"
#include "conversion/formatter/RasterGeometry.h"

namespace conversion {

// A path's own refusals, such as that of a component order. Runs after the pointers have been tested; may be null.
using SettingsCheck = FormatResult (*)(const FormatterInfo_t&);

// ---- Input

// Where the minimum of a pair of limits lies above the maximum, the order in which they apply decides.
enum class LimitOrder {
    MaximumWins,   // the larger of the sample and the minimum, then the smaller of that and the maximum
    MaximumFirst,  // a sample above the maximum becomes the maximum, any other below the minimum the minimum
};

// Input samples are 16-bit words, and a limit above the highest word is taken as that word.
inline constexpr int kHighestLimit = INT16_MAX;

inline constexpr int kMaxRunPixels = 1920;

// An even number of pixels of one raster line. A line of more than kMaxRunPixels arrives in several runs.
struct SourceRun {
    ConstRasterRow start;
    int pixels;
    // For a filter: the pixel that precedes the run in its line or macroblock. Null where the run is the first.
    const uint8_t* previousPixel;
};

// Delivers samples that are neither limited nor level-shifted; they may lie beyond their nominal range.
using ReadRow = void (*)(const FormatterInfo_t&, const SourceRun&, PlanarRow<int16_t> samples);

// Separates the components of a layout whose samples are bytes already.
using SplitRow = void (*)(const FormatterInfo_t&, const SourceRun&, PlanarRow<uint8_t> samples);

struct LineInputPath {
    SettingsCheck check = nullptr;
    ReadRow tenBits = nullptr;     // for planes of bytes: the walk averages, then reduces with (x + 2) >> 2
    ReadRow atDepth = nullptr;     // for planes of words: at `bitDepth`
    SplitRow split = nullptr;      // optional; stands in for `tenBits` where the limits change nothing
    bool limitsByteChroma = true;  // false: chroma in planes of bytes is neither limited nor level-shifted
    LimitOrder limitOrder = LimitOrder::MaximumWins;
    bool limitedRows = false;  // the row functions have held the samples to their limits; the walk only shifts them
    bool unpaddedWordPlanes = false;  // planes of words hold `lines` rows, whatever `padLines` says
    // 10Bit_2_8: the caller's own planes stand in for the raster only without `frameLayout`, and even then the raster
    // pointer is required.
    bool namedPlanesForOneField = false;
};

struct BlockInputPath {
    SettingsCheck check = nullptr;
    ReadRow atDepth = nullptr;  // always 16 pixels
    bool alwaysShifts = false;  // whatever `unsignedSamples` says
    LimitOrder limitOrder = LimitOrder::MaximumWins;
    bool limitedRows = false;

    // Macroblocks of six blocks: 4:1:1, and 4:2:0 with Cb and Cr from alternate pairs of lines.
    enum class SixBlocks {
        CrThenCb,  // for BlockLayout::CrFirst
        CbThenCr,  // for BlockLayout::Alternating
        Refused,
    };
    SixBlocks sixBlocks = SixBlocks::CrThenCb;
    DF_ChromaSubSampling_t codeFor420 = DF_ChromaSubSampling_t::Chroma420LineAlternate;
};

struct InputVariant {
    RasterShape shape;
    LineInputPath lines;
    BlockInputPath blocks;
};

// For an RGB codec. All three channels take the luma limits and are always level-shifted.
struct RgbCodecInputVariant {
    RasterShape shape;
    SettingsCheck check = nullptr;
    ReadRow atDepth = nullptr;   // always 16 pixels, as R, G and B
    bool alwaysTenBits = false;  // the samples have 10 bits whatever `bitDepth` and the limits say
    LimitOrder limitOrder = LimitOrder::MaximumWins;
};

// ---- Output

// One line of the picture as it lies in the planes. Its chroma is the mean of two rows, which may be the same row.
template <typename Sample>
struct PlaneLine {
    const Sample* y;
    const Sample* cb[2];  // the upper row, the lower row
    const Sample* cr[2];
    int chromaStep;  // samples from one pair's Cb to the next pair's: 2 in an interleaved plane
    int pixels;
    bool secondField;                // of 4:2:0 planes
    bool progressiveChroma = false;  // of 4:2:0 planes: their rows belong to the frame
    int divisor = 1;                 // of `pixels`, one in so many is written

    bool HasOneChromaRow() const { return cb[0] == cb[1]; }
};

template <typename Sample>
using WriteRow = void (*)(const FormatterInfo_t&, const PlaneLine<Sample>&, RasterRow destination, const LineBuffers&);

// Which rows a call takes from 4:2:2 planes. From 4:2:0 planes it always takes a field.
enum class Rows422 {
    Field,        // every other row, placed by the record
    Consecutive,  // every row, onto consecutive lines
    Frame,        // every row, placed by `pictureStructure`
};

template <typename Sample>
struct LineOutputPath {
    bool takesOthersAs420 = false;  // instead of refusing a `chromaFormat` that is neither 4:2:2 nor 4:2:0

    SettingsCheck check = nullptr;
    WriteRow<Sample> write422 = nullptr;
    WriteRow<Sample> write420 = nullptr;
    Rows422 rows422 = Rows422::Field;
    bool readsStripFlags = true;      // false: every call is a whole field
    bool checksStructure420 = false;  // refuses an unknown `pictureStructure` even where it plays no part
    bool wholeGroups = false;         // the planes and the lines end with the last whole group of 16 pixels
    bool reduces = false;             // serves half and quarter resolution
    bool raisesShortPitch = false;    // a pitch below the bytes of a line is taken as those, so lines never overlap
    bool loneLineAtPointers = false;  // 4:2:2 fields: a call of one line reads it at the pointers, whatever the first
};

// One row of a macroblock: 16, 8 or 4 pixels of levels, by the resolution.
using WriteBlockRow = void (*)(const FormatterInfo_t&, PlanarRow<const uint16_t> levels, int pixels,
                               RasterRow destination);

enum class BlockStepping {
    // Macroblock by macroblock, at every resolution. A field macroblock ignores `sideBySide`.
    Plain,
    // Row by row across the run. A field macroblock with `sideBySide` puts rows 4 to 7 of each half beside rows 0 to 3.
    Vector,
};

struct BlockOutputPath {
    SettingsCheck check = nullptr;
    WriteBlockRow write = nullptr;
    BlockStepping stepping = BlockStepping::Plain;
    bool reduces = stepping == BlockStepping::Plain;  // serves half and quarter resolution
    // YCbCr macroblocks only.
    std::optional<ChromaWidening> widening = std::nullopt;  // without one, every chroma format is taken as 4:2:2
    bool converts601709 = false;
};

// A class for 8-bit planes and its _10BitIn sibling, which differ in FormatLines alone.
struct OutputVariant {
    RasterShape shape;
    LineOutputPath<uint8_t> lines;
    LineOutputPath<uint16_t> lines10Bit;
    LineOutputPath<uint8_t> interleavedChroma;  // FormatLines420
    BlockOutputPath blocks;
};

// For an RGB codec, which has macroblocks only.
struct RgbCodecOutputVariant {
    RasterShape shape;
    BlockOutputPath blocks;
    FormatResult linesResult = kFormatOk;  // of FormatLines and ReservedOperation3
    FormatResult lines420Result = kFormatOk;
};

}  // namespace conversion
