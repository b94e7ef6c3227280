// Host formats and buffers for the transmogrifier tests, with their own idea of where a raster's lines lie.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

#include "common/FormatRecords.h"
#include "conversion/raster/Transmogrifier.h"
#include "host/Host.h"
#include "interfaces/Attributes.h"

namespace conversion::raster_test {

using Order = DF_BufferFieldOrder_t;
using Standard = DF_SignalStandard_t;
using Type = DF_ComponentType_t;
using Resolution = DF_Resolution_t;
using Geometry = DF_RasterGeometryType_t;
using enum Order;
using DF_ColorComponentOrder_t::Argb, DF_ColorComponentOrder_t::Bgr, DF_ColorComponentOrder_t::Bgra;
using DF_ColorComponentOrder_t::CbYCrY, DF_ColorComponentOrder_t::YCbYCr;
using enum DF_ColorSpace_t;

inline constexpr PixelFormat kYuv8{YCbCr709, Type::Byte, CbYCrY};
inline constexpr PixelFormat kSplit{YCbCr709, Type::Split2_8, CbYCrY};
inline constexpr PixelFormat kV210{YCbCr709, Type::V210, CbYCrY};
inline constexpr PixelFormat kYuv2_14{YCbCr709, Type::Fixed2_14, YCbYCr};
inline constexpr PixelFormat kYuv10_6{YCbCr709, Type::Word10_6, CbYCrY};
inline constexpr PixelFormat kYuvFloat{YCbCr709, Type::Float, YCbYCr};
inline constexpr PixelFormat kRgb8{Rgb, Type::Byte, Bgra};
inline constexpr PixelFormat kRgb16{Rgb, Type::Word16, Argb};
inline constexpr PixelFormat kRgb2_14{Rgb, Type::Fixed2_14, Argb};

inline constexpr int kBlack = 16;

// The grey level of line `line` of a row-numbered picture.
inline int LevelOfLine(int line) { return 20 + line % 199; }

struct HostFormat {
    Standard standard;
    Order order;
    PixelFormat pixels = kYuv8;
    Geometry geometry = Geometry::Active;
    Resolution resolution = Resolution::Full;

    UncompressedFormatParams_t Params() const {
        return {.colorSpace = pixels.colorSpace,
                .componentOrder = pixels.componentOrder,
                .resolution = resolution,
                .signalStandard = standard,
                .componentType = pixels.componentType,
                .fieldOrder = order,
                .rasterGeometry = geometry};
    }

    friend std::ostream& operator<<(std::ostream& out, const HostFormat& f) {
        return out << "standard " << CodeOf(f.standard) << ", order " << CodeOf(f.order) << ", space "
                   << CodeOf(f.pixels.colorSpace) << ", type " << CodeOf(f.pixels.componentType) << ", geometry "
                   << CodeOf(f.geometry) << ", resolution " << CodeOf(f.resolution);
    }
};

// A grey line in some pixel format.
class GreyLine {
public:
    GreyLine(const PixelFormat& pixels, int width) : pixels_(pixels), width_(width) {}

    // Luma and colour samples take the level, alpha takes 255 and chroma the neutral 128. For
    // Split2_8 the default branch fills the 8-bit samples alone, and the low bits lie in a plane
    // of their own that this method doesn't touch.
    void Write(uint8_t* line, int level) const {
        for (int i = 0; i < Samples(); ++i) {
            const int code = IsLevel(i) ? level : IsRgb() ? 255 : 128;
            switch (pixels_.componentType) {
                case Type::Word10_6: Store<uint16_t>(line, i, code << 8); break;
                case Type::Fixed2_14:
                    // Black, 16, becomes 0 and white, 235, becomes 16384, which is 1.0 with 14
                    // fraction bits; chroma is signed around 0. RGB is scaled by 64 without an
                    // offset, so 255 becomes 16320.
                    Store<int16_t>(line, i,
                                   IsRgb()      ? code * 64
                                   : IsLevel(i) ? std::lround((code - 16) * 16384 / 219.0)
                                                : 0);
                    break;
                case Type::V210:
                    // Samples 0, 1 and 2 of a word sit at bits 2, 12 and 22, so the 8-bit code
                    // fills the top of each 10-bit slot and the two low bits stay zero. The first
                    // sample discards the old word, so the samples must be written in ascending
                    // order.
                    Store<uint32_t>(line, i / 3, (i % 3 ? Load<uint32_t>(line, i / 3) : 0) | code << (i % 3 * 10 + 2));
                    break;
                default: line[i] = code;
            }
        }
    }

