// Unpacking and packing of four-sample pixels, eight to a lane.
#pragma once

#include "conversion/formatter/layouts/Rgb.h"
#include "conversion/formatter/rgb/kernels/Vectors.h"

namespace conversion {
namespace {

// The samples of the pixels, by their position in the pixel.
struct Planes {
    // Within a lane the pixels stay in raster order, so word k of all four vectors belongs to the
    // same pixel.
    Levels first, second, third, fourth;
};

// Per lane, `low` interleaves the first four words of both inputs and `high` the last four.
struct ZippedWords {
    Levels low, high;
};

inline ZippedWords Zip(Levels a, Levels b) { return {ZipLowWords(a, b), ZipHighWords(a, b)}; }

// Zipping the halves of sixteen words three times over sorts them into the even and the odd ones.
inline ZippedWords Unzip(Levels a, Levels b) {
    // In one lane, words 0..7 and 8..15 become 0 8 1 9 and so on, then 0 4 8 12 1 5 9 13 in the
    // low half, and at last 0 2 4 .. 14 in `low` and 1 3 5 .. 15 in `high`.
    ZippedWords words = Zip(a, b);
    words = Zip(words.low, words.high);
    return Zip(words.low, words.high);
}

// A byte sample is held in the upper half of its word.
struct BytePixels {
    static constexpr int kBytes = 4;
    // The second lane starts eight pixels later. Each lane then holds consecutive pixels, and
    // zipping inside lanes keeps them in order.
    static constexpr int kLaneStride = kLaneWords * kBytes;

    static Planes Read(const uint8_t* raster) {
        const ZippedWords halves = Unzip(LoadLanes(raster, kLaneStride), LoadLanes(raster + kLaneBytes, kLaneStride));
        // Even words hold bytes 0 and 1 of each pixel, odd words bytes 2 and 3. The earlier byte
        // is the lower half of its word, so it is shifted up, while the later one only needs
        // masking.
        return {halves.low << 8, halves.low & 0xFF00, halves.high << 8, halves.high & 0xFF00};
    }
    static void Write(const Planes& planes, uint8_t* raster) {
        // Cuts off the lower byte of each word, so any rounding has to be done before.
        const auto join = [](Levels a, Levels b) { return a >> 8 | (b & 0xFF00); };
        const ZippedWords pixels = Zip(join(planes.first, planes.second), join(planes.third, planes.fourth));
        StoreLanes(raster, kLaneStride, pixels.low);
        StoreLanes(raster + kLaneBytes, kLaneStride, pixels.high);
    }
};

struct WordPixels {
    static constexpr int kBytes = 8;
    static constexpr int kLaneStride = kLaneWords * kBytes;

