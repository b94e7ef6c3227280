/*
 * Defines the concrete formatter classes for four ways of storing RGB and lists them in one
 * constant table. The classes have no code of their own: each derives from a formatter template,
 * and the constant given as its argument selects the conversion. Every storage type has the same
 * ten classes, a plain and a vector one for each of five roles. Classes<> joins each such pair
 * into a field of a FormatterFamily, and RgbFormatterFamilies hands out the finished table.
 */
#include "conversion/formatter/rgb/RgbFormatters.h"

#include "conversion/formatter/rgb/RgbInputVariants.h"
#include "conversion/formatter/rgb/RgbOutputVariants.h"

namespace conversion {
namespace {

using namespace rgb_output;

// The ten classes for bytes. As the bodies are empty, a change of behaviour belongs in the
// constant or in the base template, and a change to the template reaches the other storage types
// too.
struct CBaseDCTInputFormatter_RGB_UCHAR final : InputFormatter<kPlainRgbInput<Rgb8>> {};
struct COptDCTInputFormatter_RGB_UCHAR final : InputFormatter<kVectorRgbInput<Rgb8>> {};
// The RGB codec roles use their own base templates and channel constants instead of the RGB input
// constants above, so an edit to one kind of constant does not by itself alter the other.
struct CBaseDCTRGBInputFormatter_RGB_UCHAR final : RgbCodecInputFormatter<kPlainChannelInput<Rgb8>> {};
struct COptDCTRGBInputFormatter_RGB_UCHAR final : RgbCodecInputFormatter<kVectorChannelInput<Rgb8>> {};
// The plain and the vector class of a role differ only in the constant, so whatever the base
// template does is common to both.
struct CBaseDCTOutputFormatter_RGB_UCHAR final : OutputFormatter<kPlainRgb8> {};
struct COptDCTOutputFormatter_RGB_UCHAR final : OutputFormatter<kVectorRgb8> {};
// The same constant as in the class without the suffix. Only the second template argument differs,
// which is left at its default there and is uint16_t here, so an edit to kPlainRgb8 affects both
// classes.
struct CBaseDCTOutputFormatter_RGB_UCHAR_10BitIn final : OutputFormatter<kPlainRgb8, uint16_t> {};
struct COptDCTOutputFormatter_RGB_UCHAR_10BitIn final : OutputFormatter<kVectorRgb8, uint16_t> {};
struct CBaseDCTRGBOutputFormatter_RGB_UCHAR final : RgbCodecOutputFormatter<kPlainChannels8> {};
struct COptDCTRGBOutputFormatter_RGB_UCHAR final : RgbCodecOutputFormatter<kVectorChannels8> {};

// The ten classes for Rgb16, in the same order of roles as those for bytes. The input constants
// are templates over the pixel type, while the output side has a separate constant for each
// storage type.
struct CBaseDCTInputFormatter_RGB_SHORT final : InputFormatter<kPlainRgbInput<Rgb16>> {};
struct COptDCTInputFormatter_RGB_SHORT final : InputFormatter<kVectorRgbInput<Rgb16>> {};
struct CBaseDCTRGBInputFormatter_RGB_SHORT final : RgbCodecInputFormatter<kPlainChannelInput<Rgb16>> {};
// The table below refers to this class by exactly this spelling, so a rename has to be made in
// both places.
struct COPtDCTRGBInputFormatter_RGB_SHORT final : RgbCodecInputFormatter<kVectorChannelInput<Rgb16>> {};
struct CBaseDCTOutputFormatter_RGB_SHORT final : OutputFormatter<kPlainRgb16> {};
struct COptDCTOutputFormatter_RGB_SHORT final : OutputFormatter<kVectorRgb16> {};
struct CBaseDCTOutputFormatter_RGB_SHORT_10BitIn final : OutputFormatter<kPlainRgb16, uint16_t> {};
struct COptDCTOutputFormatter_RGB_SHORT_10BitIn final : OutputFormatter<kVectorRgb16, uint16_t> {};
struct CBaseDCTRGBOutputFormatter_RGB_SHORT final : RgbCodecOutputFormatter<kPlainChannels16> {};
struct COptDCTRGBOutputFormatter_RGB_SHORT final : RgbCodecOutputFormatter<kVectorChannels16> {};

// The ten classes for Rgb10_6. They have constants of their own on the output side and share none
// with the Rgb16 group, so a change to the output of one leaves the other as it is.
struct CBaseDCTInputFormatter_RGB_USHORT_10_6 final : InputFormatter<kPlainRgbInput<Rgb10_6>> {};
struct COptDCTInputFormatter_RGB_USHORT_10_6 final : InputFormatter<kVectorRgbInput<Rgb10_6>> {};
struct CBaseDCTRGBInputFormatter_RGB_USHORT_10_6 final : RgbCodecInputFormatter<kPlainChannelInput<Rgb10_6>> {};
struct COptDCTRGBInputFormatter_RGB_USHORT_10_6 final : RgbCodecInputFormatter<kVectorChannelInput<Rgb10_6>> {};
struct CBaseDCTOutputFormatter_RGB_USHORT_10_6 final : OutputFormatter<kPlainRgb10_6> {};
struct COptDCTOutputFormatter_RGB_USHORT_10_6 final : OutputFormatter<kVectorRgb10_6> {};
struct CBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn final : OutputFormatter<kPlainRgb10_6, uint16_t> {};
struct COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn final : OutputFormatter<kVectorRgb10_6, uint16_t> {};
struct CBaseDCTRGBOutputFormatter_RGB_USHORT_10_6 final : RgbCodecOutputFormatter<kPlainChannels10_6> {};
struct COptDCTRGBOutputFormatter_RGB_USHORT_10_6 final : RgbCodecOutputFormatter<kVectorChannels10_6> {};

// The ten classes for Rgb2_14, on the same pattern of bases and arguments as the three groups
// before.
struct CBaseDCTInputFormatter_RGB_USHORT_2_14 final : InputFormatter<kPlainRgbInput<Rgb2_14>> {};
struct COptDCTInputFormatter_RGB_USHORT_2_14 final : InputFormatter<kVectorRgbInput<Rgb2_14>> {};
struct CBaseDCTRGBInputFormatter_RGB_USHORT_2_14 final : RgbCodecInputFormatter<kPlainChannelInput<Rgb2_14>> {};
struct COptDCTRGBInputFormatter_RGB_USHORT_2_14 final : RgbCodecInputFormatter<kVectorChannelInput<Rgb2_14>> {};
// The four output classes from here on have shorter prefixes than their counterparts in the other
// groups, which matters when searching for a class by name.
struct BaseOutputFormatter_RGB_USHORT_2_14 final : OutputFormatter<kPlainRgb2_14> {};
struct OptOutputFormatter_RGB_USHORT_2_14 final : OutputFormatter<kVectorRgb2_14> {};
struct BaseOutputFormatter_RGB_USHORT_2_14_10BitIn final : OutputFormatter<kPlainRgb2_14, uint16_t> {};
struct OptOutputFormatter_RGB_USHORT_2_14_10BitIn final : OutputFormatter<kVectorRgb2_14, uint16_t> {};
struct CBaseDCTRGBOutputFormatter_RGB_USHORT_2_14 final : RgbCodecOutputFormatter<kPlainChannels2_14> {};
struct COptDCTRGBOutputFormatter_RGB_USHORT_2_14 final : RgbCodecOutputFormatter<kVectorChannels2_14> {};

// One entry for each component type, with none repeated. In each Classes<> the plain class comes
// first and the vector class second; swapping two of them would still name valid classes, so the
// compiler may not notice. The designated fields must stay in the order in which FormatterFamily
// declares them. A new storage type needs its ten classes above and one more entry here.
constexpr FormatterFamily kFamilies[] = {
    {
        .componentType = DF_ComponentType_t::Byte,
        .input = Classes<CBaseDCTInputFormatter_RGB_UCHAR, COptDCTInputFormatter_RGB_UCHAR>(),
        .rgbCodecInput = Classes<CBaseDCTRGBInputFormatter_RGB_UCHAR, COptDCTRGBInputFormatter_RGB_UCHAR>(),
        .output = Classes<CBaseDCTOutputFormatter_RGB_UCHAR, COptDCTOutputFormatter_RGB_UCHAR>(),
        .output10Bit = Classes<CBaseDCTOutputFormatter_RGB_UCHAR_10BitIn, COptDCTOutputFormatter_RGB_UCHAR_10BitIn>(),
        .rgbCodecOutput = Classes<CBaseDCTRGBOutputFormatter_RGB_UCHAR, COptDCTRGBOutputFormatter_RGB_UCHAR>(),
    },
    {
        .componentType = DF_ComponentType_t::Word16,
        .input = Classes<CBaseDCTInputFormatter_RGB_SHORT, COptDCTInputFormatter_RGB_SHORT>(),
        .rgbCodecInput = Classes<CBaseDCTRGBInputFormatter_RGB_SHORT, COPtDCTRGBInputFormatter_RGB_SHORT>(),
        .output = Classes<CBaseDCTOutputFormatter_RGB_SHORT, COptDCTOutputFormatter_RGB_SHORT>(),
        .output10Bit = Classes<CBaseDCTOutputFormatter_RGB_SHORT_10BitIn, COptDCTOutputFormatter_RGB_SHORT_10BitIn>(),
        .rgbCodecOutput = Classes<CBaseDCTRGBOutputFormatter_RGB_SHORT, COptDCTRGBOutputFormatter_RGB_SHORT>(),
    },
    {
        .componentType = DF_ComponentType_t::Word10_6,
        .input = Classes<CBaseDCTInputFormatter_RGB_USHORT_10_6, COptDCTInputFormatter_RGB_USHORT_10_6>(),
        .rgbCodecInput = Classes<CBaseDCTRGBInputFormatter_RGB_USHORT_10_6, COptDCTRGBInputFormatter_RGB_USHORT_10_6>(),
        .output = Classes<CBaseDCTOutputFormatter_RGB_USHORT_10_6, COptDCTOutputFormatter_RGB_USHORT_10_6>(),
        .output10Bit =
            Classes<CBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn, COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn>(),
        .rgbCodecOutput =
            Classes<CBaseDCTRGBOutputFormatter_RGB_USHORT_10_6, COptDCTRGBOutputFormatter_RGB_USHORT_10_6>(),
    },
    {
        .componentType = DF_ComponentType_t::Fixed2_14,
        .input = Classes<CBaseDCTInputFormatter_RGB_USHORT_2_14, COptDCTInputFormatter_RGB_USHORT_2_14>(),
        .rgbCodecInput = Classes<CBaseDCTRGBInputFormatter_RGB_USHORT_2_14, COptDCTRGBInputFormatter_RGB_USHORT_2_14>(),
        .output = Classes<BaseOutputFormatter_RGB_USHORT_2_14, OptOutputFormatter_RGB_USHORT_2_14>(),
        .output10Bit =
            Classes<BaseOutputFormatter_RGB_USHORT_2_14_10BitIn, OptOutputFormatter_RGB_USHORT_2_14_10BitIn>(),
        .rgbCodecOutput =
            Classes<CBaseDCTRGBOutputFormatter_RGB_USHORT_2_14, COptDCTRGBOutputFormatter_RGB_USHORT_2_14>(),
    },
};

}  // namespace

// The view stays valid for the whole run of the program, because the table is a constant at
// namespace scope. Its length follows from the array, so a new entry needs no change here.
std::span<const FormatterFamily> RgbFormatterFamilies() { return kFamilies; }

}  // namespace conversion
