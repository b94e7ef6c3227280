/*
 * Converts between packed RGB pixels in memory and 16-bit levels held in one array per channel.
 * Coming in, the pixel order gives each channel's place and LoadLevel turns the sample there into
 * a level; going out, SampleOf makes the sample and StoreSample writes it. Positions count
 * samples, not bytes, so one table serves all layouts.
 */
#include "conversion/formatter/layouts/Rgb.h"

#include <algorithm>
#include <cstring>

namespace conversion {
namespace {

struct ChannelPositions {
    int red, green, blue, alpha;
};

// Orders without alpha still get position 3, which is the first sample of the next pixel. It must
// not be used unless HasAlpha says so.
ChannelPositions PositionsOf(PixelOrder order) {
    switch (order) {
        case PixelOrder::Argb: return {1, 2, 3, 0};
        case PixelOrder::Rgb: return {0, 1, 2, 3};
        default: return {2, 1, 0, 3};
    }
}

uint16_t LoadLevel(RgbLayout layout, const uint8_t* pixel, int position) {
    if (layout == RgbLayout::Rgb8) return pixel[position] << 8;
    int16_t word;
    std::memcpy(&word, pixel + position * sizeof word, sizeof word);
    if (layout != RgbLayout::Rgb2_14) return word;
    // Rounds to nearest: 8192, one half, becomes 32768. The clamp keeps the product below 2^31, so
    // int is wide enough.
    return (std::clamp<int>(word, 0, k2_14One) * kMaxLevel + k2_14One / 2) / k2_14One;
}

uint16_t SampleOf(RgbLayout layout, uint16_t level) {
    switch (layout) {
        // From level 65408 up, rounding gives 256, which no longer fits a byte and is held to 255.
        case RgbLayout::Rgb8: return std::min((level + 128) >> 8, UINT8_MAX);
        case RgbLayout::Rgb10_6: return level & k10_6Bits;
        case RgbLayout::Rgb2_14: return LevelTo2_14(level & ~1);  // the lowest bit takes no part
        default: return level;
    }
}

void StoreSample(RgbLayout layout, uint8_t* pixel, int position, uint16_t sample) {
    if (layout == RgbLayout::Rgb8)
        pixel[position] = static_cast<uint8_t>(sample);
    else
        std::memcpy(pixel + position * sizeof sample, &sample, sizeof sample);
}

}  // namespace

RgbLevels UnpackPixel(RgbPixelFormat format, const uint8_t* pixel) {
    const ChannelPositions at = PositionsOf(format.order);
    return {LoadLevel(format.layout, pixel, at.red), LoadLevel(format.layout, pixel, at.green),
            LoadLevel(format.layout, pixel, at.blue)};
}

// `raster` points at pixel 0 of the run, not at `first`, and `end` may be at most kRunPixels.
void UnpackRow(RgbPixelFormat format, const uint8_t* raster, int first, int end, RgbRun& levels) {
    for (int x = first; x < end; ++x) {
        const RgbLevels pixel = UnpackPixel(format, raster + x * format.Bytes());
        levels.red[x] = pixel.red;
        levels.green[x] = pixel.green;
        levels.blue[x] = pixel.blue;
    }
}

void PackRow(RgbPixelFormat format, const RgbRun& levels, uint16_t alpha, int first, int end, uint8_t* raster) {
    const ChannelPositions at = PositionsOf(format.order);
    for (int x = first; x < end; ++x) {
        uint8_t* pixel = raster + x * format.Bytes();
        StoreSample(format.layout, pixel, at.red, SampleOf(format.layout, levels.red[x]));
        StoreSample(format.layout, pixel, at.green, SampleOf(format.layout, levels.green[x]));
        StoreSample(format.layout, pixel, at.blue, SampleOf(format.layout, levels.blue[x]));
        // Alpha skips SampleOf, so it must already be in the raster's own format, as OpaqueAlpha()
        // gives it.
        if (HasAlpha(format.order)) StoreSample(format.layout, pixel, at.alpha, alpha);
    }
}

}  // namespace conversion