    static Planes Read(const uint8_t* raster) {
        const auto load = [raster](int index) { return LoadLanes(raster + index * kLaneBytes, kLaneStride); };
        // A transposition in three rounds. The first pairs pixels 0 and 1 with 4 and 5, and 2 and
        // 3 with 6 and 7; the second gathers the even and the odd pixels; the third merges them,
        // one sample position to a vector.
        const ZippedWords lower = Zip(load(0), load(2)), upper = Zip(load(1), load(3));
        const ZippedWords even = Zip(lower.low, upper.low), odd = Zip(lower.high, upper.high);
        const ZippedWords front = Zip(even.low, odd.low), back = Zip(even.high, odd.high);
        return {front.low, front.high, back.low, back.high};
    }
    static void Write(const Planes& planes, uint8_t* raster) {
        const ZippedWords front = Zip(planes.first, planes.second), back = Zip(planes.third, planes.fourth);
        // `front` holds the first two samples of each pixel and `back` the last two, so zipping
        // longs completes two pixels per store.
        StoreLanes(raster, kLaneStride, ZipLowLongs(front.low, back.low));
        StoreLanes(raster + kLaneBytes, kLaneStride, ZipHighLongs(front.low, back.low));
        StoreLanes(raster + 2 * kLaneBytes, kLaneStride, ZipLowLongs(front.high, back.high));
        StoreLanes(raster + 3 * kLaneBytes, kLaneStride, ZipHighLongs(front.high, back.high));
    }
};

inline Levels Unchanged(Levels levels) { return levels; }
// Adds half a byte step; Write drops the rest. Saturation keeps 0xFFC0 at byte 255, where a
// wrapping sum would give 0.
inline Levels RoundToByte(Levels levels) { return AddSaturated(levels, Repeat(128)); }
inline Levels TruncateTo10_6(Levels levels) { return levels & k10_6Bits; }

// Scaling by 65535 / 16384 and rounding comes to four times the sample, less one in the upper half of the range.
inline Levels LevelsFrom2_14(Levels samples) {
    // Words are taken as signed, so samples from 0x8000 up clip to 0. A true comparison is -1:
    // 8193 gives 32772 - 1, and 16384 wraps to 0 and ends at 65535.
    const Words clipped = Clamp(Words(samples), 0, k2_14One);
    return (Levels(clipped) << 2) + Levels(clipped > k2_14One / 2);
}

// LevelTo2_14 in Q16, as a high and a low word: the low word of the offset can only borrow.
inline Levels LevelsTo2_14(Levels levels) {
    constexpr uint16_t kGain = k2_14GainQ12 << 4;
    constexpr uint32_t kOffset = k2_14OffsetQ12 << 4;
    const Levels even = levels & 0xFFFE;
    // The comparison is -1 where the low word of the product is below that of the offset, which is
    // the borrow.
    return MultiplyHigh(even, Repeat(kGain)) - Repeat(kOffset >> 16) + Levels(even * kGain < Repeat(kOffset & 0xFFFF));
}

// How many of the pixels the kernels take.
inline int InWholeVectors(PixelOrder order, int pixels) {
    // For orders of three samples the result is 0, which leaves the whole row to the plain
    // function. Of 20 pixels, 16 are taken at either vector width.
    return order == PixelOrder::Argb || order == PixelOrder::Bgra ? pixels - pixels % kVectorWords : 0;
}

template <typename Pixels, Levels (*kLevelsOf)(Levels)>
int UnpackPixels(PixelOrder order, const uint8_t* raster, int pixels, RgbRun& levels) {
    const int end = InWholeVectors(order, pixels);
    // Argb puts red, green and blue at positions 1 to 3, Bgra at 2, 1 and 0. Alpha is read but not
    // kept.
    const bool alphaFirst = order == PixelOrder::Argb;
    for (int x = 0; x < end; x += kVectorWords) {
        const Planes planes = Pixels::Read(raster + x * Pixels::kBytes);
        Store(&levels.red[x], kLevelsOf(alphaFirst ? planes.second : planes.third));
        Store(&levels.green[x], kLevelsOf(alphaFirst ? planes.third : planes.second));
        Store(&levels.blue[x], kLevelsOf(alphaFirst ? planes.fourth : planes.first));
    }
    return end;
}

// `alpha` must already be in the form that Pixels::Write expects, as it does not pass through
// `kSamplesOf`.
template <typename Pixels, Levels (*kSamplesOf)(Levels)>
int PackPixels(PixelOrder order, const RgbRun& levels, Levels alpha, int pixels, uint8_t* raster) {
    const int end = InWholeVectors(order, pixels);
    for (int x = 0; x < end; x += kVectorWords) {
        const Levels red = kSamplesOf(Load(&levels.red[x]));
        const Levels green = kSamplesOf(Load(&levels.green[x]));
        const Levels blue = kSamplesOf(Load(&levels.blue[x]));
        // Anything but Argb is Bgra here, since the loop does not run for other orders.
        Pixels::Write(order == PixelOrder::Argb ? Planes{alpha, red, green, blue} : Planes{blue, green, red, alpha},
                      raster + x * Pixels::kBytes);
    }
    return end;
}

inline int UnpackVectors(RgbPixelFormat format, const uint8_t* raster, int pixels, RgbRun& levels) {
    switch (format.layout) {
        case RgbLayout::Rgb8: return UnpackPixels<BytePixels, Unchanged>(format.order, raster, pixels, levels);
        case RgbLayout::Rgb2_14: return UnpackPixels<WordPixels, LevelsFrom2_14>(format.order, raster, pixels, levels);
        // Samples of the remaining layouts are taken as levels without change.
        default: return UnpackPixels<WordPixels, Unchanged>(format.order, raster, pixels, levels);
    }
}

inline int PackVectors(RgbPixelFormat format, const RgbRun& levels, uint16_t alpha, int pixels, uint8_t* raster) {
    const auto pack = [&](auto kernel, int alphaWord) {
        return kernel(format.order, levels, Repeat(alphaWord), pixels, raster);
    };
    switch (format.layout) {
        // BytePixels keeps a sample in the upper half of its word, so an alpha of 255 goes in as
        // 0xFF00.
        case RgbLayout::Rgb8: return pack(PackPixels<BytePixels, RoundToByte>, alpha << 8);
        case RgbLayout::Rgb10_6: return pack(PackPixels<WordPixels, TruncateTo10_6>, alpha);
        case RgbLayout::Rgb2_14: return pack(PackPixels<WordPixels, LevelsTo2_14>, alpha);
        default: return pack(PackPixels<WordPixels, Unchanged>, alpha);
    }
}

}  // namespace
}  // namespace conversion
