/*
 * Reads runs of RGB raster pixels into planar 16-bit samples, as YCbCr or as the bare channels.
 * The plain YCbCr reader hands the whole run to a native formula in one call. The vector one goes
 * piece by piece, from raster to levels and from levels to samples; in both steps a kernel does
 * what it can and the scalar function finishes the piece. The two channel readers share one loop
 * and differ only in how a level becomes a code.
 */
#include "conversion/formatter/rgb/RgbInputRows.h"

#include <algorithm>

#include "conversion/formatter/rgb/FromRgb.h"
#include "conversion/formatter/rgb/RgbSettings.h"
#include "conversion/formatter/rgb/kernels/RgbKernels.h"

namespace conversion {
namespace {

// Planes of bytes are filled from ten-bit samples, which a class that rounds to eight bits pads.
constexpr int kPadToTenBits = 2;

// An order that PixelOrderOf cannot name becomes Bgra, so the readers below never face a missing
// order.
RgbPixelFormat FormatOf(RgbLayout layout, const FormatterInfo_t& info) {
    return {layout, PixelOrderOf(info).value_or(PixelOrder::Bgra)};
}

// Any `bitDepth` other than 10, zero included, counts as 8.
int DepthOf(const FormatterInfo_t& info) { return info.bitDepth == 10 ? 10 : 8; }

// Each layout rounds in its own way; 16-bit white, scaled by 255/256 twice on its way to a byte, even comes out as 254.
WideInputFormula VectorFormula(RgbLayout layout, RowPurpose purpose, const FormatterInfo_t& info) {
    const bool forBytes = purpose == RowPurpose::BytePlanes;
    // Shrinking depends on the purpose: Rgb16 shrinks for byte planes only, Rgb2_14 for byte and
    // word planes, and the other two layouts never.
    WideInputFormula formula{.quantizesLevels = layout == RgbLayout::Rgb16,
                             .shrinksResults = (layout == RgbLayout::Rgb16 && forBytes) ||
                                               (layout == RgbLayout::Rgb2_14 && purpose != RowPurpose::Blocks),
                             .depth = forBytes ? 10 : DepthOf(info),
                             .padBits = 0,
                             .tentFilter = info.tentFilter};
    // 8 bits and 2 of padding make up the ten-bit width that byte planes are filled from.
    if (layout == RgbLayout::Rgb8 && forBytes) {
        formula.depth = 8;
        formula.padBits = kPadToTenBits;
    }
    return formula;
}

// The planes carry red, green and blue in `y`, `cb` and `cr`, each at full width: one sample per
// pixel.
template <typename CodeOf>
void ReadChannels(RgbPixelFormat format, const SourceRun& run, CodeOf codeOf, PlanarRow<int16_t> channels) {
    for (int x = 0; x < run.pixels; ++x) {
        const RgbLevels pixel = UnpackPixel(format, run.start.data + x * format.Bytes());
        channels.y[x] = codeOf(pixel.red);
        channels.cb[x] = codeOf(pixel.green);
        channels.cr[x] = codeOf(pixel.blue);
    }
}

int ChannelCode(RgbLayout layout, int level, int depth) {
    if (layout != RgbLayout::Rgb16) return RoundLevel(level, depth);
    // Full scale is the 8-bit code 255, or 1020 at ten bits.
    const int tenBits = (level * 255 + (1 << 13)) >> 14;
    // The shift by 6 returns the ten-bit code to the scale of levels. White, 65535, becomes 1020
    // and then 65280, which is exactly 255 * 256.
    return RoundLevel(tenBits << 6, depth);
}

}  // namespace

void ReadPlainRgbRow(RgbLayout layout, RowPurpose purpose, const FormatterInfo_t& info, const SourceRun& run,
                     PlanarRow<int16_t> samples) {
    const bool forBytes = purpose == RowPurpose::BytePlanes;
    // Where the walk leaves the limits to the row, the row caps them as the walk would.
    const auto limits = [](int min, int max) {
        return Range{std::min(min, kHighestLimit), std::min(max, kHighestLimit)};
    };
    const NativeInputFormula formula{.luma = limits(info.lumaMin, info.lumaMax),
                                     .chroma = limits(info.chromaMin, info.chromaMax),
                                     .depth = forBytes ? 8 : DepthOf(info),
                                     .padBits = forBytes ? kPadToTenBits : 0,
                                     .tentFilter = info.tentFilter};
    // Without a previous pixel the first one stands in for it, so the formula gets a readable
    // address instead of null.
    RgbToYCbCr(formula, RgbToYCbCrMatrix(info.rec601), FormatOf(layout, info),
               run.previousPixel ? run.previousPixel : run.start.data, run.start.data, run.pixels, samples);
}

// Unlike the plain reader, this one uses neither the limits in `info` nor `previousPixel`.
void ReadVectorRgbRow(RgbLayout layout, RowPurpose purpose, const FormatterInfo_t& info, const SourceRun& run,
                      PlanarRow<int16_t> samples) {
    const RgbKernels& kernels = FastestRgbKernels();
    const RgbPixelFormat format = FormatOf(layout, info);
    const WideInputFormula formula = VectorFormula(layout, purpose, info);
    const ForwardMatrix& matrix = RgbToYCbCrMatrix(info.rec601);

    RgbRun levels;
    for (int x = 0; x < run.pixels; x += kRunPixels) {
        const int pixels = std::min(run.pixels - x, kRunPixels);
        const uint8_t* raster = run.start.data + x * format.Bytes();
        // The kernel returns how many pixels it unpacked, and the scalar call resumes there. Both
        // must finish before the conversion, which reads the levels of the whole piece.
        const int unpacked = kernels.UnpackRow(format, raster, pixels, levels);
        UnpackRow(format, raster, unpacked, pixels, levels);
        const int converted = kernels.Rgb16ToYCbCr(formula, matrix, levels, pixels, samples.Right(x));
        Rgb16ToYCbCr(formula, matrix, levels, converted, pixels, samples.Right(x));
    }
}

void ReadPlainChannels(RgbLayout layout, const FormatterInfo_t& info, const SourceRun& run,
                       PlanarRow<int16_t> channels) {
    const auto codeOf = [&](int level) { return ChannelCode(layout, level, DepthOf(info)); };
    ReadChannels(FormatOf(layout, info), run, codeOf, channels);
}

void ReadVectorChannels(RgbLayout layout, const FormatterInfo_t& info, const SourceRun& run,
                        PlanarRow<int16_t> channels) {
    constexpr int kDepth = 10;
    const auto codeOf = [&](int level) {
        const bool truncates = layout == RgbLayout::Rgb2_14;
        // Rgb2_14 drops the low bits: level 32767 gives 511, although 512 begins just one level
        // higher.
        return truncates ? level >> (kLevelBits - kDepth) : ChannelCode(layout, level, kDepth);
    };
    ReadChannels(FormatOf(layout, info), run, codeOf, channels);
}

}  // namespace conversion
