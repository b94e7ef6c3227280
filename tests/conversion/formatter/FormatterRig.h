// Pictures and host rasters for the formatter tests, laid out and packed without any help from the code under test.
// Sample values are 8-bit codes, with fractions where a layout has more bits.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conversion/formatter/FormatterFactory.h"

namespace conversion::rig {

using Structure = DF_BufferFieldOrder_t;
using Chroma = DF_ChromaSubSampling_t;
using Order = DF_ColorComponentOrder_t;
using Type = DF_ComponentType_t;

inline constexpr Structure kBothFieldStructures[] = {Structure::InterleavedField1Top, Structure::InterleavedField2Top,
                                                     Structure::Field1ThenField2,     Structure::Field2ThenField1,
                                                     Structure::Progressive,          Structure::EvenThenOddLines,
                                                     Structure::OddThenEvenLines};

// One form of the classes of one pixel layout.
struct Family {
    Type type;
    bool rgb = false;
    bool plain = false;

    // 8-bit 4:2:0 as the codec has it, in an interlaced frame.
    FormatterInfo_t Info(int width, int lines) const;

    // Ready to convert.
    std::unique_ptr<CDCTInputFormatter> Input(const FormatterInfo_t& info, bool rgbCodec = false) const;
    std::unique_ptr<CDCTOutputFormatter> Output(const FormatterInfo_t& info, bool tenBits = false,
                                                bool rgbCodec = false) const;
};
std::ostream& operator<<(std::ostream& out, const Family& family);

std::vector<Family> YuvFamilies();
std::vector<Family> AllFamilies();

struct Plane {
    int width = 0;
    int rows = 0;
    std::vector<double> samples;

    Plane(int columns, int lines, const std::function<double(int x, int row)>& sample);
    double At(int x, int row) const { return samples.at(row * width + x); }
};

struct Picture {
    Plane y, cb, cr;
};

// Neighbouring samples lie well apart, so a sample in the wrong place shows. Grey for an RGB family.
Picture Pattern(const Family& family, int width, int lines, int chromaRows);
Picture Flat(int width, int lines, int chromaRows, double y, double cb, double cr);

testing::AssertionResult Near(const Picture& actual, const Picture& expected, double tolerance);

// A raster that ends with its last pixel and starts at an odd address. An RGB raster holds the luma as grey.
class Raster {
public:
    // Takes the size, structure, order and field offset from `info`. `padding` bytes follow each line.
    Raster(const Family& family, const FormatterInfo_t& info, int padding = 0, uint8_t fill = 0xA5);

    uint32_t Pitch() const { return pitch_; }
    uint8_t* Start() { return bytes_.data() + 1; }
    uint8_t* Line(int line) { return Start() + LineOffset(line); }
    uint8_t* LowBits(int line) { return Start() + LowBitsOffset(line); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

    // 4:2:2. The input and the output classes of 2.14 RGB disagree on the scale; Put and Get each follow their own.
    void Put(const Picture& picture);
    Picture Get() const;

    // This raster and `twin`, which was filled differently, have had the same picture written to them: all of its
    // bytes, and no others. The padding of a V210 line may have been cleared.
    testing::AssertionResult HoldsOnlyThePictureOf(const Raster& twin) const;

private:
    size_t AreaOffset(int line) const;
    size_t LineOffset(int line) const;
    size_t LowBitsOffset(int line) const;
    int LineBytes() const;
    bool StoresFieldsApart() const;
    // Sample `index` of a line in memory order.
    void PutSample(int line, int index, double code, bool luma);
    double GetSample(int line, int index, bool luma) const;
    int LumaIndex(int x) const;

    Family family_;
    FormatterInfo_t info_;
    uint8_t fill_;
    uint32_t pitch_;
    std::vector<uint8_t> bytes_;
};

// A copy of some bytes against a page that may not be touched, so that a read past that side of them faults at once.
class GuardedCopy {
public:
    enum class Side { Before, After };

    GuardedCopy(const std::vector<uint8_t>& bytes, Side guarded);
    ~GuardedCopy();
    GuardedCopy(const GuardedCopy&) = delete;
    GuardedCopy& operator=(const GuardedCopy&) = delete;

    const uint8_t* Data() const { return data_; }

private:
    size_t size_;
    uint8_t* mapping_;
    uint8_t* data_;
};

// The kinds of planes that an output formatter takes.
enum class Planes { Bytes, Words, InterleavedChroma };
std::ostream& operator<<(std::ostream& out, Planes planes);

// Planes of exactly the picture's size.
class PlaneSet {
public:
    PlaneSet(const Picture& picture, Planes kind);

    // Hands over the planes from the rows given on.
    FormatResult Write(CDCTOutputFormatter& formatter, int lumaRow, int chromaRow, uint8_t* destination, int lineCount,
                       const LineFormatRecord& record) const;

    // Hands over copies of the planes from their first rows on, each against a page that may not be touched.
    FormatResult WriteGuarded(CDCTOutputFormatter& formatter, GuardedCopy::Side guarded, uint8_t* destination,
                              int lineCount, const LineFormatRecord& record) const;

    // The planes from the first rows of field 0 or 1 on, as FormatBothFields takes them. Not for interleaved chroma.
    FieldLines Field(int field, uint8_t* destination, const LineFormatRecord& record) const;

    bool operator==(const PlaneSet&) const = default;

private:
    FormatResult Hand(CDCTOutputFormatter& formatter, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                      uint8_t* destination, int lineCount, const LineFormatRecord& record) const;

    Planes kind_;
    int width_;
    std::vector<uint8_t> y_, cb_, cr_;
};

// A whole picture, field by field or at once, as the class and the chroma format want it.
void WritePicture(const Family& family, FormatterInfo_t info, const Picture& picture, Planes kind, Raster& raster,
                  bool progressiveChroma = false);

// What an input formatter makes of a raster, without level shift; 10-bit codes are scaled to 8 bits.
Picture ReadPicture(const Family& family, FormatterInfo_t info, Raster& raster);

}  // namespace conversion::rig
