/*
 * Describes to the host which uncompressed picture formats go with each compressed one, separately
 * for encoding and decoding. A table of mask sets is built at compile time, and two lists of
 * ranges tie runs of its rows to runs of the published compressed formats, by position in both.
 * CodecCapabilities bundles these constant tables with a freshly built format list, so only that
 * list can differ between calls. Since the ties are plain indexes, inserting or reordering rows in
 * either table means renumbering the ranges.
 */
#include "codec/CapabilityTables.h"

#include "codec/CompressionInfoTable.h"
#include "interfaces/ICodec.h"

namespace codec {
namespace {

using plugin::CapabilityMasks;
using plugin::CapabilityRange;
using enum DF_BufferFieldOrder_t;
using Order = DF_ColorComponentOrder_t;
using Type = DF_ComponentType_t;

// Joins the codes of several enumerators into one mask, which works as a set only when each code
// has a bit of its own. An empty call does not compile, because a fold over | has no value for an
// empty pack.
template <typename... Codes>
constexpr uint32_t AnyOf(Codes... codes) {
    return (CodeOf(codes) | ...);
}

constexpr uint32_t k525 = AnyOf(DF_SignalStandard_t::Sd525);
constexpr uint32_t k625 = AnyOf(DF_SignalStandard_t::Sd625);
constexpr uint32_t k1080i = AnyOf(DF_SignalStandard_t::Hd1080Interlaced);
constexpr uint32_t k720p = AnyOf(DF_SignalStandard_t::Hd720Progressive);

constexpr uint32_t k601 = AnyOf(DF_ColorSpace_t::YCbCr601);
constexpr uint32_t k709 = AnyOf(DF_ColorSpace_t::YCbCr709);
// Both spaces are offered in the YCbCr rows 0 to 27, which the decode ranges use. The encode
// ranges reach YCbCr rows with one space only: 601 for 525 and 625 lines, 709 for 720p and 1080i.
constexpr uint32_t kAnyYCbCr = k601 | k709;
constexpr uint32_t kRgb = AnyOf(DF_ColorSpace_t::Rgb);

constexpr uint32_t kBytes = AnyOf(Type::Byte);
constexpr uint32_t kRgbTypes = AnyOf(Type::Byte, Type::Fixed2_14);
// V210 stays out of this set because Masks gives it a narrower choice of component orders, so it
// needs rows of its own.
constexpr uint32_t kYCbCrTypes = AnyOf(Type::Byte, Type::Fixed2_14, Type::Split2_8);
constexpr uint32_t kV210 = AnyOf(Type::V210);

// Interleaved 525-line frames have field 2 on top, those of 625 lines and 1080i have field 1,
// hence two sets. The orders that store one field after the other are the same in both.
constexpr uint32_t k525Frames = AnyOf(InterleavedField2Top, Field1ThenField2, Field2ThenField1);
constexpr uint32_t kInterlacedFrames = AnyOf(InterleavedField1Top, Field1ThenField2, Field2ThenField1);
constexpr uint32_t kOneField = AnyOf(Field1Only, Field2Only);
constexpr uint32_t kProgressiveFrames = AnyOf(Progressive, EvenThenOddLines, OddThenEvenLines);
constexpr uint32_t kHalfFrame = AnyOf(EvenLinesOnly, OddLinesOnly);
// Leaves out the two orders that store even and odd lines one after the other, which
// kProgressiveFrames includes.
constexpr uint32_t kFrameOrHalf = AnyOf(Progressive) | kHalfFrame;

constexpr uint32_t kActive = AnyOf(DF_RasterGeometryType_t::Active);
constexpr uint32_t kBlanking = AnyOf(DF_RasterGeometryType_t::WithBlanking);
constexpr uint32_t kCoded = AnyOf(DF_RasterGeometryType_t::Coded);

// Reduced sizes occur in rows 20 to 27 and 54, with byte samples and a single field or half frame.
// Only decode ranges reach those rows.
constexpr uint32_t kHalf = AnyOf(DF_Resolution_t::Half);
constexpr uint32_t kQuarter = AnyOf(DF_Resolution_t::Quarter);

// Fills one row from the masks that vary and derives the rest. RGB gives Argb or Bgra at 4444,
// V210 gives CbYCrY alone at 422, and the other YCbCr types give both of their orders at 422. Rows
// 2, 4 and 0 show the three cases in turn.
constexpr CapabilityMasks Masks(uint32_t standard, uint32_t colorSpaces, uint32_t types, uint32_t fieldOrders,
                                uint32_t geometries, uint32_t resolutions = AnyOf(DF_Resolution_t::Full)) {
    // Here and for V210 below the mask must match exactly. RGB joined with a YCbCr space would be
    // treated as YCbCr and lose its own component orders, so the two cannot share a row.
    const bool rgb = colorSpaces == kRgb;
    const uint32_t yCbCrOrders = types == kV210 ? AnyOf(Order::CbYCrY) : AnyOf(Order::YCbYCr, Order::CbYCrY);
    return {.colorSpaces = colorSpaces,
            .componentOrders = rgb ? AnyOf(Order::Argb, Order::Bgra) : yCbCrOrders,
            .chromaSubSamplings = AnyOf(rgb ? DF_ChromaSubSampling_t::Chroma4444 : DF_ChromaSubSampling_t::Chroma422),
            .resolutions = resolutions,
            .signalStandards = standard,
            .componentTypes = types,
            .componentRanges = AnyOf(DF_ComponentRangeType_t::Video),
            .fieldOrders = fieldOrders,
            .lineOrientations = AnyOf(DF_BufferLineOrientation_t::TopDown),
            .rasterGeometries = geometries,
            .opaque6572 = rgb ? _tqsBool::True : _tqsBool::False,
            .opaque57D0 = 16,
            .opaque53CF = rgb ? _tqsBool::True : _tqsBool::Unset};
}

// clang-format off
constexpr CapabilityMasks AuxCapabilityTable[] = {
    /*  0 */ Masks(k525,   kAnyYCbCr, kYCbCrTypes, k525Frames,         kActive | kBlanking),
    /*  1 */ Masks(k525,   kAnyYCbCr, kYCbCrTypes, kOneField,          kCoded),
    /*  2 */ Masks(k525,   kRgb,      kRgbTypes,   k525Frames,         kActive | kBlanking),
    /*  3 */ Masks(k525,   kRgb,      kRgbTypes,   kOneField,          kCoded),
    /*  4 */ Masks(k525,   kAnyYCbCr, kV210,       k525Frames,         kActive | kBlanking),
    /*  5 */ Masks(k525,   kAnyYCbCr, kV210,       kOneField,          kCoded),
    /*  6 */ Masks(k625,   kAnyYCbCr, kYCbCrTypes, kInterlacedFrames,  kActive | kBlanking),
    /*  7 */ Masks(k625,   kAnyYCbCr, kYCbCrTypes, kOneField,          kCoded),
    /*  8 */ Masks(k625,   kRgb,      kRgbTypes,   kInterlacedFrames,  kActive | kBlanking),
    /*  9 */ Masks(k625,   kRgb,      kRgbTypes,   kOneField,          kCoded),
    /* 10 */ Masks(k625,   kAnyYCbCr, kV210,       kInterlacedFrames,  kActive | kBlanking),
    /* 11 */ Masks(k625,   kAnyYCbCr, kV210,       kOneField,          kCoded),
    /* 12 */ Masks(k1080i, kAnyYCbCr, kYCbCrTypes, kInterlacedFrames,  kActive | kCoded),
    /* 13 */ Masks(k1080i, kAnyYCbCr, kV210,       kInterlacedFrames,  kActive | kCoded),
    /* 14 */ Masks(k720p,  kAnyYCbCr, kYCbCrTypes, kProgressiveFrames, kActive | kCoded),
    /* 15 */ Masks(k720p,  kAnyYCbCr, kV210,       kProgressiveFrames, kActive | kCoded),
    /* 16 */ Masks(k720p,  kAnyYCbCr, kYCbCrTypes, kFrameOrHalf,       kCoded),
    /* 17 */ Masks(k720p,  kAnyYCbCr, kV210,       kFrameOrHalf,       kCoded),
    /* 18 */ Masks(k720p,  kAnyYCbCr, kYCbCrTypes, kProgressiveFrames, kActive),
    /* 19 */ Masks(k720p,  kAnyYCbCr, kV210,       kProgressiveFrames, kActive),
    /* 20 */ Masks(k525,   kAnyYCbCr, kBytes,      kOneField,          kActive | kBlanking, kHalf),
    /* 21 */ Masks(k625,   kAnyYCbCr, kBytes,      kOneField,          kActive | kBlanking, kHalf),
    /* 22 */ Masks(k1080i, kAnyYCbCr, kBytes,      kOneField,          kActive | kCoded, kHalf),
    /* 23 */ Masks(k720p,  kAnyYCbCr, kBytes,      kHalfFrame,         kActive | kCoded, kHalf),
    /* 24 */ Masks(k525,   kAnyYCbCr, kBytes,      kOneField,          kActive | kBlanking, kQuarter),
    /* 25 */ Masks(k625,   kAnyYCbCr, kBytes,      kOneField,          kActive | kBlanking, kQuarter),
    /* 26 */ Masks(k1080i, kAnyYCbCr, kBytes,      kOneField,          kActive | kCoded, kQuarter),
    /* 27 */ Masks(k720p,  kAnyYCbCr, kBytes,      kHalfFrame,         kActive | kCoded, kQuarter),
    /* 28 */ Masks(k1080i, k709,      kYCbCrTypes, kOneField,          kCoded),
    /* 29 */ Masks(k1080i, k709,      kV210,       kOneField,          kCoded),
    /* 30 */ Masks(k525,   k601,      kYCbCrTypes, k525Frames,         kActive | kBlanking),
    /* 31 */ Masks(k525,   k601,      kYCbCrTypes, kOneField,          kCoded),
    /* 32 */ Masks(k525,   kRgb,      kRgbTypes,   k525Frames,         kActive | kBlanking),
    /* 33 */ Masks(k525,   kRgb,      kRgbTypes,   kOneField,          kCoded),
    /* 34 */ Masks(k525,   k601,      kV210,       k525Frames,         kActive | kBlanking),
    /* 35 */ Masks(k525,   k601,      kV210,       kOneField,          kCoded),
    /* 36 */ Masks(k625,   k601,      kYCbCrTypes, kInterlacedFrames,  kActive | kBlanking),
    /* 37 */ Masks(k625,   k601,      kYCbCrTypes, kOneField,          kCoded),
    /* 38 */ Masks(k625,   kRgb,      kRgbTypes,   kInterlacedFrames,  kActive | kBlanking),
    /* 39 */ Masks(k625,   kRgb,      kRgbTypes,   kOneField,          kCoded),
    /* 40 */ Masks(k625,   k601,      kV210,       kInterlacedFrames,  kActive | kBlanking),
    /* 41 */ Masks(k625,   k601,      kV210,       kOneField,          kCoded),
    /* 42 */ Masks(k1080i, k709,      kYCbCrTypes, kInterlacedFrames,  kActive | kCoded),
    /* 43 */ Masks(k1080i, k709,      kV210,       kInterlacedFrames,  kActive | kCoded),
    /* 44 */ Masks(k720p,  k709,      kYCbCrTypes, kProgressiveFrames, kActive | kCoded),
    /* 45 */ Masks(k720p,  k709,      kV210,       kProgressiveFrames, kActive | kCoded),
    /* 46 */ Masks(k720p,  k709,      kYCbCrTypes, kFrameOrHalf,       kCoded),
    /* 47 */ Masks(k720p,  k709,      kV210,       kFrameOrHalf,       kCoded),
    /* 48 */ Masks(k720p,  k709,      kYCbCrTypes, kProgressiveFrames, kActive),
    /* 49 */ Masks(k720p,  k709,      kV210,       kProgressiveFrames, kActive),
    /* 50 */ Masks(k1080i, k709,      kYCbCrTypes, kInterlacedFrames,  kActive),
    /* 51 */ Masks(k1080i, k709,      kV210,       kInterlacedFrames,  kActive),
    /* 52 */ Masks(k1080i, k709,      kYCbCrTypes, kOneField,          kCoded),
    /* 53 */ Masks(k1080i, k709,      kV210,       kOneField,          kCoded),
    /* 54 */ Masks(k1080i, k709,      kBytes,      kOneField,          kActive, kHalf | kQuarter),
};
// clang-format on

constexpr CapabilityRange EncodeCapabilityRanges[] = {{0, 0, 30, 35}, {1, 1, 36, 41}, {2, 2, 42, 43}, {3, 3, 44, 45},
                                                      {4, 4, 42, 43}, {5, 5, 44, 45}, {6, 7, 46, 49}, {8, 9, 50, 53}};

// The first two numbers of an entry are a run of positions in the published format list, the last
// two a run of rows in AuxCapabilityTable, both ends included. {6, 7, 16, 19} ties ids 3456 and
// 3457, the 320x360 formats for 720p, to rows 16 to 19. A range can name only neighbouring rows,
// so some rows are repeated: 32 and 33 equal 2 and 3, which keeps the encode range 30 to 35 in one
// piece.
constexpr CapabilityRange DecodeCapabilityRanges[] = {
    {0, 0, 0, 5},   {0, 0, 20, 20}, {0, 0, 24, 24}, {1, 1, 6, 11},  {1, 1, 21, 21}, {1, 1, 25, 25},
    {2, 2, 12, 13}, {2, 2, 22, 22}, {2, 2, 26, 26}, {3, 3, 14, 15}, {3, 3, 23, 23}, {3, 3, 27, 27},
    {4, 4, 12, 13}, {4, 4, 22, 22}, {4, 4, 26, 26}, {5, 5, 14, 15}, {5, 5, 23, 23}, {5, 5, 27, 27},
    {6, 7, 16, 19}, {6, 7, 23, 23}, {6, 7, 27, 27}, {8, 9, 28, 29}, {8, 9, 50, 51}, {8, 9, 54, 54}};

}  // namespace

// The format list is rebuilt on each call, so whatever PublishOpen and PublishLargestSample have
// recorded by then shows up in the result. A host that keeps an earlier result does not see later
// changes to the list.
plugin::CapabilityInfo_t CodecCapabilities() {
    return {kCodecId, PublishedCompressionFormats(), AuxCapabilityTable, EncodeCapabilityRanges,
            DecodeCapabilityRanges};
}

}  // namespace codec
