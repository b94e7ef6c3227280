/*
 * Copies, blackens and zeroes runs of lines. Black comes from a table of patterns keyed by
 * component order and type: CheckBlackLevel tells whether a format has an entry, and
 * FillBlackLines writes one line from it and copies that line to the rest. FindPattern may return
 * null, so its result is used only after CheckBlackLevel has passed.
 */
#include "conversion/raster/LineOperations.h"

#include <array>
#include <cstring>

namespace conversion {
namespace {

using enum DF_ColorComponentOrder_t;
using enum DF_ComponentType_t;

// The samples that repeat along a black line; each takes as many bytes as the component type says.
struct BlackPattern {
    DF_ColorComponentOrder_t order;
    DF_ComponentType_t type;
    std::array<uint32_t, 4> samples;
};

// Packs from the lowest bit up: V210Word(512, 64, 512) is 0x20010200. A sample of 1024 or more
// would run into its neighbour.
constexpr uint32_t V210Word(uint32_t first, uint32_t second, uint32_t third) {
    return first | second << 10 | third << 20;
}

constexpr uint32_t kChromaLumaChroma = V210Word(512, 64, 512);
constexpr uint32_t kLumaChromaLuma = V210Word(64, 512, 64);

// Samples stand in memory order. 16 << 8 is 4096, which is also the 10-bit level 64 shifted up by
// 6.
constexpr BlackPattern BlackLevelPatterns[] = {
    {YCbYCr, Byte, {16, 128, 16, 128}},
    {YCbYCr, Word, {16, 128, 16, 128}},
    {YCbYCr, Word10_6, {16 << 8, 128 << 8, 16 << 8, 128 << 8}},
    {YCbYCr, Fixed2_14, {0, 0, 0, 0}},
    {CbYCrY, Byte, {128, 16, 128, 16}},
    {CbYCrY, Word, {128, 16, 128, 16}},
    {CbYCrY, Word10_6, {128 << 8, 16 << 8, 128 << 8, 16 << 8}},
    {CbYCrY, Fixed2_14, {0, 0, 0, 0}},
    {CbYCrY, V210, {kChromaLumaChroma, kLumaChromaLuma, kChromaLumaChroma, kLumaChromaLuma}},
    {Argb, Byte, {255, 16, 16, 16}},
    {Argb, Word, {0, 16, 16, 16}},
    {Argb, Word10_6, {65535, 16 << 8, 16 << 8, 16 << 8}},
    {Argb, Word16, {65535, 16 << 8, 16 << 8, 16 << 8}},
    {Argb, Fixed2_14, {16384, 16 << 6, 16 << 6, 16 << 6}},
    {Bgra, Byte, {16, 16, 16, 255}},
    {Bgra, Word, {16, 16, 16, 0}},
    {Bgra, Word10_6, {16 << 8, 16 << 8, 16 << 8, 65535}},
    {Bgra, Word16, {16 << 8, 16 << 8, 16 << 8, 65535}},
    {Bgra, Fixed2_14, {16 << 6, 16 << 6, 16 << 6, 16384}},
};

const BlackPattern* FindPattern(const PixelFormat& format) {
    // The main plane of such a format is painted like plain bytes; its low bits are left to
    // ZeroLines.
    const DF_ComponentType_t type = format.HasLowBitPlane() ? Byte : format.componentType;
    for (const BlackPattern& pattern : BlackLevelPatterns)
        if (pattern.order == format.componentOrder && pattern.type == type) return &pattern;
    return nullptr;
}

// Returns the bytes written.
size_t RepeatPattern(const BlackPattern& pattern, int width, uint8_t* line) {
    const size_t sampleBytes = pattern.type == Byte ? 1 : pattern.type == V210 ? 4 : 2;
    // Four V210 words hold twelve samples, six of them luma, hence 6 pixels.
    const int patternPixels = pattern.type == V210 ? 6 : pattern.order == Argb || pattern.order == Bgra ? 1 : 2;
    uint8_t* next = line;
    // A remainder stays unpainted: 1280 pixels of V210 make 213 repeats, which is 1278 pixels or
    // 3408 bytes. Bytes go out lowest first.
    for (int repeat = 0; repeat < width / patternPixels; ++repeat)
        for (uint32_t sample : pattern.samples)
            for (size_t byte = 0; byte < sampleBytes; ++byte) *next++ = static_cast<uint8_t>(sample >> 8 * byte);
    return next - line;
}

}  // namespace

CMResult CopyActiveLines(const LineRun& src, const LineRun& dst, CopyMode mode) {
    if (dst.LineBytes() > src.LineBytes()) return kCmBadArguments;
    const int swap = mode == CopyMode::SwapPairs ? 1 : 0;
    for (int i = 0; i < dst.Count(); ++i) std::memcpy(dst.Line(i), src.Line(i ^ swap), dst.LineBytes());
    return kCmOk;
}

CMResult CheckBlackLevel(const PixelFormat& format) {
    const DF_ColorComponentOrder_t order = format.componentOrder;
    const bool rgb = format.colorSpace == DF_ColorSpace_t::Rgb;
    if (!rgb && !IsYCbCr(format.colorSpace)) return kCmUnsupportedColorSpace;
    if (rgb ? order != Argb && order != Bgra : order != YCbYCr && order != CbYCrY) return kCmUnsupportedComponentOrder;
    // The four orders accepted above all have patterns, so a miss is down to the type, as with
    // V210 in YCbYCr order.
    return FindPattern(format) ? kCmOk : kCmUnsupportedComponentType;
}

CMResult FillBlackLines(const LineRun& lines, int width, const PixelFormat& format) {
    // Comes before Line(0) is touched, since PlaceLines calls `paint` even when no lines lie above
    // or below the picture.
    if (lines.Count() == 0) return kCmOk;
    if (CMResult error = CheckBlackLevel(format)) return error;
    const size_t bytes = RepeatPattern(*FindPattern(format), width, lines.Line(0));
    for (int i = 1; i < lines.Count(); ++i) std::memcpy(lines.Line(i), lines.Line(0), bytes);
    return kCmOk;
}

// Returns a result so that it can serve as the `paint` of PlaceLines.
CMResult ZeroLines(const LineRun& lines) {
    for (int i = 0; i < lines.Count(); ++i) std::memset(lines.Line(i), 0, lines.LineBytes());
    return kCmOk;
}

}  // namespace conversion
