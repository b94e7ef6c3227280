/*
 * Turns RGB pixels into planar 4:2:2 YCbCr, two pixels at a time. Both converters send pixels
 * through ApplyMatrix, hand each pair to ConvertPixelPair and keep the odd pixel as the left
 * neighbour of the next pair. They differ in order: Rgb16ToYCbCr filters at the scale of levels
 * and reduces afterwards, while RgbToYCbCr rounds and clamps each pixel before the filter sees it.
 */
#include "conversion/formatter/rgb/FromRgb.h"

#include <algorithm>

namespace conversion {
namespace {

struct YCbCr {
    int y, cb, cr;
};

// `prepare` brings a level to `depth` bits.
template <typename Prepare>
YCbCr ApplyMatrix(const ForwardMatrix& matrix, const RgbLevels& levels, Prepare prepare, int depth) {
    const int red = prepare(levels.red), green = prepare(levels.green), blue = prepare(levels.blue);
    // The chroma rows give values around 0, and half the range centres them: 128 at depth 8, 512
    // at depth 10.
    const int neutral = 1 << (depth - 1);
    return {matrix.luma.Apply(red, green, blue), matrix.cb.Apply(red, green, blue) + neutral,
            matrix.cr.Apply(red, green, blue) + neutral};
}

// Stores one pair, each sample through `finish`. `left` is the pixel before it.
template <typename Finish>
void ConvertPixelPair(const YCbCr& left, const YCbCr& even, const YCbCr& odd, bool tentFilter, Finish finish,
                      PlanarRow<int16_t> pair) {
    // The filter's shift rounds down: chroma of 100, 100 and 103 gives 403 >> 2 = 100.
    pair.y[0] = finish(even.y);
    pair.y[1] = finish(odd.y);
    *pair.cb = finish(tentFilter ? (left.cb + 2 * even.cb + odd.cb) >> 2 : even.cb);
    *pair.cr = finish(tentFilter ? (left.cr + 2 * even.cr + odd.cr) >> 2 : even.cr);
}

// Times 255/256.
int Shrink(int value) { return value - (value >> 8); }

// A code above the maximum is the maximum even where the minimum lies higher.
int Limit(int code, Range range) { return code > range.max ? range.max : std::max(code, range.min); }

}  // namespace

void Rgb16ToYCbCr(const WideInputFormula& formula, const ForwardMatrix& matrix, const RgbRun& levels, int first,
                  int end, PlanarRow<int16_t> samples) {
    const auto prepare = [&](int level) {
        return formula.quantizesLevels ? RoundLevel(Shrink(level), 10) << 6 : level;
    };
    const auto pixel = [&](int x) {
        return ApplyMatrix(matrix, {levels.red[x], levels.green[x], levels.blue[x]}, prepare, kLevelBits);
    };
    const auto reduce = [&](int level) {
        // Scaling up first lets one rounding to 8 bits serve both depths. At depth 10, 32768
        // becomes 131072 and then 512, or 510 if shrunk.
        const int scaled = level << (formula.depth - 8);
        return RoundLevel(formula.shrinksResults ? Shrink(scaled) : scaled, 8) << formula.padBits;
    };
    // These zeros are not read as long as `first` starts a group, where the even pixel stands in
    // for its left neighbour.
    YCbCr left{};
    for (int x = first; x < end; x += 2) {
        const YCbCr even = pixel(x), odd = pixel(x + 1);
        ConvertPixelPair(x % kGroupPixels == 0 ? even : left, even, odd, formula.tentFilter, reduce, samples.Right(x));
        left = odd;
    }
}

void RgbToYCbCr(const NativeInputFormula& formula, const ForwardMatrix& matrix, RgbPixelFormat format,
                const uint8_t* leftNeighbour, const uint8_t* raster, int pixels, PlanarRow<int16_t> samples) {
    const auto prepare = [&](int level) { return RoundLevel(level, formula.depth); };
    const auto pixel = [&](const uint8_t* at) {
        const YCbCr codes = ApplyMatrix(matrix, UnpackPixel(format, at), prepare, formula.depth);
        return YCbCr{Limit(codes.y, formula.luma), Limit(codes.cb, formula.chroma), Limit(codes.cr, formula.chroma)};
    };
    const auto pad = [&](int code) { return code << formula.padBits; };
    // Read even with the filter off or no pixels to convert, so the pointer must be valid.
    YCbCr left = pixel(leftNeighbour);
    for (int x = 0; x < pixels; x += 2) {
        // `pixels` must be even, since the odd pixel is read without a check.
        const YCbCr even = pixel(raster + x * format.Bytes()), odd = pixel(raster + (x + 1) * format.Bytes());
        ConvertPixelPair(left, even, odd, formula.tentFilter, pad, samples.Right(x));
        left = odd;
    }
}

}  // namespace conversion
