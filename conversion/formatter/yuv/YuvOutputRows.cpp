// A line passes through as many of these steps as it needs: the chroma mean, the conversion between the matrices, the
// reduction in size, and the limits. A step that is not needed copies nothing.
#include <algorithm>
#include <utility>

#include "conversion/formatter/ColorConversion.h"
#include "conversion/formatter/yuv/Interleave.h"
#include "conversion/formatter/yuv/YuvRows.h"

namespace conversion {
namespace {

// The line buffers: two planar rows. The stream is made last, and takes the place of the spare row.
template <typename Sample>
PlanarRow<Sample> WorkRow(const LineBuffers& buffers, int first = 0) {
    return {buffers.Line<Sample>(first), buffers.Line<Sample>(first + 1), buffers.Line<Sample>(first + 2)};
}
constexpr int kSpareLines = 3;

template <typename Sample>
PlanarRow<const Sample> WithMeanChroma(const PlaneLine<Sample>& line, PlanarRow<Sample> work) {
    // Luma is never copied, and packed chroma from a single row is passed on as it lies. The
    // result may thus point into the source planes, into `work`, or into both.
    if (line.chromaStep == 1 && line.HasOneChromaRow()) return {line.y, line.cb[0], line.cr[0]};
    const auto mean = [&](const Sample* const(&rows)[2], Sample* out) {
        // With a constant step the loop is vectorised.
        if (line.chromaStep == 1) return MeanRow(rows[0], rows[1], 1, line.pixels / 2, out);
        // A step other than 1 is taken as 2. Even a single chroma row comes this way then, which
        // leaves its samples packed in `work`.
        MeanRow(rows[0], rows[1], 2, line.pixels / 2, out);
    };
    mean(line.cb, work.cb);
    mean(line.cr, work.cr);
    return {line.y, work.cb, work.cr};
}

// Keeps one pixel in `divisor`, without a filter.
template <typename Sample>
PlanarRow<const Sample> Decimated(PlanarRow<const Sample> row, int pixels, int divisor, PlanarRow<Sample> work) {
    if (divisor == 1) return row;
    // `row` may be `work` itself: the loop ascends and reads at x * divisor, never behind the
    // place it writes. With 16 pixels and a divisor of 4, luma comes from 0, 4, 8 and 12, and
    // chroma from 0 and 4.
    for (int x = 0; x < pixels / divisor; ++x) work.y[x] = row.y[x * divisor];
    for (int x = 0; x < pixels / divisor / 2; ++x) {
        work.cb[x] = row.cb[x * divisor];
        work.cr[x] = row.cr[x * divisor];
    }
    return work;
}

PlanarRow<const uint8_t> Limited(PlanarRow<const uint8_t> row, int pixels, Range limits, PlanarRow<uint8_t> work) {
    const auto limit = [min = uint8_t(limits.min), max = uint8_t(limits.max)](const uint8_t* in, int count,
                                                                              uint8_t* out) {
        // The maximum is applied last, so it wins over a higher minimum. Each sample depends on
        // itself alone, so `row` and `work` may be the same.
        for (int x = 0; x < count; ++x) out[x] = std::min(std::max(in[x], min), max);
    };
    limit(row.y, pixels, work.y);
    limit(row.cb, pixels / 2, work.cb);
    limit(row.cr, pixels / 2, work.cr);
    return work;
}

PlanarRow<const uint8_t> ConvertedAndDecimated(const FormatterInfo_t& info, const PlaneLine<uint8_t>& line,
                                               PlanarRow<const uint8_t> row, PlanarRow<uint8_t> work) {
    const OptColorConversion conversion(info.colorSpace);
    // Luma is corrected by the chroma at its own place; in a quarter-size second field, by that of its new pair.
    if (line.divisor == 4 && line.secondField) {
        // With a divisor of 4, the second pixel kept is source pixel 4, whose own chroma is pair
        // 2. Decimating first puts it in new pair 0 instead, so source pair 0 corrects it.
        conversion.OptConvertLine601709_8bit(Decimated(row, line.pixels, line.divisor, work),
                                             line.pixels / line.divisor, work);
        return work;
    }
    conversion.OptConvertLine601709_8bit(row, line.pixels, work);
    return Decimated<uint8_t>(work, line.pixels, line.divisor, work);
}

void MergeWithExactMean(const PlaneLine<uint8_t>& line, PairOrder order, uint16_t* stream) {
    const auto mean = [&](const uint8_t* const(&rows)[2]) {
        // The sum of two bytes shifted by 7 is their mean on the 16-bit scale with the half kept:
        // 100 and 101 give 25728, which is 100.5 * 256.
        return [&](int x) { return (rows[0][x * line.chromaStep] + rows[1][x * line.chromaStep]) << 7; };
    };
    const auto luma = [&](int x) { return line.y[x] << 8; };
    Merge(line.pixels, order, luma, mean(line.cb), mean(line.cr), stream);
}

PlanarRow<const uint16_t> Converted(const WordArithmetic& arithmetic, const FormatterInfo_t& info,
                                    const PlaneLine<uint16_t>& line, const LineBuffers& buffers) {
    const OptColorConversion conversion(info.colorSpace);
    const auto convert = [&](PlanarRow<const uint16_t> in, PlanarRow<uint16_t> out) {
        if (arithmetic.converter == WordArithmetic::Converter::Plain)
            conversion.ConvertLine601709_10bit(in, line.pixels, out);
        else
            conversion.OptConvertLine601709_10bit(in, line.pixels, out);
    };
    const auto work = WorkRow<uint16_t>(buffers);
    if (arithmetic.convertsMean || line.HasOneChromaRow()) {
        // The mean is written to `work` first and then converted in place.
        convert(WithMeanChroma(line, work), work);
        return work;
    }
    // The spare row shares its lines with the stream, which is free to overwrite it because the
    // caller merges only after this function returns.
    const auto upper = WorkRow<uint16_t>(buffers, kSpareLines);
    convert({line.y, line.cb[0], line.cr[0]}, upper);
    // Converted last into `work`, the lower chroma row also settles the luma that is returned; the
    // luma in `upper` is dropped and only its chroma enters the mean.
    convert({line.y, line.cb[1], line.cr[1]}, work);
    MeanRow(upper.cb, work.cb, 1, line.pixels / 2, work.cb);
    MeanRow(upper.cr, work.cr, 1, line.pixels / 2, work.cr);
    return work;
}

}  // namespace

// A line leaves by one of three ways: with an exact mean through the 16-bit stream, straight to a
// raster that holds bytes, or through the stream and PackRow.
void WriteYuvRow(const YuvLayout& layout, const ByteArithmetic& arithmetic, const FormatterInfo_t& info,
                 const PlaneLine<uint8_t>& line, RasterRow destination, const LineBuffers& buffers) {
    const PairOrder order = layout.Order(info);
    const int pixels = line.pixels / line.divisor;
    auto* stream = buffers.Line<uint16_t>(kSpareLines);
    if (arithmetic.exactMean) {
        MergeWithExactMean(line, order, stream);
        return layout.PackRow(stream, pixels, order, destination);
    }

    const Stores stores = info.streamsOutput ? Stores::Streamed : Stores::Cached;
    const bool converts = info.convert601709 && arithmetic.conversion != ByteArithmetic::Conversion::None;
    if (layout.HoldsBytes() && !converts && line.divisor == 1 && line.chromaStep == 1 && !line.HasOneChromaRow()) {
        // The commonest line from 4:2:0 planes goes to the raster in one pass, its chroma mean taken on the way.
        MergeBytesOfMean({line.y, line.cb[0], line.cr[0]}, {line.cb[1], line.cr[1]}, pixels, order, arithmetic.limits,
                         destination.data, stores);
        // Codes from bytes have nothing below their 8 bits, so the separate low bits, one entry
        // for each pair, are cleared.
        if (destination.lowBits) std::fill_n(destination.lowBits, pixels / 2, 0);
        return;
    }

    const auto work = WorkRow<uint8_t>(buffers);
    PlanarRow<const uint8_t> row = WithMeanChroma(line, work);
    Range limits = arithmetic.limits;
    if (converts) {
        if (arithmetic.conversion == ByteArithmetic::Conversion::AfterLimit)
            row = Limited(row, line.pixels, std::exchange(limits, {0, UINT8_MAX}), work);
        row = ConvertedAndDecimated(info, line, row, work);
    } else {
        row = Decimated(row, line.pixels, line.divisor, work);
    }

    if (layout.HoldsBytes()) {
        MergeBytes(row, pixels, order, limits, destination.data, stores);
        if (destination.lowBits) std::fill_n(destination.lowBits, pixels / 2, 0);
        return;
    }
    constexpr int kGroupPixels = 32;
    // With 720 pixels and an unlimited tail, the first 704 get both limits and the last 16 only
    // the minimum. Otherwise `tail` equals `pixels` and the second merge has nothing to do.
    const int tail = arithmetic.tailUnlimited ? pixels / kGroupPixels * kGroupPixels : pixels;
    MergeBytes(row, tail, order, limits, stream);
    MergeBytes(row.Right(tail), pixels - tail, order, {limits.min, UINT8_MAX}, stream + 2 * tail);
    layout.PackRow(stream, pixels, order, destination);
}

void WriteYuvRow(const YuvLayout& layout, const WordArithmetic& arithmetic, const FormatterInfo_t& info,
                 const PlaneLine<uint16_t>& line, RasterRow destination, const LineBuffers& buffers) {
    const auto work = WorkRow<uint16_t>(buffers);
    const PlanarRow<const uint16_t> row =
        info.convert601709 ? Converted(arithmetic, info, line, buffers) : WithMeanChroma(line, work);

    // The mask keeps the low 10 bits, so 1029 becomes 5; without it 1029 reaches the clamp whole
    // and is held to the maximum.
    const int mask = arithmetic.masks ? 1023 : UINT16_MAX;
    const auto level = [&](int word) {
        // The limits are on the 10-bit scale and come before the shift: 940 becomes 60160 in the
        // stream.
        return std::clamp(word & mask, arithmetic.limits.min, arithmetic.limits.max) << 6;
    };
    const PairOrder order = layout.Order(info);
    const int pixels = line.pixels / line.divisor;
    auto* stream = buffers.Line<uint16_t>(kSpareLines);
    // The merge reads the working row or the source planes and writes the spare lines, so it does
    // not overwrite its input.
    Merge(Decimated(row, line.pixels, line.divisor, work), pixels, order, level, stream);
    layout.PackRow(stream, pixels, order, destination);
}

}  // namespace conversion
