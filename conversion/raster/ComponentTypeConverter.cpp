/*
 * Converts packed samples between bytes and wider types, and 8-bit 4:2:2 YCbCr to RGB. `Convert`
 * picks a direction from the settings, which `Setup` must have stored before and which no
 * conversion changes; the next level picks the routine for the other type. Most routines are a
 * small formula for one sample, run by `WordsToBytes` or `BytesToWords`, while V210 goes line by
 * line and 10Bit_2_8 by block copies. Colour space, component order and sizes are checked, where a
 * route depends on them, before the first byte is written. For RGB the alpha is overwritten as a
 * last step.
 */
#include "conversion/raster/ComponentTypeConverter.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "conversion/formatter/PictureStructure.h"
#include "conversion/raster/RasterInfo.h"

namespace conversion {
namespace {

using enum DF_ColorComponentOrder_t;
using enum DF_ComponentType_t;
using Source = ComponentTypeConverter::Source;
using Destination = ComponentTypeConverter::Destination;

constexpr uint16_t kOpaque16 = 65535;
// This is 1.0 with 14 fraction bits.
constexpr uint16_t kOpaque2_14 = 16384;
constexpr size_t kRgbSamples = 4;
// Three 10-bit fields fill 30 bits of a 32-bit word.
constexpr size_t kV210WordSamples = 3;

// Copying the bytes, here and in `StoreSample`, allows any alignment; reading through a cast
// pointer would not.
template <class Sample>
Sample LoadSample(const uint8_t* samples, size_t index) {
    Sample sample;
    std::memcpy(&sample, samples + index * sizeof(Sample), sizeof(Sample));
    return sample;
}

template <class Sample>
void StoreSample(uint8_t* samples, size_t index, Sample sample) {
    std::memcpy(samples + index * sizeof(Sample), &sample, sizeof(Sample));
}

// `narrow(word, index)` gives each byte.
template <class Word, class Narrow>
CMResult WordsToBytes(Source src, Destination dst, Narrow narrow) {
    // The destination sets the count, so a longer source is accepted and its rest ignored.
    if (src.size() < sizeof(Word) * dst.size()) return kCmBufferTooSmall;
    for (size_t i = 0; i < dst.size(); ++i) dst[i] = narrow(LoadSample<Word>(src.data(), i), i);
    return kCmOk;
}

// `widen(byte, index)` gives each word.
template <class Widen>
CMResult BytesToWords(Source src, Destination dst, Widen widen) {
    if (dst.size() < sizeof(uint16_t) * src.size()) return kCmBufferTooSmall;
    // The explicit `uint16_t` matters: `widen` may return an int, and a deduced type would store
    // four bytes per sample. Negative results wrap to their two's complement word, as signed 2.14
    // needs.
    for (size_t i = 0; i < src.size(); ++i) StoreSample<uint16_t>(dst.data(), i, widen(src[i], i));
    return kCmOk;
}

// The clamp catches both ends: 65535 + 128 shifts down to 256 and becomes 255, and negative levels
// become 0.
uint8_t RoundedHighByte(int level) { return std::clamp((level + 128) >> 8, 0, 255); }

// The fields of the last word that the line does not reach are zero.
void PackLineV210(const uint8_t* src, uint8_t* dst, size_t samples) {
    for (size_t first = 0; first < samples; first += kV210WordSamples) {
        uint32_t word = 0;
        // The shifts are 2, 12 and 22, which puts each byte in the upper eight bits of its field:
        // 235 is stored as 940. The second condition ends a line that does not fill its last word,
        // such as 2560 samples, which leave one for word 853.
        for (size_t i = 0; i < kV210WordSamples && first + i < samples; ++i)
            word |= uint32_t{src[first + i]} << (10 * i + 2);
        StoreSample(dst, first / kV210WordSamples, word);
    }
}

void UnpackLineV210(const uint8_t* src, uint8_t* dst, size_t samples) {
    for (size_t first = 0; first < samples; first += kV210WordSamples) {
        const auto word = LoadSample<uint32_t>(src, first / kV210WordSamples);
        // The two low bits are dropped without rounding, so 943 gives 235 just as 940 does. The
        // cast removes the neighbouring fields.
        for (size_t i = 0; i < kV210WordSamples && first + i < samples; ++i)
            dst[first + i] = static_cast<uint8_t>(word >> (10 * i + 2));
    }
}

// Studio range in and out, with Q14 coefficients; the constants centre the chroma and round.
std::array<int, 3> Rec601ToRgb(int y, int cb, int cr) {
    // Luma has a gain of exactly 1, as 16384 is 1 in Q14. With Cb and Cr at 128 each sum of chroma
    // terms comes to 8192, the rounding half, so grey gives R = G = B = Y. A changed coefficient
    // therefore needs its constant recomputed: 128 * 22458 - 8192 = 2866432.
    const auto channel = [&](int chromaTerms) { return std::clamp((y * 16384 + chromaTerms) >> 14, 0, 255); };
    return {channel(cr * 22458 - 2866432), channel(-cb * 5512 - cr * 11439 + 2177920), channel(cb * 28384 - 3624960)};
}

template <class Sample, int kScale, Sample kOpaque>
CMResult YCbCrToRgb(Source src, Destination dst, bool alphaFirst) {
    // Only whole groups of four bytes count: 10 bytes give 4 pixels, and the last two are ignored.
    const size_t pixels = src.size() / 4 * 2;
    if (dst.size() < pixels * kRgbSamples * sizeof(Sample)) return kCmBufferTooSmall;
    for (size_t x = 0; x < pixels; ++x) {
        // Both pixels of a pair share one Cb and Cr. Pixel 3 takes its chroma from bytes 4 and 6
        // and its luma from byte 7.
        const uint8_t* pair = &src[x / 2 * 4];
        const auto [r, g, b] = Rec601ToRgb(src[2 * x + 1], pair[0], pair[2]);
        const std::array<int, kRgbSamples> argb = {kOpaque, r * kScale, g * kScale, b * kScale};
        // Reading the array backwards turns A R G B into B G R A.
        for (size_t i = 0; i < kRgbSamples; ++i)
            StoreSample<Sample>(dst.data(), x * kRgbSamples + i, argb[alphaFirst ? i : kRgbSamples - 1 - i]);
    }
    return kCmOk;
}

constexpr auto ConvertYCbCrToRgb8 = YCbCrToRgb<uint8_t, 1, 255>;
// 255 * 257 = 65535, so full scale is reached exactly.
constexpr auto ConvertYCbCrToRgb16 = YCbCrToRgb<uint16_t, 257, kOpaque16>;
// The factor matches the shift by 6 in `Convert8To2_14`: 255 becomes 16320, a little below the
// opaque 16384.
constexpr auto ConvertYCbCrToRgb2_14 = YCbCrToRgb<uint16_t, 64, kOpaque2_14>;

}  // namespace

CMResult ComponentTypeConverter::Convert(Source src, Destination dst, bool yCbCrToRgb) const {
    if (!src.data() || !dst.data() || src.empty() || dst.empty()) return kCmBadArguments;
    if (settings_.from == Byte) return yCbCrToRgb ? ConvertYCbCrToRgb(src, dst) : ConvertFromBytes(src, dst);
    // Refuses pairs without `Byte` on either side, and RGB output from wider sources.
    return settings_.to == Byte && !yCbCrToRgb ? ConvertToBytes(src, dst) : kCmNotImplemented;
}

CMResult ComponentTypeConverter::ConvertToBytes(Source src, Destination dst) const {
    switch (settings_.from) {
        case Word10_6:
        // Truncates: 0x80FF gives 0x80, where the 2.14 route rounds.
        case Word16: return WordsToBytes<uint16_t>(src, dst, [](int word, size_t) { return word >> 8; });
        case Fixed2_14: return Convert2_14To8(src, dst);
        case Split2_8: return Convert10Bit_2_8To8(src, dst);
        case V210: return ConvertV210To8(src, dst);
        default: return kCmNotImplemented;
    }
}

CMResult ComponentTypeConverter::Convert2_14To8(Source src, Destination dst) const {
    if (settings_.colorSpace == DF_ColorSpace_t::Rgb || settings_.colorSpace == DF_ColorSpace_t::Luma)
        return WordsToBytes<int16_t>(src, dst, [](int s, size_t) { return RoundedHighByte((s * 65535 + 8192) >> 14); });
    if (CMResult error = Check422()) return error;
    // Luma 0 to 1 spans the codes 16 to 235, and chroma -0.5 to 0.5 the codes 16 to 240.
    return WordsToBytes<int16_t>(src, dst, [&](int s, size_t i) {
        // The constants hold the offset and a rounding half: 262176 is 16 * 256 * 64 + 32, and
        // 65537 is 128 * 256 * 2 + 1. Luma 16384 gives 60160 and so 235; chroma 8192 gives 61440
        // and so 240.
        return RoundedHighByte(IsLuma(i) ? (s * 219 + 262176) >> 6 : (s * 7 + 65537) >> 1);
    });
}

CMResult ComponentTypeConverter::Convert10Bit_2_8To8(Source src, Destination dst) const {
    if (!StoresBothFields(settings_.fieldOrder) && !StoresOneField(settings_.fieldOrder))
        return kCmUnsupportedFieldOrder;
    // Fields stored apart form two regions, each opening with its own low-bit bytes. Those are
    // skipped, and the bytes behind them are copied as they are, without rounding.
    const size_t regions = StoresFieldsApart(settings_.fieldOrder) ? 2 : 1;
    const size_t lowBitBytes = src.size() / (kBytesPerLowBitByte + 1) / regions;
    const size_t regionBytes = dst.size() / regions;
    if (src.size() < dst.size() + dst.size() / kBytesPerLowBitByte) return kCmBufferTooSmall;
    for (size_t region = 0; region < regions; ++region)
        std::memcpy(&dst[region * regionBytes], &src[region * (lowBitBytes + regionBytes) + lowBitBytes], regionBytes);
    return kCmOk;
}

CMResult ComponentTypeConverter::ConvertV210To8(Source src, Destination dst) const {
    // The 8-bit size goes first, so the arguments swap places in `Convert8ToV210`. The check also
    // refuses a width of 0, by which the loop below would divide.
    if (CMResult error = CheckV210(dst.size(), src.size())) return error;
    const size_t samples = 2 * size_t{settings_.width};
    for (size_t line = 0; line < dst.size() / samples; ++line)
        UnpackLineV210(&src[line * V210LineBytes()], &dst[line * samples], samples);
    return kCmOk;
}

CMResult ComponentTypeConverter::ConvertFromBytes(Source src, Destination dst) const {
    switch (settings_.to) {
        // Reports success without copying, so the destination keeps its contents.
        case Byte: return kCmOk;
        case Word10_6: return Convert8To10_6(src, dst);
        case Word16: return Convert8To16(src, dst);
        case Fixed2_14: return Convert8To2_14(src, dst);
        case V210: return Convert8ToV210(src, dst);
        default: return kCmNotImplemented;
    }
}

CMResult ComponentTypeConverter::Convert8To10_6(Source src, Destination dst) const {
    if (CMResult error = BytesToWords(src, dst, [](int byte, size_t) { return byte << 8; })) return error;
    // Has to follow the conversion, which writes the alpha words too: an alpha of 255 would
    // otherwise stay at 65280.
    SetAlpha(dst, kOpaque16);
    return kCmOk;
}

CMResult ComponentTypeConverter::Convert8To16(Source src, Destination dst) const {
    // The sizes must match exactly, so a larger destination is refused as well. After this
    // `BytesToWords` cannot fail, and its result is not looked at.
    if (dst.size() != sizeof(uint16_t) * src.size()) return kCmBufferTooSmall;
    BytesToWords(src, dst, [](int byte, size_t) { return byte * 257; });
    SetAlpha(dst, kOpaque16);
    return kCmOk;
}

CMResult ComponentTypeConverter::Convert8To2_14(Source src, Destination dst) const {
    if (settings_.colorSpace == DF_ColorSpace_t::Rgb) {
        if (CMResult error = BytesToWords(src, dst, [](int byte, size_t) { return byte << 6; })) return error;
        SetAlpha(dst, kOpaque2_14);
        return kCmOk;
    }
    if (CMResult error = Check422()) return error;
    // The inverse of the scales above, rounded.
    return BytesToWords(src, dst, [&](int byte, size_t i) {
        // Luma 235 gives 16384 and chroma 240 gives 8192. Codes below the zero point turn
        // negative: luma 0 gives -1197.
        return IsLuma(i) ? ((byte - 16) * 306432 + 2169) >> 12 : ((byte - 128) * 9586944 + 61440) >> 17;
    });
}

CMResult ComponentTypeConverter::Convert8ToV210(Source src, Destination dst) const {
    if (CMResult error = CheckV210(src.size(), dst.size())) return error;
    const size_t samples = 2 * size_t{settings_.width};
    for (size_t line = 0; line < src.size() / samples; ++line)
        PackLineV210(&src[line * samples], &dst[line * V210LineBytes()], samples);
    return kCmOk;
}

CMResult ComponentTypeConverter::ConvertYCbCrToRgb(Source src, Destination dst) const {
    const auto convert = settings_.to == Byte        ? ConvertYCbCrToRgb8
                         : settings_.to == Word16    ? ConvertYCbCrToRgb16
                         : settings_.to == Fixed2_14 ? ConvertYCbCrToRgb2_14
                                                     : nullptr;
    if (!convert) return kCmNotImplemented;
    // The order describes the RGB destination here; the source is read as Cb Y Cr Y in any case.
    if (settings_.componentOrder != Argb && settings_.componentOrder != Bgra) return kCmUnsupportedComponentOrder;
    return convert(src, dst, settings_.componentOrder == Argb);
}

CMResult ComponentTypeConverter::Check422() const {
    // `IsLuma` goes by odd and even positions, which is meaningful only in these two orders, so
    // this check has to come first.
    if (!IsYCbCr(settings_.colorSpace)) return kCmUnsupportedColorSpace;
    return settings_.componentOrder == YCbYCr || settings_.componentOrder == CbYCrY ? kCmOk
                                                                                    : kCmUnsupportedComponentOrder;
}

CMResult ComponentTypeConverter::CheckV210(size_t bytesOf8Bit, size_t bytesOfV210) const {
    if (settings_.componentOrder != CbYCrY) return kCmUnsupportedComponentOrder;
    // Must precede the division by the width below.
    if (settings_.width == 0 || settings_.width % 2 != 0) return kCmBadArguments;
    // Counts whole lines of 8-bit samples: at width 720, 4320 bytes are 3 lines, and the V210 side
    // must hold as many.
    return bytesOfV210 < bytesOf8Bit / 2 / settings_.width * V210LineBytes() ? kCmBufferTooSmall : kCmOk;
}

size_t ComponentTypeConverter::V210LineBytes() const {
    return GetBytesPerLine(settings_.width, {DF_ColorSpace_t::YCbCr601, V210, CbYCrY});
}

bool ComponentTypeConverter::IsLuma(size_t sample) const {
    return (sample % 2 == 0) == (settings_.componentOrder == YCbYCr);
}

void ComponentTypeConverter::SetAlpha(Destination words, uint16_t opaque) const {
    if (settings_.colorSpace != DF_ColorSpace_t::Rgb) return;
    // Alpha is the last word of a pixel for `Bgra` and the first for other orders.
    const size_t alpha = settings_.componentOrder == Bgra ? kRgbSamples - 1 : 0;
    for (size_t x = 0; x < words.size() / (kRgbSamples * sizeof(uint16_t)); ++x)
        StoreSample(words.data(), x * kRgbSamples + alpha, opaque);
}

}  // namespace conversion
