/*
 * Picks a class by table lookup and creates it in its plain or vector form. For formatters, the
 * colour space selects a table, the component type a family in it, and the codec's kind a pair of
 * classes in the family; Create then takes one half of the pair. Transforms need no table: bit
 * depth and resolution name both classes directly. The factory's two flags are read at each call,
 * so changing them affects only objects created later.
 */
#include "conversion/formatter/FormatterFactory.h"

#include "conversion/dct/ForwardDct.h"
#include "conversion/dct/InverseDct.h"
#include "conversion/formatter/rgb/RgbFormatters.h"
#include "conversion/formatter/yuv/YuvFormatters.h"

namespace conversion {
namespace {

bool IsKnown(DF_ColorSpace_t colorSpace) {
    using enum DF_ColorSpace_t;
    return colorSpace == Rgb || colorSpace == YCbCr601 || colorSpace == YCbCr709;
}

// A family without classes where the layout does not exist. Whatever is not RGB counts as YCbCr.
FormatterFamily FamilyOf(DF_ComponentType_t componentType, DF_ColorSpace_t colorSpace) {
    for (const FormatterFamily& family :
         colorSpace == DF_ColorSpace_t::Rgb ? RgbFormatterFamilies() : YuvFormatterFamilies())
        if (family.componentType == componentType) return family;
    return {};
}

// Only the 8-bit YCbCr raster has reduced sizes. There the component type says how deep the planes are.
ClassPair<CDCTOutputFormatter> ReducedTenBitClasses(DF_ComponentType_t componentType, DF_ColorSpace_t colorSpace) {
    // The families are looked up as Byte whatever the component type, since the raster is 8-bit
    // here. The type only picks the planes: Word gives the Byte family's output10Bit, Byte its
    // output, and anything else an empty pair.
    if (colorSpace == DF_ColorSpace_t::Rgb) return {};
    const FormatterFamily bytes = FamilyOf(DF_ComponentType_t::Byte, colorSpace);
    if (componentType == DF_ComponentType_t::Byte) return bytes.output;
    if (componentType == DF_ComponentType_t::Word) return bytes.output10Bit;
    return {};
}

template <typename Base>
std::unique_ptr<Base> Create(const ClassPair<Base>& classes, bool plain) {
    // A missing form is not replaced by the other one, because the two give different results; the
    // caller gets null.
    const auto create = plain ? classes.plain : classes.vector;
    return create ? create() : nullptr;
}

// Unlike Create, this has both classes at compile time, so it never returns null.
template <typename Base, typename Plain, typename Vector>
std::unique_ptr<Base> CreateTransform(bool plain) {
    if (plain) return std::make_unique<Plain>();
    return std::make_unique<Vector>();
}

}  // namespace

std::unique_ptr<CDCTInputFormatter> FormatterFactory::CreateInputFormatter(DF_ComponentType_t componentType,
                                                                           DF_ColorSpace_t colorSpace) const {
    // Without this test an unknown colour space would be served as YCbCr, because FamilyOf sends
    // everything but RGB to that table.
    if (!IsKnown(colorSpace)) return nullptr;
    const FormatterFamily family = FamilyOf(componentType, colorSpace);
    return Create(rgbCodec_ ? family.rgbCodecInput : family.input, usePlain_);
}

std::unique_ptr<CDCTOutputFormatter> FormatterFactory::CreateOutputFormatter(DF_ComponentType_t componentType,
                                                                             DF_Resolution_t resolution,
                                                                             bool tenBitCodec,
                                                                             DF_ColorSpace_t colorSpace) const {
    const FormatterFamily family = FamilyOf(componentType, colorSpace);
    // An RGB codec is settled first: neither the resolution nor the codec's bit depth affects its
    // class.
    if (rgbCodec_) return Create(family.rgbCodecOutput, usePlain_);
    // Only a ten-bit codec has its class chosen by resolution. An 8-bit codec at Half gets the
    // same class as at Full.
    if (tenBitCodec && resolution != DF_Resolution_t::Full)
        return Create(ReducedTenBitClasses(componentType, colorSpace), usePlain_);
    // This comes after the two returns above, which therefore accept an unknown colour space and
    // treat it as YCbCr.
    if (!IsKnown(colorSpace)) return nullptr;
    return Create(tenBitCodec ? family.output10Bit : family.output, usePlain_);
}

std::unique_ptr<CForwardDCT> FormatterFactory::CreateFDCT_8Bit() const {
    return CreateTransform<CForwardDCT, CBaseFDCT_8Bit_FullRes_IEEE, COptFDCT_8Bit_FullRes_IEEE>(usePlain_);
}

std::unique_ptr<CForwardDCT> FormatterFactory::CreateFDCT_10Bit() const {
    return CreateTransform<CForwardDCT, CBaseFDCT_10Bit_FullRes_IEEE, COptFDCT_10Bit_FullRes_IEEE>(usePlain_);
}

std::unique_ptr<CInverseDCT> FormatterFactory::CreateIDCT_8Bit(DF_Resolution_t resolution) const {
    // Half, Quarter and any unknown value share the reduced class, so that class is not told here
    // which one was asked for.
    if (resolution == DF_Resolution_t::Full)
        return CreateTransform<CInverseDCT, CBaseIDCT_8Bit_FullRes_IEEE, COptIDCT_8Bit_FullRes_IEEE>(usePlain_);
    return CreateTransform<CInverseDCT, CBaseIDCT_8Bit_Half_QuartRes_IEEE, COptIDCT_8Bit_Half_QuartRes_IEEE>(usePlain_);
}

std::unique_ptr<CInverseDCT> FormatterFactory::CreateIDCT_10Bit(DF_Resolution_t resolution) const {
    if (resolution == DF_Resolution_t::Full)
        return CreateTransform<CInverseDCT, CBaseIDCT_10Bit_FullRes_IEEE, COptIDCT_10Bit_FullRes_IEEE>(usePlain_);
    return CreateTransform<CInverseDCT, CBaseIDCT_10Bit_Half_QuartRes_IEEE, COptIDCT_10Bit_Half_QuartRes_IEEE>(
        usePlain_);
}

}  // namespace conversion