    // The 8-bit level that the first and the last pixel share, or -1.
    int Read(const uint8_t* line) const {
        // Either end of a line may hold chroma or alpha. With CbYCrY the first level is sample 1,
        // and with Bgra the last one is the sample before the final alpha. Comparing the ends
        // catches a line that was filled over part of its width.
        const int first = IsLevel(0) ? 0 : 1;
        const int last = IsLevel(Samples() - 1) ? Samples() - 1 : Samples() - 2;
        return Level(line, first) == Level(line, last) ? Level(line, first) : -1;
    }

private:
    template <class T>
    static T Load(const uint8_t* line, int index) {
        // Lines may start at any address, where reading a wider type directly through a cast
        // pointer would be undefined, so the bytes are copied.
        T value;
        std::memcpy(&value, line + index * sizeof(T), sizeof(T));
        return value;
    }

    template <class T>
    static void Store(uint8_t* line, int index, T value) {
        std::memcpy(line + index * sizeof(T), &value, sizeof(T));
    }

    bool IsRgb() const { return pixels_.colorSpace == Rgb; }
    int Samples() const { return width_ * (IsRgb() ? 4 : 2); }

    bool IsLevel(int sample) const {
        if (IsRgb()) return sample % 4 != (pixels_.componentOrder == Argb ? 0 : 3);
        return sample % 2 == (pixels_.componentOrder == CbYCrY ? 1 : 0);
    }

    int Level(const uint8_t* line, int i) const {
        switch (pixels_.componentType) {
            case Type::Word10_6:
            case Type::Word16: return Load<uint16_t>(line, i) >> 8;
            case Type::Fixed2_14:
                // Rounding undoes what Write lost: level 20 is stored as 299, which gives 19.997
                // and so 20 again.
                return std::lround(IsRgb() ? Load<int16_t>(line, i) / 64.0
                                           : 16 + Load<int16_t>(line, i) * 219.0 / 16384);
            case Type::Float: return std::lround(16 + Load<float>(line, i) * 219);
            case Type::V210: return Load<uint32_t>(line, i / 3) >> (i % 3 * 10 + 2) & 255;
            default: return line[i];
        }
    }

    PixelFormat pixels_;
    int width_;
};

// An unaligned buffer of exactly its size, with an odd pitch and a field gap. Lines count in the order of storage.
class HostRaster {
public:
    static constexpr uint8_t kUntouched = 0xEE;
    static constexpr uint32_t kGap = 1001;

    // Members are initialised in the order of their declaration, so bytes_ must stay last: its
    // size comes from LineStart, which reads split_, lines_ and pitch_. The byte in front of
    // Data() also shows a write just before the buffer.
    HostRaster(const PixelFormat& pixels, int width, int regions, int linesPerRegion)
        : grey_(pixels, width),
          split_(pixels.componentType == Type::Split2_8),
          regions_(regions),
          lines_(linesPerRegion),
          lineBytes_(GetBytesPerLine(width, pixels)),
          pitch_(lineBytes_ + 13),
          ownedBytes_(pixels.componentType == Type::V210 ? pitch_ : lineBytes_),
          bytes_(1 + LineStart(Lines() - 1) + ownedBytes_, kUntouched) {}

