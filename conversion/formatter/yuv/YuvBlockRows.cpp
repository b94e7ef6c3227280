/*
 * Turns one row of a decoded macroblock into the bytes of a YCbCr raster. Both writers first build
 * a stream of 16-bit codes on the stack, two for each pixel, and then let the layout pack it.
 * Levels that are YCbCr already are just widened and limited, while R, G and B levels pass through
 * RgbRow, which applies the matrix and forms the chroma of each pair. How a pair shares its chroma
 * decides whether the row is packed once or twice.
 */
#include <algorithm>
#include <array>

#include "conversion/formatter/BlockOrder.h"
#include "conversion/formatter/rgb/ColorMatrices.h"
#include "conversion/formatter/yuv/Interleave.h"
#include "conversion/formatter/yuv/YuvRows.h"

namespace conversion {
namespace {

using PairChroma = RgbBlockArithmetic::PairChroma;
using Stream = std::array<uint16_t, 2 * kMacroblockSize + YuvLayout::kStreamSlack>;

// From the scale of the blocks to that of the stream.
int Widened(uint16_t level) { return static_cast<uint16_t>(level * 4); }

// A row of R, G and B levels seen as YCbCr.
class RgbRow {
public:
    // The arithmetic is kept by reference, so it must outlive the row. With whole codes the matrix
    // works on 8-bit values, and the 8 dropped bits return as zeros in Finish.
    RgbRow(const RgbBlockArithmetic& arithmetic, const FormatterInfo_t& info, PlanarRow<const uint16_t> levels)
        : arithmetic_(arithmetic),
          matrix_(RgbToYCbCrMatrix(info.rec601)),
          levels_(levels),
          droppedBits_(arithmetic.wholeCodes ? 8 : 0) {}

    // A pair's chroma is the mean of that of its pixels `a` and `b` (0 or 1).
    Stream Merged(int pixels, PairOrder order, int a, int b) const {
        const auto luma = [&](int x) { return Finish(Component(matrix_.luma, 0, x), arithmetic_.lumaLimits); };
        const auto chroma = [&](const ForwardMatrix::Row& weights) {
            return [&](int pair) {
                constexpr int kNeutral = 0x8000;
                // Each component is at most 65535, so the sum fits an int, and the shift rounds
                // the mean down. With `a` equal to `b` the result is that one pixel's chroma.
                const int sum = Component(weights, kNeutral, 2 * pair + a) + Component(weights, kNeutral, 2 * pair + b);
                return Finish(sum >> 1, arithmetic_.chromaLimits);
            };
        };
        Stream stream{};
        Merge(pixels, order, luma, chroma(matrix_.cb), chroma(matrix_.cr), stream.data());
        return stream;
    }

private:
    int Component(const ForwardMatrix::Row& weights, int zero, int x) const {
        const auto channel = [&](const uint16_t* row) {
            return arithmetic_.wholeCodes ? row[x] >> 6 : Widened(row[x]);
        };
        const int value = weights.Apply(channel(levels_.y), channel(levels_.cb), channel(levels_.cr));
        // The neutral point scales with the values: 0x8000 becomes 0x80 for whole codes, and the
        // ceiling 65535 becomes 255.
        return std::clamp(value + (zero >> droppedBits_), 0, UINT16_MAX >> droppedBits_);
    }

    int Finish(int value, Range limits) const {
        // A whole code of 200 returns to 51200 before the limits, which are on the 16-bit scale.
        // The mask comes last, so it also clears bits that a limit brought in.
        return std::clamp(value << droppedBits_, limits.min, limits.max) & arithmetic_.keptBits;
    }

    const RgbBlockArithmetic& arithmetic_;
    const ForwardMatrix& matrix_;
    PlanarRow<const uint16_t> levels_;
    int droppedBits_;
};

// Packs the row with the chroma of each pair's first pixel and with that of its second, and stores the mean.
template <typename Stored>
void PackMeanOfStored(const YuvLayout& layout, const RgbRow& row, int pixels, PairOrder order, RasterRow destination) {
    std::array<std::array<uint8_t, sizeof(Stored) * 2 * kMacroblockSize>, 2> packed;
    for (int pixel = 0; pixel < 2; ++pixel)
        layout.PackRow(row.Merged(pixels, order, pixel, pixel).data(), pixels, order, {packed[pixel].data()});
    for (int i = 0; i < 2 * pixels; ++i) {
        // Words are added as int, so the sum cannot overflow; halving drops the fraction towards
        // zero, so -1 and -2 give -1. The luma codes are the same in both streams.
        const auto sum = LoadSample<Stored>(packed[0].data(), i) + LoadSample<Stored>(packed[1].data(), i);
        StoreSample(destination.data, i, static_cast<Stored>(sum / 2));
    }
}

}  // namespace

void WriteYuvBlockRow(const YuvLayout& layout, const BlockArithmetic& arithmetic, const FormatterInfo_t& info,
                      PlanarRow<const uint16_t> levels, int pixels, RasterRow destination) {
    const auto limited = [&](uint16_t level) {
        // A signed level of 0xFFFF is -4 here and meets the minimum; read as unsigned it would be
        // 65532 and meet the maximum.
        const int widened = arithmetic.signedLevels ? static_cast<int16_t>(level) * 4 : Widened(level);
        return std::clamp(widened, arithmetic.limits.min, arithmetic.limits.max);
    };
    Stream stream{};
    Merge(levels, pixels, layout.Order(info), limited, stream.data());
    layout.PackRow(stream.data(), pixels, layout.Order(info), destination);
}

void WriteYuvBlockRow(const YuvLayout& layout, const RgbBlockArithmetic& arithmetic, const FormatterInfo_t& info,
                      PlanarRow<const uint16_t> levels, int pixels, RasterRow destination) {
    const RgbRow row(arithmetic, info, levels);
    const PairOrder order = layout.Order(info);
    switch (arithmetic.pairChroma) {
        case PairChroma::FirstPixel:
            // The temporary stream lives until the end of the full expression, so its pointer is
            // valid throughout PackRow.
            return layout.PackRow(row.Merged(pixels, order, 0, 0).data(), pixels, order, destination);
        case PairChroma::Mean:
            return layout.PackRow(row.Merged(pixels, order, 0, 1).data(), pixels, order, destination);
        // These two average after packing, in the stored type, while Mean averages the codes
        // before it.
        case PairChroma::MeanOfWords: return PackMeanOfStored<int16_t>(layout, row, pixels, order, destination);
        case PairChroma::MeanOfFloats: return PackMeanOfStored<float>(layout, row, pixels, order, destination);
    }
}

}  // namespace conversion
