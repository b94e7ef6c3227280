// How the output classes of the YCbCr layouts differ.
//
// The plain classes hand samples on as they are. The vector classes convert between Rec. 601 and Rec. 709, and most of
// them keep clear of the codes that a serial video link reserves for its timing.
#pragma once

#include "conversion/formatter/yuv/YuvRows.h"

namespace conversion::yuv {

// ---- What the classes share

inline constexpr Range kVideoCodes{1, 254};
// The upper bounds are the largest values whose leading eight bits still read 254: 1019 >> 2 is
// 254, and so is 0xFEFF >> 8. A layout that rounds instead of cutting needs lower ones.
inline constexpr Range kVideoWords{4, 1019};
inline constexpr Range kVideoLevels{0x0100, 0xFEFF};

using Conversion = ByteArithmetic::Conversion;
inline constexpr ByteArithmetic kCopy{};
// Chroma rows of 100 and 101 give 100.5 here, and 101 with `kCopy`.
inline constexpr ByteArithmetic kCopyExactMean{.exactMean = true};
// No limits are named, so the full byte range of 0 to 255 applies after the conversion.
inline constexpr ByteArithmetic kConvert{.conversion = Conversion::ThenLimit};
// The order of the two steps decides what holds for the output: limiting last keeps it within 1 to
// 254, while `kLimitThenConvert` bounds only what goes into the conversion.
inline constexpr ByteArithmetic kConvertThenLimit{kVideoCodes, Conversion::ThenLimit};
inline constexpr ByteArithmetic kLimitThenConvert{kVideoCodes, Conversion::AfterLimit};

using Converter = WordArithmetic::Converter;
// The mask stays on in both of these, so a word of 1030 counts as 1030 & 1023 = 6 and does not
// meet the upper limit.
inline constexpr WordArithmetic kPlainWords{Converter::Plain};
inline constexpr WordArithmetic kLimitedWords{.converter = Converter::Vector, .limits = kVideoWords};

inline constexpr BlockArithmetic kAnyLevels{};
inline constexpr BlockArithmetic kLimitedLevels{.limits = kVideoLevels};

// How a class walks.
struct OutputTraits {
    // Must stay ahead of `blockStepping` and `convertsBlocks`, whose defaults read it: members are
    // initialised in the order of their declaration. `Output` also derives from it the order
    // check, the rounding of widened chroma, the row order of 8-bit 4:2:2 and the use of strip
    // flags.
    bool vector;
    // Macroblocks are an exception: `Output` lets the plain classes reduce those whatever is set
    // here.
    bool reduces = false;  // serves half and quarter resolution
    // Reaches the 10-bit planes only, as does `raisesShortPitch10Bit`, while `loneLineAtPointers`
    // reaches the 8-bit planes only.
    bool checksStructure420 = true;
    BlockStepping blockStepping = vector ? BlockStepping::Vector : BlockStepping::Plain;
    // Without a value the macroblock route gets no widening, and `widensFolded` has no effect.
    std::optional<ChromaWidening::Blocks> widens = std::nullopt;
    bool widensFolded = false;
    bool convertsBlocks = vector;
    bool raisesShortPitch10Bit = false;
    bool loneLineAtPointers = false;
};

// The plain classes take any order but CbYCrY for YCbYCr. V210 has one order only.
template <const YuvLayout& kLayout>
constexpr FormatResult RequirePairOrder(const FormatterInfo_t& info) {
    // The packing is tested first, so a V210 layout passes whatever order `info` names.
    const bool known = kLayout.shape.packing == RasterShape::Packing::V210 ||
                       info.componentOrder == DF_ColorComponentOrder_t::YCbYCr ||
                       info.componentOrder == DF_ColorComponentOrder_t::CbYCrY;
    return known ? kFormatOk : kFormatUnsupported;
}

// The arithmetics are those for 8-bit 4:2:2 planes, for 8-bit 4:2:0 planes and interleaved chroma, for 10-bit planes,
// and for macroblocks.
template <const YuvLayout& kLayout, const ByteArithmetic& k422, const ByteArithmetic& k420,
          const WordArithmetic& kWords, const BlockArithmetic& kLevels>
constexpr OutputVariant Output(const OutputTraits& traits) {
    using Rounding = ChromaWidening::Rounding;
    // One check serves all four kinds of input, and the plain classes hand over a null one.
    // Interleaved chroma takes `k420` for its 4:2:2 as well, which leaves `k422` to the 8-bit
    // 4:2:2 planes.
    const SettingsCheck check = traits.vector ? RequirePairOrder<kLayout> : nullptr;
    // Matters only to the classes that set `widens`.
    const Rounding rounding = traits.vector ? Rounding::RoundUpAndMask : Rounding::FloorAndClamp;
    return {
        .shape = kLayout.shape,
        .lines = {.check = check,
                  .write422 = WriteLine<kLayout, k422>,
                  .write420 = WriteLine<kLayout, k420>,
                  .rows422 = traits.vector ? Rows422::Field : Rows422::Consecutive,
                  .reduces = traits.reduces,
                  .loneLineAtPointers = traits.loneLineAtPointers},
        .lines10Bit = {.check = check,
                       .write422 = WriteLine<kLayout, kWords>,
                       .write420 = WriteLine<kLayout, kWords>,
                       .rows422 = Rows422::Frame,
                       .checksStructure420 = traits.checksStructure420,
                       .reduces = traits.reduces,
                       .raisesShortPitch = traits.raisesShortPitch10Bit},
        .interleavedChroma = {.check = check,
                              .write422 = WriteLine<kLayout, k420>,
                              .write420 = WriteLine<kLayout, k420>,
                              .readsStripFlags = traits.vector,
                              .reduces = traits.reduces},
        .blocks = {.check = check,
                   .write = WriteLevels<kLayout, kLevels>,
                   .stepping = traits.blockStepping,
                   .reduces = traits.reduces || !traits.vector,
                   .widening = traits.widens
                                   ? std::optional(ChromaWidening{rounding, *traits.widens, traits.widensFolded})
                                   : std::nullopt,
                   .converts601709 = traits.convertsBlocks},
    };
}

using enum ChromaWidening::Blocks;

// ---- Bytes: the only layout with reduced sizes. It rounds, so its limits end on the last video code itself.

inline constexpr WordArithmetic kPlainWords8{.converter = Converter::Plain, .masks = false};
inline constexpr BlockArithmetic kPlainLevels8{.signedLevels = true};
inline constexpr OutputVariant kPlainOutput8 = Output<kYuv8, kCopy, kCopy, kPlainWords8, kPlainLevels8>(
    {.vector = false, .reduces = true, .checksStructure420 = false, .widens = ByBlockOrder});

// With an upper limit of 1019, 1019 / 4 = 254.75 would round to the reserved 255, whereas 1016 / 4
// is exactly 254. Without the mask a word of 1030 meets the limit instead of turning into 6.
inline constexpr WordArithmetic kVectorWords8{.converter = Converter::Vector, .masks = false, .limits = {4, 1016}};
// 0xFE00 is 254 without a fraction; 0xFEFF would round up to 255.
inline constexpr BlockArithmetic kVectorLevels8{.signedLevels = true, .limits = {0x0100, 0xFE00}};
inline constexpr OutputVariant kVectorOutput8 =
    Output<kYuv8, kConvertThenLimit, kConvertThenLimit, kVectorWords8, kVectorLevels8>({.vector = true,
                                                                                        .reduces = true,
                                                                                        .checksStructure420 = false,
                                                                                        .widens = ByBlockOrder,
                                                                                        .loneLineAtPointers = true});

// ---- 10_6 and 2_14: 4:2:0 is limited before it is converted, and may leave the video codes again.

inline constexpr OutputVariant kPlainOutput10_6 =
    Output<kYuv10_6, kCopy, kCopyExactMean, kPlainWords, kAnyLevels>({.vector = false});
// Interleaved chroma follows the 4:2:0 arithmetic, so even its 4:2:2 pictures are limited before
// the conversion, while 4:2:2 from 8-bit planes is limited after it.
inline constexpr OutputVariant kVectorOutput10_6 =
    Output<kYuv10_6, kConvertThenLimit, kLimitThenConvert, kLimitedWords, kLimitedLevels>({.vector = true});

inline constexpr OutputVariant kPlainOutput2_14 =
    Output<kYuv2_14, kCopy, kCopyExactMean, kPlainWords, kAnyLevels>({.vector = false, .widens = FollowingCr});

// A line of 720 pixels has 22 whole groups of 32, or 704 pixels: the last 16 keep the lower limit
// of 1 but may reach 255. A line of 1920 is exactly 60 groups and has no such tail.
inline constexpr ByteArithmetic kVectorBytes2_14{
    .limits = kVideoCodes, .conversion = Conversion::ThenLimit, .tailUnlimited = true};
// Differs from `kLimitedWords` in the mask alone: a word of 1030 meets the limit of 1019 here,
// where the mask would make it 6.
inline constexpr WordArithmetic kVectorWords2_14{.converter = Converter::Vector, .masks = false, .limits = kVideoWords};
inline constexpr OutputVariant kVectorOutput2_14 =
    Output<kYuv2_14, kVectorBytes2_14, kLimitThenConvert, kVectorWords2_14, kLimitedLevels>(
        {.vector = true, .widens = FollowingCr});

// ---- 10Bit_2_8

inline constexpr OutputVariant kPlainOutput2_8 = Output<kYuv2_8, kCopy, kCopy, kPlainWords, kAnyLevels>(
    {.vector = false, .widens = FollowingCr, .raisesShortPitch10Bit = true});
inline constexpr OutputVariant kVectorOutput2_8 =
    Output<kYuv2_8, kConvertThenLimit, kConvertThenLimit, kLimitedWords, kLimitedLevels>(
        {.vector = true, .widens = FollowingCr, .raisesShortPitch10Bit = true});

// ---- Float: nothing is limited.

inline constexpr OutputVariant kPlainOutputFloat =
    Output<kYuvFloat, kCopy, kCopyExactMean, kPlainWords, kAnyLevels>({.vector = false});

// The defaults still apply, so words are masked to 10 bits and held to 0 to 1023.
inline constexpr WordArithmetic kVectorWordsFloat{Converter::Vector};
inline constexpr OutputVariant kVectorOutputFloat =
    Output<kYuvFloat, kConvert, kConvert, kVectorWordsFloat, kAnyLevels>({.vector = true, .checksStructure420 = false});

// ---- V210: nothing is limited, and it is the plain class that converts macroblocks. Both classes write a macroblock
// whole before the next, and so keep the lines of a field macroblock interleaved even when it is `sideBySide`.

inline constexpr WordArithmetic kPlainWordsV210{.converter = Converter::Plain, .convertsMean = true};
// `convertsBlocks` has to be given, since its default follows `vector` and would be false.
inline constexpr OutputVariant kPlainOutputV210 = Output<kV210, kCopy, kCopy, kPlainWordsV210, kAnyLevels>(
    {.vector = false, .widens = FollowingCr, .convertsBlocks = true});

// The two chroma rows of 4:2:0 are averaged first and the mean is converted, where the other
// vector classes convert both rows and then average.
inline constexpr WordArithmetic kVectorWordsV210{.converter = Converter::Vector, .convertsMean = true};
// Stepping and block conversion override defaults that `vector` would set the other way. The
// rounding of widened chroma still follows `vector`.
inline constexpr OutputVariant kVectorOutputV210 =
    Output<kV210, kConvert, kConvert, kVectorWordsV210, kAnyLevels>({.vector = true,
                                                                     .blockStepping = BlockStepping::Plain,
                                                                     .widens = FollowingCr,
                                                                     .widensFolded = true,
                                                                     .convertsBlocks = false});

// ---- For an RGB codec: the plain classes give a pair the mean of its pixels' chroma, most vector classes the first's.

using PairChroma = RgbBlockArithmetic::PairChroma;
inline constexpr RgbBlockArithmetic kPlainRgb{PairChroma::Mean};
inline constexpr RgbBlockArithmetic kPlainRgb8{.pairChroma = PairChroma::Mean, .wholeCodes = true};
// Rounding toward zero shows with negative words: -3 and -4 give -3, where rounding down would
// give -4.
inline constexpr RgbBlockArithmetic kPlainRgb2_14{PairChroma::MeanOfWords};
inline constexpr RgbBlockArithmetic kPlainRgbFloat{PairChroma::MeanOfFloats};

// The level is limited first and masked afterwards. Masking can only lower a value, and 0x0100
// survives each mask used below, so the result stays within the limits.
constexpr RgbBlockArithmetic LimitedRgb(PairChroma pairChroma, uint16_t keptBits) {
    return {.pairChroma = pairChroma, .lumaLimits = kVideoLevels, .chromaLimits = kVideoLevels, .keptBits = keptBits};
}
inline constexpr RgbBlockArithmetic kVectorRgb = LimitedRgb(PairChroma::FirstPixel, 0xFFFF);
// The mask cuts the upper limit of 0xFEFF to 0xFE00, an exact 254 that the rounding of the 8-bit
// layout cannot lift to 255.
inline constexpr RgbBlockArithmetic kVectorRgb8 = LimitedRgb(PairChroma::Mean, 0xFF00);
// Clears the lowest bit, so the upper limit of 0xFEFF comes out as 0xFEFE.
inline constexpr RgbBlockArithmetic kVectorRgb2_14 = LimitedRgb(PairChroma::FirstPixel, 0xFFFE);
inline constexpr RgbBlockArithmetic kVectorRgbFloat{PairChroma::FirstPixel};
// Chroma keeps its full range; luma alone is limited.
inline constexpr RgbBlockArithmetic kVectorRgbV210{.pairChroma = PairChroma::FirstPixel, .lumaLimits = kVideoLevels};

// The refusal is a template argument, so a class can choose its result code while the check
// remains an ordinary function without state.
template <FormatResult kRefusal>
constexpr FormatResult Require422(const FormatterInfo_t& info) {
    return info.chromaFormat == DF_ChromaSubSampling_t::Chroma422 ? kFormatOk : kRefusal;
}

// 4:2:2 is the only condition here: the component order is not checked, and stepping and reduction
// keep the defaults of the walk.
template <const YuvLayout& kLayout, const RgbBlockArithmetic& kArithmetic, FormatResult kNot422 = kFormatUnsupported>
inline constexpr RgbCodecOutputVariant kPlainFromRgb{
    kLayout.shape, {.check = Require422<kNot422>, .write = WriteLevels<kLayout, kArithmetic>}};

// Checks the component order and not the chroma format, the reverse of `kPlainFromRgb`.
template <const YuvLayout& kLayout, const RgbBlockArithmetic& kArithmetic, bool kReduces = false>
inline constexpr RgbCodecOutputVariant kVectorFromRgb{kLayout.shape,
                                                      {.check = RequirePairOrder<kLayout>,
                                                       .write = WriteLevels<kLayout, kArithmetic>,
                                                       .stepping = BlockStepping::Vector,
                                                       .reduces = kReduces}};

}  // namespace conversion::yuv