    int Lines() const { return regions_ * lines_; }
    uint8_t* Data() { return &bytes_[1]; }
    uint32_t Size() const { return static_cast<uint32_t>(bytes_.size() - 1); }
    uint32_t Pitch() const { return pitch_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

    // The numbers run on from one region to the next: with two regions of 243 lines, the second
    // begins with number 243.
    void NumberLines() {
        for (int line = 0; line < Lines(); ++line) grey_.Write(Data() + LineStart(line), LevelOfLine(line));
    }

    std::vector<int> Levels() {
        std::vector<int> levels(Lines());
        for (int line = 0; line < Lines(); ++line) levels[line] = grey_.Read(Data() + LineStart(line));
        return levels;
    }

    // Every line's low bits are zero, and no byte between the lines has changed.
    testing::AssertionResult HasOnlyLinesWritten() const {
        // In a copy, the bytes that belong to lines are reset, so whatever still differs from
        // kUntouched lies outside them. Low bits are XORed instead: a zero turns into kUntouched
        // and passes, while a byte that was never written turns into zero and is reported.
        std::vector<uint8_t> rest = bytes_;
        for (int line = 0; line < Lines(); ++line) {
            std::fill_n(&rest[1 + LineStart(line)], ownedBytes_, kUntouched);
            uint8_t* lowBits = &rest[1 + RegionStart(line) + line % lines_ * pitch_ / 4];
            for (uint32_t i = 0; split_ && i < lineBytes_ / 4; ++i) lowBits[i] ^= kUntouched;
        }
        const auto stray = std::find_if(rest.begin(), rest.end(), [](uint8_t byte) { return byte != kUntouched; });
        // The position counts from Data(), so a write to the byte in front of it is reported as
        // -1.
        return stray == rest.end() ? testing::AssertionSuccess()
                                   : testing::AssertionFailure() << "byte " << stray - rest.begin() - 1;
    }

private:
    size_t LowBitBytes() const { return split_ ? size_t{pitch_} * lines_ / 4 : 0; }
    size_t RegionStart(int line) const { return line / lines_ * (LowBitBytes() + size_t{pitch_} * lines_ + kGap); }
    size_t LineStart(int line) const { return RegionStart(line) + LowBitBytes() + size_t{pitch_} * (line % lines_); }

    GreyLine grey_;
    bool split_;
    int regions_, lines_;
    // ownedBytes_ is what a line may overwrite and what the last line adds to the buffer. For V210
    // it is the whole pitch, so the padding after the samples may change and the least accepted
    // size includes it.
    uint32_t lineBytes_, pitch_, ownedBytes_;
    std::vector<uint8_t> bytes_;
};

// A transmogrifier between a stand-in host's objects.
template <class Transmogrifier>
class Rig {
public:
    CMResult SetFormats(const CompInfo_t& coded, const HostFormat& raw, CodecOperation_t operation) {
        const auto cdf = host_.NewDataFormat(true);
        for (auto [attribute, value] : {std::pair{DFA_CodedWidth, coded.codedWidth},
                                        {DFA_CodedHeight, coded.codedHeight},
                                        {DFA_FieldCount, coded.fieldCount},
                                        {DFA_RasterWidth, coded.rasterWidth},
                                        {DFA_RasterHeight, coded.rasterHeight},
                                        {DFA_FirstActiveLine, coded.firstActiveLine},
                                        {DFA_SecondFieldFirstLine, coded.secondFieldFirstLine}})
            Set(*cdf, attribute, value);
        Set(*cdf, DFA_SignalStandard, coded.signalStandard);
        Set(*cdf, DFA_FrameLayout, coded.frameLayout);
        // The length counts the terminating zero, which the temporary string supplies: CF_AVCHD
        // goes in with 9 bytes.
        cdf->SetText(DFA_FamilyName.id, std::string(coded.familyName).c_str(), coded.familyName.size() + 1);

        const auto udf = host_.NewDataFormat(false);
        Set(*udf, DFA_SignalStandard, raw.standard);
        Set(*udf, DFA_FieldOrder, raw.order);
        Set(*udf, DFA_ColorSpace, raw.pixels.colorSpace);
        Set(*udf, DFA_ComponentType, raw.pixels.componentType);
        Set(*udf, DFA_ColorComponentOrder, raw.pixels.componentOrder);
        Set(*udf, DFA_RasterGeometry, raw.geometry);
        Set(*udf, DFA_Resolution, raw.resolution);
        return transmogrifier_.SetDataFormats(*cdf, *udf, operation);
    }

    // A buffer one byte smaller must be refused first.
    void ToCodec(HostRaster& raster) {
        // Refusing Size() - 1 and accepting Size() pins the least buffer size exactly. A failed
        // ASSERT_EQ leaves just this function, so a caller that must stop too wraps the call in
        // ASSERT_NO_FATAL_FAILURE.
        Set(*buffer, BDA_LinePitch, raster.Pitch());
        Set(*buffer, BDA_FieldGap, HostRaster::kGap);
        Set(*buffer, BDA_Data, raster.Data());
        Set(*buffer, BDA_ExtraLinesValid, _tqsBool::True);
        Set(*buffer, BDA_BufferSize, raster.Size() - 1);
        ASSERT_EQ(ToCodec(), kCmBufferTooSmall);
        Set(*buffer, BDA_BufferSize, raster.Size());
        ASSERT_EQ(ToCodec(), kCmOk);
    }

    CMResult ToCodec() { return transmogrifier_.TransformToCodec(*buffer, *internal); }
    CMResult FromCodec() { return transmogrifier_.TransformFromCodec(*internal, *buffer); }

    // Calls `visit(line)` for each line of the picture that the internal buffer describes.
    template <class Visit>
    void ForEachCodecLine(int regions, int lines, bool split, Visit visit) {
        auto* next = static_cast<uint8_t*>(GetOr(*internal, BDA_Data));
        const uint32_t pitch = GetOr(*internal, BDA_LinePitch);
        for (int region = 0; region < regions; ++region) {
            // The low-bit plane, a quarter of the size of the lines, comes first in each region
            // and is stepped over.
            next += (region ? GetOr(*internal, BDA_FieldGap) : 0) + (split ? pitch * lines / 4 : 0);
            for (int line = 0; line < lines; ++line) visit(next + line * pitch);
            // There is no step after the last region: its last line may end before a full pitch,
            // and a pointer beyond the end of the buffer would be undefined.
            next += region + 1 < regions ? lines * pitch : 0;
        }
    }

private:
    host::Host host_;
    Transmogrifier transmogrifier_;

public:
    // Both buffers come from host_, so they must be declared after it; they are then also
    // destroyed before it.
    Ref<BufferDescriptor> buffer = host_.NewBuffer();
    Ref<BufferDescriptor> internal = host_.NewBuffer();
};

}  // namespace conversion::raster_test
