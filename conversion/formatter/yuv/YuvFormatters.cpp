/*
 * Ties each formatter class of the YCbCr layouts to the constants that define its behaviour and
 * lists the classes by component type. The classes are empty: a base template does the work, and
 * its template argument, a variant, says how. Each component type has a plain and a vector class
 * for input, for output, for output from 10-bit samples and for output from an RGB codec. The
 * table at the end gathers these pairs, and the function after it is the way out of this file for
 * them.
 */
#include "conversion/formatter/yuv/YuvFormatters.h"

#include "conversion/formatter/yuv/YuvInputVariants.h"
#include "conversion/formatter/yuv/YuvOutputVariants.h"

namespace conversion {
namespace {

using namespace yuv;

// Both classes take the same variant, so a change to kInput8 reaches both. It is also the input
// variant that carries a `split` function, SplitYuv8Row, which parts bytes without widening them.
struct CBaseDCTInputFormatter_YUV_UCHAR final : InputFormatter<kInput8> {};
struct COptDCTInputFormatter_YUV_UCHAR final : InputFormatter<kInput8> {};
struct CBaseDCTOutputFormatter_YUV_UCHAR final : OutputFormatter<kPlainOutput8> {};
struct COptDCTOutputFormatter_YUV_UCHAR final : OutputFormatter<kVectorOutput8> {};
// The 10-bit classes, here and in the other families, reuse the variant of their ordinary
// counterpart and change only the sample type to uint16_t. An edit to an output variant therefore
// affects both.
struct CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn final : OutputFormatter<kPlainOutput8, uint16_t> {};
struct COptDCTOutputFormatter_YUV_UCHAR_10BitIn final : OutputFormatter<kVectorOutput8, uint16_t> {};
struct CBaseDCTRGBOutputFormatter_YUV_UCHAR final : RgbCodecOutputFormatter<kPlainFromRgb<kYuv8, kPlainRgb8>> {};
// The one vector RGB class that passes a third argument; the others keep the template's default.
struct COptDCTRGBOutputFormatter_YUV_UCHAR final : RgbCodecOutputFormatter<kVectorFromRgb<kYuv8, kVectorRgb8, true>> {};

// The plain class asks for rounded 10-bit samples on lines, the vector class for truncated ones:
// at depth 10, ReadYuvRow turns word 96 into 2 or 1. Macroblocks are truncated in both. The
// classes also differ in their 4:2:0 code, Chroma420 against Chroma420LineAlternate, and the plain
// one applies the maximum before the minimum.
struct CBaseDCTInputFormatter_YUV_USHORT_10_6 final : InputFormatter<kPlainInput10_6> {};
struct COptDCTInputFormatter_YUV_USHORT_10_6 final : InputFormatter<kVectorInput10_6> {};
struct CBaseDCTOutputFormatterYUV_USHORT_10_6 final : OutputFormatter<kPlainOutput10_6> {};
struct COptDCTOutputFormatterYUV_USHORT_10_6 final : OutputFormatter<kVectorOutput10_6> {};
struct CBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn final : OutputFormatter<kPlainOutput10_6, uint16_t> {};
struct COptDCTOutputFormatterYUV_USHORT_10_6_10BitIn final : OutputFormatter<kVectorOutput10_6, uint16_t> {};
struct CBaseDCTRGBOutputFormatter_YUV_USHORT_10_6 final : RgbCodecOutputFormatter<kPlainFromRgb<kYuv10_6, kPlainRgb>> {
};
struct COptDCTRGBOutputFormatter_YUV_USHORT_10_6 final : RgbCodecOutputFormatter<kVectorFromRgb<kYuv10_6, kVectorRgb>> {
};

// Here the choice between rounding and truncation covers macroblocks as well as lines, unlike the
// 10_6 pair, because Input passes it to both paths.
struct CBaseInputFormatterYUV_Short_2_14 final : InputFormatter<kPlainInput2_14> {};
struct COptInputFormatter_YUV_USHORT_2_14 final : InputFormatter<kVectorInput2_14> {};
struct CBaseDCTOutputFormatterYUV_USHORT_2_14 final : OutputFormatter<kPlainOutput2_14> {};
struct COptDCTOutputFormatterYUV_USHORT_2_14 final : OutputFormatter<kVectorOutput2_14> {};
struct CBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn final : OutputFormatter<kPlainOutput2_14, uint16_t> {};
struct COptDCTOutputFormatterYUV_USHORT_2_14_10BitIn final : OutputFormatter<kVectorOutput2_14, uint16_t> {};
struct CBaseDCTRGBOutputFormatter_YUV_SHORT_2_14 final
    : RgbCodecOutputFormatter<kPlainFromRgb<kYuv2_14, kPlainRgb2_14>> {};
struct COptDCTRGBOutputFormatter_YUV_USHORT_2_14 final
    : RgbCodecOutputFormatter<kVectorFromRgb<kYuv2_14, kVectorRgb2_14>> {};

// The plain class checks the picture structure of lines and answers kFormatBadStructure for
// progressive pictures and for InterleavedField2Top; the vector class has no such check. Its
// macroblock path starts from that of the vector class and differs in the order of the limits.
struct CBaseInputFormatterYUV_10_2_8 final : InputFormatter<kPlainInput2_8> {};
struct COptInputFormatter_YUV_10Bit_2_8 final : InputFormatter<kVectorInput2_8> {};
struct CBaseOutputFormatter_YUV_10Bit_2_8 final : OutputFormatter<kPlainOutput2_8> {};
struct COptOutputFormatter_YUV_10Bit_2_8 final : OutputFormatter<kVectorOutput2_8> {};
struct CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn final : OutputFormatter<kPlainOutput2_8, uint16_t> {};
struct COptOutputFormatter_YUV_10Bit_2_8_10BitIn final : OutputFormatter<kVectorOutput2_8, uint16_t> {};
// The one plain RGB class that names a result code of its own, kFormatBadChroma, in place of the
// template's default.
struct CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8 final
    : RgbCodecOutputFormatter<kPlainFromRgb<kYuv2_8, kPlainRgb, kFormatBadChroma>> {};
struct COptDCTRGBOutputFormatter_YUV_10Bit_2_8 final : RgbCodecOutputFormatter<kVectorFromRgb<kYuv2_8, kVectorRgb>> {};

// Besides rounding, the two input classes differ in layout: the plain one reads through kYuvFloat,
// the vector one through kYuvFloatUpward. Both refuse macroblocks of six blocks.
struct CBaseDCTInputFormatter_YUV_FLOAT final : InputFormatter<kPlainInputFloat> {};
struct COptDCTInputFormatter_YUV_FLOAT final : InputFormatter<kVectorInputFloat> {};
struct CBaseDCTOutputFormatterYUV_FLOAT final : OutputFormatter<kPlainOutputFloat> {};
struct COptDCTOutputFormatter_YUV_FLOAT final : OutputFormatter<kVectorOutputFloat> {};
struct CBaseDCTOutputFormatterYUV_FLOAT_10BitIn final : OutputFormatter<kPlainOutputFloat, uint16_t> {};
struct COptDCTOutputFormatter_YUV_FLOAT_10BitIn final : OutputFormatter<kVectorOutputFloat, uint16_t> {};
struct CBaseDCTRGBOutputFormatter_YUV_FLOAT final : RgbCodecOutputFormatter<kPlainFromRgb<kYuvFloat, kPlainRgbFloat>> {
};
struct COptDCTRGBOutputFormatter_YUV_FLOAT final : RgbCodecOutputFormatter<kVectorFromRgb<kYuvFloat, kVectorRgbFloat>> {
};

struct CBaseInputFormatterYUV_V210 final : InputFormatter<kPlainInputV210> {};
struct COptDCTInputFormatter_YUV_V210 final : InputFormatter<kVectorInputV210> {};
struct CBaseDCTOutputFormatterYUV_V210 final : OutputFormatter<kPlainOutputV210> {};
struct COptDCTOutputFormatterYUV_V210 final : OutputFormatter<kVectorOutputV210> {};
struct CBaseDCTOutputFormatterYUV_V210_10BitIn final : OutputFormatter<kPlainOutputV210, uint16_t> {};
struct COptDCTOutputFormatterYUV_V210_10BitIn final : OutputFormatter<kVectorOutputV210, uint16_t> {};
// The plain class shares kPlainRgb with the 10_6 and 2_8 families, while the vector class has a
// variant to itself, so a change to kPlainRgb reaches three families.
struct CBaseDCTRGBOutputFormatter_YUV_V210 final : RgbCodecOutputFormatter<kPlainFromRgb<kV210, kPlainRgb>> {};
struct COptDCTRGBOutputFormatter_YUV_V210 final : RgbCodecOutputFormatter<kVectorFromRgb<kV210, kVectorRgbV210>> {};

// One entry for each component type. In each pair the plain class comes first and the vector class
// second; keep that order, since both places accept a formatter class and a swap would not stand
// out. The designated fields must stay in the order in which FormatterFamily declares them.
constexpr FormatterFamily kFamilies[] = {
    {.componentType = DF_ComponentType_t::Byte,
     .input = Classes<CBaseDCTInputFormatter_YUV_UCHAR, COptDCTInputFormatter_YUV_UCHAR>(),
     .output = Classes<CBaseDCTOutputFormatter_YUV_UCHAR, COptDCTOutputFormatter_YUV_UCHAR>(),
     .output10Bit = Classes<CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn, COptDCTOutputFormatter_YUV_UCHAR_10BitIn>(),
     .rgbCodecOutput = Classes<CBaseDCTRGBOutputFormatter_YUV_UCHAR, COptDCTRGBOutputFormatter_YUV_UCHAR>()},
    {.componentType = DF_ComponentType_t::Word10_6,
     .input = Classes<CBaseDCTInputFormatter_YUV_USHORT_10_6, COptDCTInputFormatter_YUV_USHORT_10_6>(),
     .output = Classes<CBaseDCTOutputFormatterYUV_USHORT_10_6, COptDCTOutputFormatterYUV_USHORT_10_6>(),
     .output10Bit =
         Classes<CBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn, COptDCTOutputFormatterYUV_USHORT_10_6_10BitIn>(),
     .rgbCodecOutput =
         Classes<CBaseDCTRGBOutputFormatter_YUV_USHORT_10_6, COptDCTRGBOutputFormatter_YUV_USHORT_10_6>()},
    {.componentType = DF_ComponentType_t::Fixed2_14,
     .input = Classes<CBaseInputFormatterYUV_Short_2_14, COptInputFormatter_YUV_USHORT_2_14>(),
     .output = Classes<CBaseDCTOutputFormatterYUV_USHORT_2_14, COptDCTOutputFormatterYUV_USHORT_2_14>(),
     .output10Bit =
         Classes<CBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn, COptDCTOutputFormatterYUV_USHORT_2_14_10BitIn>(),
     .rgbCodecOutput = Classes<CBaseDCTRGBOutputFormatter_YUV_SHORT_2_14, COptDCTRGBOutputFormatter_YUV_USHORT_2_14>()},
    {.componentType = DF_ComponentType_t::Split2_8,
     .input = Classes<CBaseInputFormatterYUV_10_2_8, COptInputFormatter_YUV_10Bit_2_8>(),
     .output = Classes<CBaseOutputFormatter_YUV_10Bit_2_8, COptOutputFormatter_YUV_10Bit_2_8>(),
     .output10Bit = Classes<CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn, COptOutputFormatter_YUV_10Bit_2_8_10BitIn>(),
     .rgbCodecOutput = Classes<CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8, COptDCTRGBOutputFormatter_YUV_10Bit_2_8>()},
    {.componentType = DF_ComponentType_t::Float,
     .input = Classes<CBaseDCTInputFormatter_YUV_FLOAT, COptDCTInputFormatter_YUV_FLOAT>(),
     .output = Classes<CBaseDCTOutputFormatterYUV_FLOAT, COptDCTOutputFormatter_YUV_FLOAT>(),
     .output10Bit = Classes<CBaseDCTOutputFormatterYUV_FLOAT_10BitIn, COptDCTOutputFormatter_YUV_FLOAT_10BitIn>(),
     .rgbCodecOutput = Classes<CBaseDCTRGBOutputFormatter_YUV_FLOAT, COptDCTRGBOutputFormatter_YUV_FLOAT>()},
    {.componentType = DF_ComponentType_t::V210,
     .input = Classes<CBaseInputFormatterYUV_V210, COptDCTInputFormatter_YUV_V210>(),
     .output = Classes<CBaseDCTOutputFormatterYUV_V210, COptDCTOutputFormatterYUV_V210>(),
     .output10Bit = Classes<CBaseDCTOutputFormatterYUV_V210_10BitIn, COptDCTOutputFormatterYUV_V210_10BitIn>(),
     .rgbCodecOutput = Classes<CBaseDCTRGBOutputFormatter_YUV_V210, COptDCTRGBOutputFormatter_YUV_V210>()},
};

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run and
// the caller owns nothing.
std::span<const FormatterFamily> YuvFormatterFamilies() { return kFamilies; }

}  // namespace conversion
