// How the input classes of the YCbCr layouts differ.
#pragma once

#include "conversion/formatter/yuv/YuvRows.h"

namespace conversion::yuv {

template <const YuvLayout& kLayout, TenBits kTenBits = TenBits::Truncated>
constexpr LineInputPath InputLines(SettingsCheck check = nullptr) {
    return {.check = check, .tenBits = ReadTenBits<kLayout>, .atDepth = ReadAtDepth<kLayout, kTenBits>};
}

template <const YuvLayout& kLayout, TenBits kTenBits = TenBits::Truncated>
constexpr InputVariant Input() {
    return {kLayout.shape, InputLines<kLayout, kTenBits>(), {.atDepth = ReadAtDepth<kLayout, kTenBits>}};
}

// The plain classes of every layout but 8-bit let a minimum above the maximum win for the samples that do not exceed
// the maximum.
constexpr InputVariant WithPlainBlockLimits(InputVariant variant) {
    variant.blocks.limitOrder = LimitOrder::MaximumFirst;
    return variant;
}
constexpr InputVariant WithMaximumFirst(InputVariant variant) {
    variant.lines.limitOrder = LimitOrder::MaximumFirst;
    return WithPlainBlockLimits(variant);
}

// These layouts have no bits below a 10-bit code. The two forms of 8-bit agree; those of V210 differ in the limits of
// their lines alone, since both read macroblocks through the plain unpacking of a group.
inline constexpr InputVariant kInput8{
    kYuv8.shape,
    {.tenBits = ReadTenBits<kYuv8>, .atDepth = ReadAtDepth<kYuv8>, .split = SplitYuv8Row},
    {.atDepth = ReadAtDepth<kYuv8>},
};
inline constexpr InputVariant kPlainInputV210 = WithMaximumFirst(Input<kV210>());
inline constexpr InputVariant kVectorInputV210 = WithPlainBlockLimits(Input<kV210>());

template <TenBits kLineTenBits>
constexpr InputVariant Input10_6(DF_ChromaSubSampling_t codeFor420) {
    return {kYuv10_6.shape,
            InputLines<kYuv10_6, kLineTenBits>(),
            {.atDepth = ReadAtDepth<kYuv10_6>,
             .alwaysShifts = true,
             .sixBlocks = BlockInputPath::SixBlocks::CbThenCr,
             .codeFor420 = codeFor420}};
}
inline constexpr InputVariant kPlainInput10_6 =
    WithMaximumFirst(Input10_6<TenBits::Rounded>(DF_ChromaSubSampling_t::Chroma420));
inline constexpr InputVariant kVectorInput10_6 =
    Input10_6<TenBits::Truncated>(DF_ChromaSubSampling_t::Chroma420LineAlternate);

inline constexpr InputVariant kPlainInput2_14 = WithMaximumFirst(Input<kYuv2_14, TenBits::Rounded>());
inline constexpr InputVariant kVectorInput2_14 = Input<kYuv2_14>();

constexpr FormatResult RequireField1Structures(const FormatterInfo_t& info) {
    const bool known =
        info.pictureStructure != DF_BufferFieldOrder_t::InterleavedField2Top && !IsProgressive(info.pictureStructure);
    return known ? kFormatOk : kFormatBadStructure;
}
inline constexpr InputVariant kVectorInput2_8 = Input<kYuv2_8>();
constexpr LineInputPath PlainLines2_8() {
    LineInputPath path = InputLines<kYuv2_8>(RequireField1Structures);
    path.unpaddedWordPlanes = true;
    path.namedPlanesForOneField = true;
    return path;
}
inline constexpr InputVariant kPlainInput2_8 =
    WithMaximumFirst({kYuv2_8.shape, PlainLines2_8(), kVectorInput2_8.blocks});

template <const YuvLayout& kLayout, TenBits kTenBits>
constexpr InputVariant InputFloat() {
    return {kLayout.shape,
            InputLines<kLayout, kTenBits>(),
            {.atDepth = ReadAtDepth<kLayout, kTenBits>,
             .alwaysShifts = true,
             .sixBlocks = BlockInputPath::SixBlocks::Refused}};
}
inline constexpr InputVariant kPlainInputFloat = WithMaximumFirst(InputFloat<kYuvFloat, TenBits::Rounded>());
inline constexpr InputVariant kVectorInputFloat = InputFloat<kYuvFloatUpward, TenBits::Truncated>();

}  // namespace conversion::yuv
