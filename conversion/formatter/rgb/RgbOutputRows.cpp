/*
 * Turns planar rows into packed RGB pixels. ConvertLine cuts a row into runs; for each it collects
 * the luma and one chroma site per pixel pair, applies the formula and stores the levels.
 * ConvertBlockRow dresses a short block row up as a plane line and takes the same path, whereas
 * WriteChannels already has RGB and goes straight to levels. All of them end in StoreRun, which
 * adjusts the levels, picks the alpha and packs.
 */
#include "conversion/formatter/rgb/RgbOutputRows.h"

#include <algorithm>
#include <array>

#include "conversion/formatter/rgb/RgbSettings.h"
#include "conversion/formatter/rgb/kernels/RgbKernels.h"

namespace conversion {
namespace {

// A block sample is a quarter of its level.
constexpr uint16_t kMaxBlockSample = kMaxLevel / 4;

// `count` sites from pair `first` on. The constant step and the private copy of `line` let the loops vectorise.
template <int kChromaStep, typename Sample>
void GatherSites(const PlaneLine<Sample> line, RowMean mean, int first, int count, ChromaSite* __restrict sites) {
    // `first` counts pairs, so the step turns it into a sample index: 1 for separate planes, 2 for
    // interleaved chroma.
    const auto gather = [&](auto combine) {
        for (int k = 0; k < count; ++k) {
            const ptrdiff_t at = ptrdiff_t{first + k} * kChromaStep;
            sites[k].cb = combine(line.cb[0][at], line.cb[1][at]);
            sites[k].cr = combine(line.cr[0][at], line.cr[1][at]);
        }
    };
    constexpr int kTenBits = 0x3FF;
    // Rows holding 4 and 7 give 6 rounded up, 5 rounded down and 11 as a sum. If both pointers
    // name the same row, either mean returns the sample itself, but the sum returns its double,
    // which the formula's gain must halve.
    switch (mean) {
        case RowMean::RoundedUp: return gather([](int a, int b) -> Sample { return (a + b + 1) >> 1; });
        case RowMean::RoundedDown: return gather([](int a, int b) -> Sample { return (a + b) >> 1; });
        case RowMean::TenBitSum: return gather([](int a, int b) { return (a & kTenBits) + (b & kTenBits); });
    }
}

// Gives each pair of a run the site that its odd pixel interpolates towards.
void LinkSites(Seams seams, int x, int pixels, int rowPixels, YCbCrRun& run) {
    // Copying from one site further on makes each odd pixel lean towards the next pair, so `own`
    // must already hold one site more than the run has pairs.
    std::copy_n(run.own + (seams == Seams::EveryPair ? 0 : 1), pixels / 2, run.next);
    if (seams == Seams::EveryPair || seams == Seams::None) return;

    // Groups are counted from the start of the run.
    const int lastButOne = rowPixels / kGroupPixels - 2 - x / kGroupPixels;
    // In a row of 64 pixels, four groups of 16, the run at x = 0 gets 2 here, and a run at x = 32
    // gets 0. A run that ends before the last two groups gets an index past its end, and the loop
    // does nothing.
    const int firstGroup = seams == Seams::LastTwoGroups ? std::max(lastButOne, 0) : 0;
    for (int groupEnd = (firstGroup + 1) * kGroupPixels; groupEnd <= pixels; groupEnd += kGroupPixels)
        run.next[groupEnd / 2 - 1] = run.own[groupEnd / 2 - 1];
}

// `pixels` pixels from pixel `x` on.
template <typename Sample>
void GatherRun(const PlaneLine<Sample>& line, RowMean mean, Seams seams, int x, int pixels, YCbCrRun& run) {
    std::copy_n(line.y + x, pixels, run.luma);

    const int pairs = pixels / 2;
    // Measured against the whole line, not the part being converted. A run that stops earlier also
    // reads the first site of what follows, so that interpolation carries on across the boundary.
    const bool endsRow = x + pixels == line.pixels;
    const int sites = endsRow ? pairs : pairs + 1;
    if (line.chromaStep == 1)
        GatherSites<1>(line, mean, x / 2, sites, run.own);
    else
        GatherSites<2>(line, mean, x / 2, sites, run.own);
    // There is no site beyond the row, so the last one is repeated and the last odd pixel keeps
    // its own chroma. This needs at least one whole pair in the run.
    if (endsRow) run.own[pairs] = run.own[pairs - 1];
    LinkSites(seams, x, pixels, line.pixels, run);
}

// Stretch takes 65280 to 65280 + 255 = 65535. The cap matters above that, where the sum would no
// longer fit in 16 bits and would wrap to a dark level.
void Adjust(RgbStorage::Adjustment adjustment, int pixels, RgbRun& levels) {
    if (adjustment == RgbStorage::Adjustment::None) return;
    for (uint16_t* channel : {levels.red, levels.green, levels.blue}) {
        std::transform(channel, channel + pixels, channel, [adjustment](int level) {
            return adjustment == RgbStorage::Adjustment::NeverZero ? std::max(level, 1 << 8)
                                                                   : std::min(level + (level >> 8), kMaxLevel);
        });
    }
}

// To pixel `x` of a raster line.
void StoreRun(const RgbStorage& storage, const FormatterInfo_t& info, RgbRun& levels, int pixels, uint8_t* line,
              int x) {
    const RgbPixelFormat format{storage.layout, PixelOrderOf(info).value_or(storage.unknownOrder)};
    const uint16_t alpha = storage.opaque ? format.OpaqueAlpha() : 0;
    uint8_t* raster = line + x * format.Bytes();
    // Changes the levels in place, so it has to come before packing and the caller must not store
    // the same run twice.
    Adjust(storage.adjustment, pixels, levels);
    // The kernel returns the number of pixels it packed, and the scalar call continues from there.
    const int packed = FastestRgbKernels().PackRow(format, levels, alpha, pixels, raster);
    PackRow(format, levels, alpha, packed, pixels, raster);
}

uint16_t LevelOfChannel(ChannelScale scale, bool tenBitCodec, uint16_t sample) {
    constexpr int kHalfTenBitCode = 32;
    // Rounds to the nearest ten-bit code, which is 64 levels wide: sample 8 gives 64, code 1,
    // while 7 gives 60 and drops to 0.
    if (scale == ChannelScale::TenBits) return std::min(sample * 4 + kHalfTenBitCode, kMaxLevel) & k10_6Bits;
    // A negative sample shows up here as a value above INT16_MAX. It has to be caught before the
    // saturation below, which would turn it white.
    if (scale == ChannelScale::FullPrecisionSignedAt10 && tenBitCodec && sample > INT16_MAX) return 0;
    return std::min(sample, kMaxBlockSample) * 4;
}

}  // namespace

template <typename Sample>
void ConvertLine(const RowArithmetic& arithmetic, const RgbStorage& storage, const FormatterInfo_t& info,
                 const PlaneLine<Sample>& line, uint8_t* raster) {
    // `matrixIndex` goes into the table as it is, so it must have been validated before this
    // point.
    const InverseMatrix& matrix =
        arithmetic.matrices ? (*arithmetic.matrices)[info.matrixIndex] : YCbCrToRgbMatrix(info.rec601);
    const auto convert = [&](const RgbFormula& formula, Seams seams, int first, int end) {
        YCbCrRun samples;
        RgbRun levels;
        for (int x = first; x < end; x += kRunPixels) {
            const int pixels = std::min(end - x, kRunPixels);
            GatherRun(line, arithmetic.mean, seams, x, pixels, samples);
            YCbCrToRgb(formula, matrix, samples, pixels, levels);
            StoreRun(storage, info, levels, pixels, raster, x);
        }
    };
    // With a byte tail, a row of 80 pixels splits at 64. A multiple of 32 leaves the tail empty,
    // and a row shorter than 32 is all tail.
    const int tailStart = line.pixels - (arithmetic.byteTail ? line.pixels % (2 * kGroupPixels) : 0);
    convert(arithmetic.formula, line.progressiveChroma ? arithmetic.progressiveSeams : arithmetic.seams, 0, tailStart);
    if (arithmetic.byteTail) convert(kNativeBytes, *arithmetic.byteTail, tailStart, line.pixels);
}

// The template is defined in this file, so other files can link only to the sample types
// instantiated here.
template void ConvertLine(const RowArithmetic&, const RgbStorage&, const FormatterInfo_t&, const PlaneLine<uint8_t>&,
                          uint8_t*);
template void ConvertLine(const RowArithmetic&, const RgbStorage&, const FormatterInfo_t&, const PlaneLine<uint16_t>&,
                          uint8_t*);

void ConvertBlockRow(const RowArithmetic& arithmetic, const RgbStorage& storage, const FormatterInfo_t& info,
                     PlanarRow<const uint16_t> samples, int pixels, uint8_t* raster) {
    // The wide formula works modulo 2^16, and would turn what lies beyond white into black.
    const uint16_t ceiling = std::holds_alternative<WideFormula>(arithmetic.formula) ? kMaxBlockSample : UINT16_MAX;
    // The copy holds one group, so `pixels` must not exceed kGroupPixels.
    const auto saturated = [ceiling](const uint16_t* row, int count) {
        std::array<uint16_t, kGroupPixels> result{};
        std::transform(row, row + count, result.begin(),
                       [ceiling](uint16_t sample) { return std::min(sample, ceiling); });
        return result;
    };
    const auto y = saturated(samples.y, pixels), cb = saturated(samples.cb, pixels / 2),
               cr = saturated(samples.cr, pixels / 2);
    PlaneLine<uint16_t> line{};
    line.y = y.data();
    // Both rows point to the same samples, so averaging them changes nothing.
    line.cb[0] = line.cb[1] = cb.data();
    line.cr[0] = line.cr[1] = cr.data();
    line.chromaStep = 1;
    line.pixels = pixels;
    ConvertLine(arithmetic, storage, info, line, raster);
}

// Everything goes through a single RgbRun without being split, so `pixels` must fit in one. Red,
// green and blue arrive in `y`, `cb` and `cr`.
void WriteChannels(ChannelScale scale, const RgbStorage& storage, const FormatterInfo_t& info,
                   PlanarRow<const uint16_t> channels, int pixels, uint8_t* raster) {
    const auto levelOf = [&](uint16_t sample) { return LevelOfChannel(scale, info.bitDepth == 10, sample); };
    RgbRun levels;
    std::transform(channels.y, channels.y + pixels, levels.red, levelOf);
    std::transform(channels.cb, channels.cb + pixels, levels.green, levelOf);
    std::transform(channels.cr, channels.cr + pixels, levels.blue, levelOf);
    StoreRun(storage, info, levels, pixels, raster, 0);
}

}  // namespace conversion
