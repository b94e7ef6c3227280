// Single rows of pixels through any path of any RGB class, by way of the factory, and the colour that they should have.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "conversion/formatter/FormatterFactory.h"

namespace conversion::rgb_test {

inline constexpr auto k8 = DF_ComponentType_t::Byte;
inline constexpr auto k16 = DF_ComponentType_t::Word16;
inline constexpr auto k10_6 = DF_ComponentType_t::Word10_6;
inline constexpr auto k2_14 = DF_ComponentType_t::Fixed2_14;
inline constexpr std::array kRgbTypes{k8, k16, k10_6, k2_14};

enum Form { kPlain, kVector };
enum Matrix { k709, k601 };

// R, G, B as the raster holds them, or Y, Cb, Cr as the codec does.
using Triple = std::array<int, 3>;
using Row = std::vector<Triple>;

// The standards' own equations, on 8-bit codes, with studio-range RGB.
using Exact = std::array<double, 3>;
Exact ExactYCbCr(Matrix matrix, const Exact& rgb);
Exact ExactRgb(Matrix matrix, const Exact& yCbCr);

// Every value lies in 0..`highest`.
Row RandomRow(int width, int highest, unsigned seed);

// Pixels in the bytes of a raster.
class RgbRaster {
public:
    RgbRaster(DF_ComponentType_t type, DF_ColorComponentOrder_t order, int pixels);
    RgbRaster(DF_ComponentType_t type, DF_ColorComponentOrder_t order, const Row& pixels);

    uint8_t* Data() { return bytes_.data(); }
    Row Pixels() const;
    int Alpha(int x) const { return Sample(x, 'A'); }

private:
    size_t Offset(int x, char channel) const;
    int Sample(int x, char channel) const;

    DF_ComponentType_t type_;
    std::string_view channels_;
    int sampleBytes_;
    std::vector<uint8_t> bytes_;
};

// The bits of a path's samples are 8, except where the name says otherwise; blocks have 14.
enum class OutputPath { Lines422, Lines420, Progressive420, TenBit422, TenBit420, Interleaved, Blocks };

struct Output {
    DF_ComponentType_t type;
    Form form;
    OutputPath path;
    Matrix matrix = k601;
    DF_ColorComponentOrder_t order = DF_ColorComponentOrder_t::Bgra;
    int matrixIndex = matrix == k601 ? 8 : 1;

    // Samples to an 8-bit code.
    int Unit() const;

    // Pairs take the chroma of their even pixels. For blocks the width is a multiple of 16. With `below`, a 4:2:0
    // path converts a line that lies between the chroma rows of `row` and `below`.
    RgbRaster Raster(const Row& row, const Row& below = {}) const;
    Row Convert(const Row& row, const Row& below = {}) const { return Raster(row, below).Pixels(); }
};
std::ostream& operator<<(std::ostream& out, const Output& output);

enum class InputPath { Bytes422, Bytes420, Words, Blocks };

struct Input {
    DF_ComponentType_t type;
    Form form;
    InputPath path;
    int depth = 8;
    Matrix matrix = k601;
    bool tentFilter = false;
    DF_ColorComponentOrder_t order = DF_ColorComponentOrder_t::Bgra;

    // Both pixels of a pair report its chroma, and no sample is level-shifted. 4:2:0 chroma is shared with `below`.
    Row Convert(const Row& row, const Row& below = {}) const;
};
std::ostream& operator<<(std::ostream& out, const Input& input);

FormatterFactory FactoryOf(Form form, bool rgbCodec = false);

// A progressive frame with limits that span the codes.
FormatterInfo_t RgbInfo(int width, int lines, int depth, DF_ColorComponentOrder_t order);

}  // namespace conversion::rgb_test
