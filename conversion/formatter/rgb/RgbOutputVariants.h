// The RGB output classes as data: first the arithmetics, then the paths that they serve, then the classes.
#pragma once

#include "conversion/formatter/Variants.h"
#include "conversion/formatter/rgb/RgbOutputRows.h"
#include "conversion/formatter/rgb/RgbSettings.h"

namespace conversion::rgb_output {

// ---- Arithmetics

// Planes of bytes. The 16-bit raster repeats the byte to reach full scale; the others merely shift it.
inline constexpr WideFormula kShiftedBytes{.lumaGain = 256, .chromaGain = 256};
// White is 255 * 257 = 65535. The neutral level has to move with the gain: a chroma byte of 128
// becomes 32896, and measured from any other neutral, grey would take on a tint.
inline constexpr WideFormula kRepeatedBytes{.lumaGain = 257, .chromaGain = 257, .neutralChroma = 128 * 257};
// Leaves the defaults in place: rows of chroma are averaged rounding up, and interpolation stops
// at each group.
inline constexpr RowArithmetic kPlainBytes{.formula = kNativeBytes};
// Only the 4:2:2 arithmetic has a byte tail; its 4:2:0 counterpart keeps the wide formula to the
// end of the row.
inline constexpr RowArithmetic kShifted422{.formula = kShiftedBytes, .byteTail = Seams::EveryGroup};
inline constexpr RowArithmetic kShifted420{.formula = kShiftedBytes};
// The 2.14 raster interpolates interlaced chroma across groups, except in the last 32 pixels of a row.
inline constexpr RowArithmetic kSmooth420{
    .formula = kShiftedBytes, .seams = Seams::LastTwoGroups, .progressiveSeams = Seams::EveryGroup};
// In the tail each pair keeps its own chroma, so nothing is interpolated there, while the pixels
// before it interpolate within their groups.
inline constexpr RowArithmetic kRepeated422{.formula = kRepeatedBytes, .byteTail = Seams::EveryPair};
inline constexpr RowArithmetic kRepeated420{.formula = kRepeatedBytes};

// Planes of ten-bit words. Half the gain on the sum of two chroma rows gives their mean, its half code included.
inline constexpr WideFormula kSummedTenBits{.lumaGain = 64, .chromaGain = 32};
// Here two chroma rows are first rounded to one ten-bit code: 512 and 513 give 513, and 513 * 64 =
// 32832. The summed form below keeps the half, 1025 * 32 = 32800.
inline constexpr RowArithmetic kWideTenBits{.formula = WideFormula{.lumaGain = 64, .chromaGain = 64}};
// TenBitSum and the halved chroma gain only work together. Changing one without the other would
// double or halve the chroma.
inline constexpr RowArithmetic kExactMean{.formula = kSummedTenBits, .mean = RowMean::TenBitSum};
// As kExactMean, but interpolating across groups up to the last pair of the row.
inline constexpr RowArithmetic kSeamlessExactMean{
    .formula = kSummedTenBits, .mean = RowMean::TenBitSum, .seams = Seams::None};
// This and the next differ only in `meanBias`, which belongs to the formula. How two chroma rows
// merge is a separate matter, and both round that up by default.
inline constexpr RowArithmetic kNativeRoundingUp{.formula = NativeFormula{.depth = 10, .meanBias = 1}};
inline constexpr RowArithmetic kNativeTruncating{.formula = NativeFormula{.depth = 10, .meanBias = 0}};
// This and the next differ only in `throughBytes`. Both interpolate across groups, unlike the
// native arithmetics that they are paired with for 4:2:2.
inline constexpr RowArithmetic kCoarse{.formula = CoarseFormula{.throughBytes = false}, .seams = Seams::None};
inline constexpr RowArithmetic kCoarseBytes{.formula = CoarseFormula{.throughBytes = true}, .seams = Seams::None};

// Interleaved chroma. The Q13 form repeats the chroma byte but keeps the middle level as neutral, which tints grey by
// less than an 8-bit code.
template <uint16_t kLumaGain, const MatrixTable& kMatrices>
inline constexpr RowArithmetic kQ13{
    .formula = WideFormula{.lumaGain = kLumaGain, .chromaGain = 257, .matrixBits = 13, .meanBias = 1},
    .matrices = &kMatrices,
    .seams = Seams::None};
// The one arithmetic here that rounds the mean of two chroma rows down.
inline constexpr RowArithmetic kQ16{
    .formula = Q16Formula{}, .matrices = &ColorMatrixQ16, .mean = RowMean::RoundedDown, .seams = Seams::None};

// Blocks.
inline constexpr RowArithmetic kWideBlocks{.formula = WideFormula{.lumaGain = 4, .chromaGain = 4}};
// A block sample is a quarter of a level and so has 14 bits: ten of code and four of fraction. The
// wide form above reaches the same scale by a gain of 4, and ConvertBlockRow caps the samples for
// that form only.
inline constexpr RowArithmetic kNativeBlocks{.formula = NativeFormula{.depth = 10, .meanBias = 1, .fractionBits = 4}};

// ---- Paths

using enum RgbLayout;
using enum PixelOrder;
using Adjustment = RgbStorage::Adjustment;

// Vector classes write opaque pixels. Plain ones clear the alpha, and name the order that they fall back on.
constexpr RgbStorage Opaque(RgbLayout layout, Adjustment adjustment = Adjustment::None) {
    return {.layout = layout, .adjustment = adjustment};
}
// The fallback order has no default, because the plain paths differ: planar lines fall back on
// Argb, interleaved chroma and blocks on Bgra.
constexpr RgbStorage Clear(RgbLayout layout, PixelOrder unknownOrder, Adjustment adjustment = Adjustment::None) {
    return {.layout = layout, .opaque = false, .unknownOrder = unknownOrder, .adjustment = adjustment};
}

// Takes an arithmetic for each chroma format, since some layouts need a byte tail or other seams
// in just one of them.
template <RgbLayout kLayout, const RowArithmetic& k422, const RowArithmetic& k420>
inline constexpr LineOutputPath<uint8_t> kVectorLines{.check = RequireAlphaOrder,
                                                      .write422 = LineWriter<k422, Opaque(kLayout)>,
                                                      .write420 = LineWriter<k420, Opaque(kLayout)>};

// One arithmetic serves both chroma formats here, whatever the layout.
template <RgbLayout kLayout>
inline constexpr LineOutputPath<uint8_t> kPlainLines{.check = RefuseOrderWithoutAlpha,
                                                     .write422 = LineWriter<kPlainBytes, Clear(kLayout, Argb)>,
                                                     .write420 = LineWriter<kPlainBytes, Clear(kLayout, Argb)>,
                                                     .rows422 = Rows422::Consecutive};

// Serves plain and vector classes alike: the storage's `opaque` flag tells them apart and selects
// the check. Without a second arithmetic, 4:2:0 is computed like 4:2:2.
template <RgbStorage kStorage, const RowArithmetic& k422, const RowArithmetic& k420 = k422>
inline constexpr LineOutputPath<uint16_t> kTenBitLines{
    .check = kStorage.opaque ? RequireAlphaOrder : RefuseOrderWithoutAlpha,
    .write422 = LineWriter<k422, kStorage>,
    .write420 = LineWriter<k420, kStorage>,
    .rows422 = Rows422::Frame,
    .checksStructure420 = true};

// RequireTableRowAnd wraps the usual order check because these arithmetics look up their matrix by
// `matrixIndex`.
template <RgbLayout kLayout, const RowArithmetic& kArithmetic>
inline constexpr LineOutputPath<uint8_t> kVectorInterleaved{.check = RequireTableRowAnd<RequireAlphaOrder>,
                                                            .write422 = LineWriter<kArithmetic, Opaque(kLayout)>,
                                                            .write420 = LineWriter<kArithmetic, Opaque(kLayout)>,
                                                            .wholeGroups = true};

// Uses kQ16 for every layout, so unlike the vector path it takes no arithmetic as a parameter.
template <RgbLayout kLayout>
inline constexpr LineOutputPath<uint8_t> kPlainInterleaved{.check = RequireTableRowAnd<RefuseOrderWithoutAlpha>,
                                                           .write422 = LineWriter<kQ16, Clear(kLayout, Bgra)>,
                                                           .write420 = LineWriter<kQ16, Clear(kLayout, Bgra)>,
                                                           .readsStripFlags = false};

// The same path, taking whatever is not 4:2:2 as 4:2:0.
template <typename Sample>
constexpr LineOutputPath<Sample> AnyChroma(LineOutputPath<Sample> path) {
    // `path` is a copy, so the shared constant that it came from keeps its own setting.
    path.takesOthersAs420 = true;
    return path;
}

inline constexpr ChromaWidening kPlainWidening{.rounding = ChromaWidening::Rounding::FloorAndClamp,
                                               .blocks = ChromaWidening::Blocks::FollowingCr,
                                               .quarterUpperHoldsAllRows = true};
inline constexpr ChromaWidening kVectorWidening{ChromaWidening::Rounding::RoundUpAndMask,
                                                ChromaWidening::Blocks::FollowingCr};
// Takes rounding and blocks from kVectorWidening, so a change there carries over. The last value
// is positional and depends on the member order of ChromaWidening. Only kVectorRgb8 uses this.
inline constexpr ChromaWidening kFoldedWidening{kVectorWidening.rounding, kVectorWidening.blocks, true};

// The adjustment is a template parameter because it becomes part of the BlockWriter instance; the
// widening is plain data and can be an ordinary argument. The 10_6 classes pass std::nullopt for
// it.
template <RgbLayout kLayout, Adjustment kAdjustment = Adjustment::None>
constexpr BlockOutputPath PlainBlocks(std::optional<ChromaWidening> widening) {
    return {.check = RefuseOrderWithoutAlpha,
            .write = BlockWriter<kNativeBlocks, Clear(kLayout, Bgra, kAdjustment)>,
            .widening = widening};
}

// Differs from PlainBlocks in check, formula, alpha and stepping, which have to change as a set
// for a class to stay consistently plain or vector.
template <RgbLayout kLayout, Adjustment kAdjustment = Adjustment::None>
constexpr BlockOutputPath VectorBlocks(std::optional<ChromaWidening> widening) {
    return {.check = RequireAlphaOrder,
            .write = BlockWriter<kWideBlocks, Opaque(kLayout, kAdjustment)>,
            .stepping = BlockStepping::Vector,
            .widening = widening};
}

// ---- Classes for a YCbCr codec
//
// The plain 16-bit and 10_6 classes have no arithmetic of their own for planes of bytes, and borrow their twins'.

inline constexpr OutputVariant kVectorRgb8{
    .shape = ShapeOf(Rgb8),
    .lines = AnyChroma(kVectorLines<Rgb8, kShifted422, kShifted420>),
    .lines10Bit = AnyChroma(kTenBitLines<Opaque(Rgb8), kExactMean>),
    .interleavedChroma = AnyChroma(kVectorInterleaved<Rgb8, kQ13<256, ColorMatrixQ13>>),
    .blocks = VectorBlocks<Rgb8>(kFoldedWidening),
};
// NeverZero applies to ten-bit planes and blocks only. From planes of bytes and interleaved chroma
// this class can still write the code 0.
inline constexpr OutputVariant kPlainRgb8{
    .shape = ShapeOf(Rgb8),
    .lines = kPlainLines<Rgb8>,
    .lines10Bit = kTenBitLines<Clear(Rgb8, Argb, Adjustment::NeverZero), kNativeRoundingUp, kCoarseBytes>,
    .interleavedChroma = kPlainInterleaved<Rgb8>,
    .blocks = PlainBlocks<Rgb8, Adjustment::NeverZero>(kPlainWidening),
};

// Only blocks are stretched. Planes of bytes reach full scale through the gain of 257 instead, and
// stretching them as well would brighten them twice.
inline constexpr OutputVariant kVectorRgb16{
    .shape = ShapeOf(Rgb16),
    .lines = kVectorLines<Rgb16, kRepeated422, kRepeated420>,
    .lines10Bit = kTenBitLines<Opaque(Rgb16), kWideTenBits>,
    .interleavedChroma = kVectorInterleaved<Rgb16, kQ13<257, kMixedGreenMatrixQ13>>,
    .blocks = VectorBlocks<Rgb16, Adjustment::Stretch>(kVectorWidening),
};
// Borrowing a path brings its check and its storage along, so this class writes opaque pixels from
// planes of bytes and interleaved chroma but clears the alpha on its other two paths. A change to
// those paths of kVectorRgb16 takes effect here too.
inline constexpr OutputVariant kPlainRgb16{
    .shape = ShapeOf(Rgb16),
    .lines = kVectorRgb16.lines,
    .lines10Bit = kTenBitLines<Clear(Rgb16, Argb), kExactMean, kSeamlessExactMean>,
    .interleavedChroma = kVectorRgb16.interleavedChroma,
    .blocks = PlainBlocks<Rgb16>(kPlainWidening),
};

// Has no widening for its blocks, and neither has its plain twin.
inline constexpr OutputVariant kVectorRgb10_6{
    .shape = ShapeOf(Rgb10_6),
    .lines = kVectorLines<Rgb10_6, kShifted422, kShifted420>,
    .lines10Bit = kTenBitLines<Opaque(Rgb10_6), kWideTenBits>,
    .interleavedChroma = kVectorInterleaved<Rgb10_6, kQ13<256, kMixedGreenMatrixQ13>>,
    .blocks = VectorBlocks<Rgb10_6>(std::nullopt),
};
// As with kPlainRgb16, the borrowed paths write opaque alpha, and the ten-bit and block paths
// write 0.
inline constexpr OutputVariant kPlainRgb10_6{
    .shape = ShapeOf(Rgb10_6),
    .lines = kVectorRgb10_6.lines,
    .lines10Bit = kTenBitLines<Clear(Rgb10_6, Argb), kNativeTruncating, kCoarse>,
    .interleavedChroma = kVectorRgb10_6.interleavedChroma,
    .blocks = PlainBlocks<Rgb10_6>(std::nullopt),
};

// Takes any chroma format on planes of bytes only, whereas kVectorRgb8 does so on all three of its
// line paths.
inline constexpr OutputVariant kVectorRgb2_14{
    .shape = ShapeOf(Rgb2_14),
    .lines = AnyChroma(kVectorLines<Rgb2_14, kShifted422, kSmooth420>),
    .lines10Bit = kTenBitLines<Opaque(Rgb2_14), kWideTenBits>,
    .interleavedChroma = kVectorInterleaved<Rgb2_14, kQ13<256, ColorMatrixQ13>>,
    .blocks = VectorBlocks<Rgb2_14>(kVectorWidening),
};
// Borrows nothing from its vector twin, so its alpha is 0 on every path. Its ten-bit arithmetics
// are those of kPlainRgb10_6.
inline constexpr OutputVariant kPlainRgb2_14{
    .shape = ShapeOf(Rgb2_14),
    .lines = kPlainLines<Rgb2_14>,
    .lines10Bit = kTenBitLines<Clear(Rgb2_14, Argb), kNativeTruncating, kCoarse>,
    .interleavedChroma = kPlainInterleaved<Rgb2_14>,
    .blocks = PlainBlocks<Rgb2_14>(kPlainWidening),
};

// ---- Classes for an RGB codec

template <BlockStepping kStepping, RgbStorage kStorage, ChannelScale kScale = ChannelScale::TenBits>
inline constexpr RgbCodecOutputVariant kChannels{
    .shape = ShapeOf(kStorage.layout),
    .blocks = {.check =
                   kStepping == BlockStepping::Plain ? RequireMatchingPixelForm<kFormatUnsupported> : RequireKnownOrder,
               .write = ChannelWriter<kScale, kStorage>,
               .stepping = kStepping},
    .linesResult = kFormatUnsupported,
    .lines420Result = kStorage.layout == Rgb8 || kStorage.layout == Rgb16 ? kFormatOk : kFormatUnsupported,
};

// Plain classes for an RGB codec write opaque pixels, unlike the plain classes above. As there,
// the plain 8-bit class avoids the code 0 and the vector one does not.
inline constexpr auto kPlainChannels8 = kChannels<BlockStepping::Plain, Opaque(Rgb8, Adjustment::NeverZero)>;
inline constexpr auto kVectorChannels8 = kChannels<BlockStepping::Vector, Opaque(Rgb8)>;
// Sample 16320 becomes level 65280, the 8-bit code 255, and the stretch takes it to 65535.
// FullPrecision keeps all bits of the sample, where the default scale would round to ten.
inline constexpr auto kPlainChannels16 =
    kChannels<BlockStepping::Plain, Opaque(Rgb16, Adjustment::Stretch), ChannelScale::FullPrecision>;
// Differs from the plain class in the sign as well: at `bitDepth` 10, samples above INT16_MAX are
// negative and come out black instead of white.
inline constexpr auto kVectorChannels16 =
    kChannels<BlockStepping::Vector, Opaque(Rgb16, Adjustment::Stretch), ChannelScale::FullPrecisionSignedAt10>;
// The 10_6 and 2_14 classes keep the default scale, so their levels are rounded to ten bits. They
// also report kFormatUnsupported for 4:2:0 lines, where the 8-bit and 16-bit classes report
// kFormatOk.
inline constexpr auto kPlainChannels10_6 = kChannels<BlockStepping::Plain, Opaque(Rgb10_6)>;
inline constexpr auto kVectorChannels10_6 = kChannels<BlockStepping::Vector, Opaque(Rgb10_6)>;
// The 2_14 pair differs only in stepping, and through it in the check that kChannels selects.
inline constexpr auto kPlainChannels2_14 = kChannels<BlockStepping::Plain, Opaque(Rgb2_14)>;
inline constexpr auto kVectorChannels2_14 = kChannels<BlockStepping::Vector, Opaque(Rgb2_14)>;

}  // namespace conversion::rgb_output
