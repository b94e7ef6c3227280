// The four RGB rasters. A layout moves pixels between the host's memory and a run of levels, and knows no matrix.
#pragma once

#include <cstdint>

namespace conversion {

// Rows are converted in runs that stay in the first-level cache between the steps of a conversion.
inline constexpr int kRunPixels = 256;

// Most chroma filters start afresh with every group of pixels. A run holds whole groups.
inline constexpr int kGroupPixels = 16;

// Levels are 16 bits wide: an 8-bit code times 256, a 10-bit code times 64.
inline constexpr int kLevelBits = 16;
inline constexpr int kMiddleLevel = 1 << (kLevelBits - 1);
inline constexpr int kMaxLevel = UINT16_MAX;

struct alignas(32) RgbRun {
    uint16_t red[kRunPixels];
    uint16_t green[kRunPixels];
    uint16_t blue[kRunPixels];
};

enum class RgbLayout {
    Rgb8,     // bytes; levels are rounded
    Rgb16,    // the levels themselves
    Rgb10_6,  // ten bits at the top of a word; levels are truncated
    // Signed words with 14 fraction bits. The two directions do not mirror each other: coming in, 0.0 and 1.0 are the
    // ends of the level range; going out, they are studio black and studio white.
    Rgb2_14,
};

inline constexpr uint16_t k10_6Bits = 0xFFC0;
inline constexpr int16_t k2_14One = 1 << 14;

// Studio black (16 x 256) becomes 0 and studio white (235 x 256) 1.0; levels outside them keep their distance.
inline constexpr int k2_14GainQ12 = 1197;
inline constexpr int k2_14OffsetQ12 = 4900743;
constexpr int16_t LevelTo2_14(uint16_t level) {
    return static_cast<int16_t>((level * k2_14GainQ12 - k2_14OffsetQ12) >> 12);
}

// The samples of a pixel, in memory order.
enum class PixelOrder { Argb, Bgra, Rgb, Bgr };

constexpr bool HasAlpha(PixelOrder order) { return order == PixelOrder::Argb || order == PixelOrder::Bgra; }

struct RgbPixelFormat {
    RgbLayout layout;
    PixelOrder order;

    constexpr int SampleBytes() const { return layout == RgbLayout::Rgb8 ? 1 : 2; }
    constexpr int Bytes() const { return (HasAlpha(order) ? 4 : 3) * SampleBytes(); }
    constexpr uint16_t OpaqueAlpha() const { return layout == RgbLayout::Rgb2_14 ? k2_14One : UINT16_MAX; }
};

struct RgbLevels {
    int red, green, blue;
};
RgbLevels UnpackPixel(RgbPixelFormat format, const uint8_t* pixel);

// Both touch pixels `first` up to `end` of the run and of the raster, and no others. The raster needs no alignment.
// These are the definitions; rgb/kernels/ has faster forms.
void UnpackRow(RgbPixelFormat format, const uint8_t* raster, int first, int end, RgbRun& levels);
void PackRow(RgbPixelFormat format, const RgbRun& levels, uint16_t alpha, int first, int end, uint8_t* raster);

}  // namespace conversion
