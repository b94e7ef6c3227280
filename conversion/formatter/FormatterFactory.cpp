#include "conversion/formatter/FormatterFactory.h"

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
    if (colorSpace == DF_ColorSpace_t::Rgb) return {};
    const FormatterFamily bytes = FamilyOf(DF_ComponentType_t::Byte, colorSpace);
    if (componentType == DF_ComponentType_t::Byte) return bytes.output;
    if (componentType == DF_ComponentType_t::Word) return bytes.output10Bit;
    return {};
}

template <typename Base>
std::unique_ptr<Base> Create(const ClassPair<Base>& classes, bool plain) {
    const auto create = plain ? classes.plain : classes.vector;
    return create ? create() : nullptr;
}

}  // namespace

std::unique_ptr<CDCTInputFormatter> FormatterFactory::CreateInputFormatter(DF_ComponentType_t componentType,
                                                                           DF_ColorSpace_t colorSpace) const {
    if (!IsKnown(colorSpace)) return nullptr;
    const FormatterFamily family = FamilyOf(componentType, colorSpace);
    return Create(rgbCodec_ ? family.rgbCodecInput : family.input, usePlain_);
}

std::unique_ptr<CDCTOutputFormatter> FormatterFactory::CreateOutputFormatter(DF_ComponentType_t componentType,
                                                                             DF_Resolution_t resolution,
                                                                             bool tenBitCodec,
                                                                             DF_ColorSpace_t colorSpace) const {
    const FormatterFamily family = FamilyOf(componentType, colorSpace);
    if (rgbCodec_) return Create(family.rgbCodecOutput, usePlain_);
    if (tenBitCodec && resolution != DF_Resolution_t::Full)
        return Create(ReducedTenBitClasses(componentType, colorSpace), usePlain_);
    if (!IsKnown(colorSpace)) return nullptr;
    return Create(tenBitCodec ? family.output10Bit : family.output, usePlain_);
}

}  // namespace conversion
