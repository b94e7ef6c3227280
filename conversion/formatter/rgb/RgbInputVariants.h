// The RGB input classes as data.
#pragma once

#include "conversion/formatter/Variants.h"
#include "conversion/formatter/rgb/RgbInputRows.h"
#include "conversion/formatter/rgb/RgbSettings.h"

namespace conversion {

// Builds the entry of one layout. All three paths use the same row function and differ in the
// RowPurpose bound to it, which selects depth, padding and shrinking.
template <RgbLayout kLayout, bool kVector>
constexpr InputVariant MakeRgbInput() {
    constexpr auto kRead = kVector ? ReadVectorRgbRow : ReadPlainRgbRow;
    // Plain or vector, a class reads a four-sample order that it does not know as B, G, R, A.
    constexpr SettingsCheck kCheck = RefuseOrderWithoutAlpha;
    // 10_6 alone sets `alwaysShifts` and puts Cb before Cr in the six blocks; the other layouts
    // put Cr first.
    constexpr bool kIs10_6 = kLayout == RgbLayout::Rgb10_6;
    using enum BlockInputPath::SixBlocks;
    // `limitedRows` has to follow the choice of reader: ReadPlainRgbRow puts the luma and chroma
    // limits into its formula, while ReadVectorRgbRow does not look at them.
    return {.shape = ShapeOf(kLayout),
            .lines = {.check = kCheck,
                      .tenBits = Reader<kRead, kLayout, RowPurpose::BytePlanes>,
                      .atDepth = Reader<kRead, kLayout, RowPurpose::WordPlanes>,
                      .limitsByteChroma = !(kVector && kLayout == RgbLayout::Rgb8),
                      .limitedRows = !kVector},
            .blocks = {.check = !kVector && kLayout == RgbLayout::Rgb16 ? CheckPlainRgb16Blocks : kCheck,
                       .atDepth = Reader<kRead, kLayout, RowPurpose::Blocks>,
                       .alwaysShifts = kIs10_6,
                       .limitedRows = !kVector,
                       .sixBlocks = kIs10_6 ? CbThenCr : CrThenCb}};
}

template <RgbLayout kLayout>
inline constexpr InputVariant kPlainRgbInput = MakeRgbInput<kLayout, false>();

template <RgbLayout kLayout>
inline constexpr InputVariant kVectorRgbInput = MakeRgbInput<kLayout, true>();

// For an RGB codec.

template <RgbLayout kLayout,
          FormatResult kMismatch = kLayout == RgbLayout::Rgb2_14 ? kFormatUnsupported : kFormatBadPixelForm>
inline constexpr RgbCodecInputVariant kPlainChannelInput{.shape = ShapeOf(kLayout),
                                                         .check = RequireMatchingPixelForm<kMismatch>,
                                                         .atDepth = Reader<ReadPlainChannels, kLayout>,
                                                         .limitOrder = LimitOrder::MaximumFirst};

// `alwaysTenBits` belongs to ReadVectorChannels, which yields ten-bit codes whatever `bitDepth`
// says. The plain variant leaves it unset because its reader follows `bitDepth`.
template <RgbLayout kLayout>
inline constexpr RgbCodecInputVariant kVectorChannelInput{.shape = ShapeOf(kLayout),
                                                          .check = RequireKnownOrder,
                                                          .atDepth = Reader<ReadVectorChannels, kLayout>,
                                                          .alwaysTenBits = true};

}  // namespace conversion
