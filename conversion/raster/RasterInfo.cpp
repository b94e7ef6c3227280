/*
 * Answers two questions about a host's raster: what its dimensions are, and how many bytes a line
 * of it takes. The dimensions come from a table that is built at compile time, by expanding each
 * family of rasters into a row for each of its field orders. Lookup goes through the rows for an
 * exact match of standard, resolution and order. The byte count is independent of the table and
 * follows from the width, the samples per pixel and the component type.
 */
#include "conversion/raster/RasterInfo.h"

#include <initializer_list>
#include <type_traits>

namespace conversion {
namespace {

using enum DF_BufferFieldOrder_t;
using enum DF_Resolution_t;
using enum DF_SignalStandard_t;

// Rasters that differ in their field order alone.
struct RasterFamily {
    DF_SignalStandard_t standard;
    DF_Resolution_t resolution;
    // Refers to an array that it does not own, so the named lists in `MakeRasterDefinitions` have
    // to live as long as the families do.
    std::initializer_list<DF_BufferFieldOrder_t> orders;
    // Lines are counted per field: 243 with a field count of 2 makes a frame of 486. Rasters
    // without a second field have 0 as its first line.
    uint32_t fieldCount, lineCount, width, blankingLines, firstActiveLine, secondFieldFirstLine;
};

constexpr auto MakeRasterDefinitions() {
    const auto interlaced = {InterleavedField1Top, InterleavedField2Top, Field1ThenField2,
                             Field2ThenField1,     Field1Only,           Field2Only};
    // Without `InterleavedField2Top`, so that order finds no row for interlaced HD.
    const auto interlacedHd = {InterleavedField1Top, Field1ThenField2, Field2ThenField1};
    // Kept apart from the HD list because these rows have a field count of 1, where the interlaced
    // ones have 2.
    const auto oneField = {Field1Only, Field2Only};
    const auto progressive = {Progressive, EvenThenOddLines, OddThenEvenLines};
    const auto everyOtherLine = {EvenLinesOnly, OddLinesOnly};
    // clang-format off
    const RasterFamily families[] = {
        //                                           fields lines width blanking first lines
        {Sd525,             Full,    interlaced,     2,  243,  720,  5, 21, 283},
        {Sd525,             Full,    progressive,    1,  486,  720, 10, 41,   0},
        {Sd525,             Full,    everyOtherLine, 1,  243,  720,  5, 41,   0},
        {Sd625,             Full,    interlaced,     2,  288,  720,  8, 23, 336},
        {Sd625,             Full,    progressive,    1,  576,  720, 16, 45,   0},
        {Sd625,             Full,    everyOtherLine, 1,  288,  720,  8, 45,   0},
        {Hd1080Interlaced,  Full,    interlacedHd,   2,  540, 1920,  0, 21, 584},
        {Hd1080Interlaced,  Full,    oneField,       1,  540, 1920,  0, 21, 584},
        {Hd1080Progressive, Full,    progressive,    1, 1080, 1920,  0, 42,   0},
        {Hd1080Progressive, Full,    everyOtherLine, 1,  540, 1920,  0, 42,   0},
        {Hd720Progressive,  Full,    progressive,    1,  720, 1280,  0, 26,   0},
        {Hd720Progressive,  Full,    everyOtherLine, 1,  360, 1280,  0, 26,   0},
        {Sd525,             Half,    oneField,       1,  243,  360,  5, 21, 283},
        {Sd525,             Half,    everyOtherLine, 1,  243,  360,  5, 41,   0},
        {Sd625,             Half,    oneField,       1,  288,  360,  8, 23, 336},
        {Sd625,             Half,    everyOtherLine, 1,  288,  360,  8, 45,   0},
        {Hd1080Interlaced,  Half,    oneField,       1,  540,  960,  0, 21, 584},
        {Hd1080Progressive, Half,    everyOtherLine, 1,  540,  960,  0, 42,   0},
        {Hd720Progressive,  Half,    everyOtherLine, 1,  360,  640,  0, 26,   0},
        {Sd525,             Quarter, oneField,       1,  120,  180,  5, 21, 283},
        {Sd525,             Quarter, everyOtherLine, 1,  120,  180,  5, 41,   0},
        {Sd625,             Quarter, oneField,       1,  144,  180,  8, 23, 336},
        {Sd625,             Quarter, everyOtherLine, 1,  144,  180,  8, 45,   0},
        {Hd1080Interlaced,  Quarter, oneField,       1,  270,  480,  0, 21, 584},
        {Hd1080Progressive, Quarter, everyOtherLine, 1,  270,  480,  0, 42,   0},
        {Hd720Progressive,  Quarter, everyOtherLine, 1,  180,  320,  0, 26,   0},
    };
    // clang-format on

    std::remove_const_t<decltype(RasterDefinitionTable)> table;
    // Advances once per order over all families, with no check against the table's end. During
    // constant evaluation a write beyond it is a compile error.
    auto row = table.begin();
    for (const RasterFamily& f : families) {
        const bool standardDefinition = f.standard == Sd525 || f.standard == Sd625;
        for (DF_BufferFieldOrder_t order : f.orders) {
            *row++ = {f.standard, f.fieldCount,       f.lineCount,     f.width,           f.resolution,
                      order,      standardDefinition, f.blankingLines, f.firstActiveLine, f.secondFieldFirstLine};
        }
    }
    return table;
}

// An unlisted order counts as two samples for YCbCr but as 0 for RGB, and 0 makes the line size 0
// too.
uint32_t SamplesPerPixel(const PixelFormat& format) {
    using Order = DF_ColorComponentOrder_t;
    const Order order = format.componentOrder;
    if (IsYCbCr(format.colorSpace)) {
        if (order == Order::FourSampleYCbCrA || order == Order::FourSampleYCbCrB) return 4;
        return order == Order::ThreeSampleYCbCrA || order == Order::ThreeSampleYCbCrB ? 3 : 2;
    }
    if (format.colorSpace == DF_ColorSpace_t::Rgb) {
        if (order == Order::Rgb || order == Order::Bgr) return 3;
        return order == Order::Argb || order == Order::Bgra || order == Order::FourSampleRgbA ||
                       order == Order::FourSampleRgbB
                   ? 4
                   : 0;
    }
    return format.colorSpace == DF_ColorSpace_t::Luma ? 1 : 0;
}

}  // namespace

// The size is the sum of the families' orders: 37 at full size, 14 at half and 14 at quarter. It
// has to change with the families. Too many rows already break the build in
// `MakeRasterDefinitions`; the assertion is there for too few.
constexpr std::array<RasterInfo_t, 65> RasterDefinitionTable = MakeRasterDefinitions();
static_assert(RasterDefinitionTable.back().width != 0, "the families fill the table");

// The result points into the static table, so it stays valid and is not to be freed. Null means
// that the combination has no row, as for an interleaved order at half size.
const RasterInfo_t* LookupRasterDefinition(DF_SignalStandard_t standard, DF_Resolution_t resolution,
                                           DF_BufferFieldOrder_t fieldOrder) {
    for (const RasterInfo_t& row : RasterDefinitionTable)
        if (row.signalStandard == standard && row.resolution == resolution && row.fieldOrder == fieldOrder) return &row;
    return nullptr;
}

// The size is that of a packed line, with padding for `V210` alone.
uint32_t GetBytesPerLine(uint32_t width, const PixelFormat& format) {
    using enum DF_ComponentType_t;
    // V210 packs 12 samples into 16 bytes and fills lines up to whole groups of 48 pixels, or 128
    // bytes at two samples per pixel.
    constexpr uint32_t kV210GroupPixels = 48;
    const uint32_t samples = SamplesPerPixel(format);
    switch (format.componentType) {
        case Byte:
        case Split2_8: return width * samples;
        case Word:
        case Word10_6:
        case Fixed2_14:
        case Word16: return width * samples * 2;
        case Float: return width * samples * 4;
        // Rounds the width up first: 1280 pixels become 27 groups, or 1296 pixels, and 1296 * 2 *
        // 4 / 3 is 3456 bytes. A group's 48 is divisible by 3, so the division leaves no
        // remainder, provided that it comes last.
        case V210: return (width + kV210GroupPixels - 1) / kV210GroupPixels * kV210GroupPixels * samples * 4 / 3;
    }
    // Reached for a component type outside the cases above. A caller has to take 0 as a format
    // without a line size.
    return 0;
}

}  // namespace conversion
