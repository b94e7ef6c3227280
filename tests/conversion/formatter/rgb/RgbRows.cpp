/*
 * Turns rows of colour triples into the buffers that a formatter reads, runs the formatter and
 * reads its result back as a row. FactoryOf and RgbInfo choose and describe the formatter,
 * RgbRaster holds the RGB side, and FieldPlanes and TopRowIndex lay out the YCbCr side.
 * Output::Raster and Input::Convert tie these together; both give the formatter its info before
 * they let it format. The exact equations stand apart, working in doubles without rounding or
 * clamping.
 */
#include "tests/conversion/formatter/rgb/RgbRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace conversion::rgb_test {
namespace {

using Chroma = DF_ChromaSubSampling_t;

struct Shares {
    double red, green, blue;
};
// The weights of each standard add up to 1, which lets ExactRgb solve the luma equation for green.
Shares SharesOf(Matrix matrix) { return matrix == k601 ? Shares{0.299, 0.587, 0.114} : Shares{0.2126, 0.7152, 0.0722}; }

// Luma spans 219 codes, 16 to 235, and chroma 224, 16 to 240. RGB here stays on luma's scale, so a
// colour difference has to be stretched by this factor.
constexpr double kChromaPerLuma = 224.0 / 219.0;

std::string_view ChannelsOf(DF_ColorComponentOrder_t order) {
    switch (order) {
        case DF_ColorComponentOrder_t::Argb: return "ARGB";
        case DF_ColorComponentOrder_t::Rgb: return "RGB";
        case DF_ColorComponentOrder_t::Bgr: return "BGR";
        default: return "BGRA";
    }
}

// In the default block order, where component 0, 1 or 2 of pixel `x` lies in the top row of a run of macroblocks.
size_t TopRowIndex(int component, int x) {
    // A macroblock has 512 samples: four luma blocks of 64, then Cb from 256 and Cr from 384. For
    // x = 26, luma is at 512 + 64 + 2 = 578 and Cb at 512 + 256 + 5 = 773.
    const int inMacroblock = component == 0 ? x % 16 / 8 * 64 + x % 8 : 128 + 128 * component + x % 16 / 2;
    return x / 16 * 512 + inMacroblock;
}

// The planes of a field of four lines. Its second line lies between the two chroma rows of a 4:2:0 field; every other
// path is asked for one line only.
template <typename Sample>
struct FieldPlanes {
    std::vector<Sample> y, cb, cr, interleaved;

    FieldPlanes(const Row& row, const Row& below) {
        for (int line = 0; line < 8; ++line)
            for (const Triple& pixel : row) y.push_back(pixel[0]);
        // Rows 0 and 2 belong to one field when fields alternate, so doubling each row gives that
        // field `row` and then `below`. An empty `below` adds no samples.
        for (const Row* chromaRow : {&row, &row, &below, &below}) {
            for (size_t x = 0; x < chromaRow->size(); x += 2) {
                cb.push_back((*chromaRow)[x][1]);
                cr.push_back((*chromaRow)[x][2]);
                interleaved.insert(interleaved.end(), {cb.back(), cr.back()});
            }
        }
    }
};

}  // namespace

Exact ExactYCbCr(Matrix matrix, const Exact& rgb) {
    const Shares k = SharesOf(matrix);
    const double y = k.red * rgb[0] + k.green * rgb[1] + k.blue * rgb[2];
    // Full blue by Rec. 601 has y = 29.07 and Cb = 258.4, so callers must clamp before they
    // compare.
    return {y, 128 + kChromaPerLuma * (rgb[2] - y) / (2 - 2 * k.blue),
            128 + kChromaPerLuma * (rgb[0] - y) / (2 - 2 * k.red)};
}

Exact ExactRgb(Matrix matrix, const Exact& yCbCr) {
    const Shares k = SharesOf(matrix);
    const double red = yCbCr[0] + (yCbCr[2] - 128) / kChromaPerLuma * (2 - 2 * k.red);
    const double blue = yCbCr[0] + (yCbCr[1] - 128) / kChromaPerLuma * (2 - 2 * k.blue);
    return {red, (yCbCr[0] - k.red * red - k.blue * blue) / k.green, blue};
}

Row RandomRow(int width, int highest, unsigned seed) {
    std::mt19937 random(seed);
    Row row(width);
    // About one value in sixteen is an end of the range, 0 or `highest`, so that clipping is met
    // often. A seed gives the same row on every run.
    for (Triple& pixel : row)
        for (int& value : pixel) value = random() % 16 == 0 ? highest * (random() % 2) : random() % (highest + 1);
    return row;
}

// The filler shows up in bytes that nobody writes, such as alpha. bytes_ is sized from channels_
// and sampleBytes_, so the class must declare those two before it.
RgbRaster::RgbRaster(DF_ComponentType_t type, DF_ColorComponentOrder_t order, int pixels)
    : type_(type),
      channels_(ChannelsOf(order)),
      sampleBytes_(type == k8 ? 1 : 2),
      bytes_(pixels * channels_.size() * sampleBytes_, 0xA5) {}

RgbRaster::RgbRaster(DF_ComponentType_t type, DF_ColorComponentOrder_t order, const Row& pixels)
    : RgbRaster(type, order, static_cast<int>(pixels.size())) {
    // Copies the low one or two bytes of each int, which relies on a little-endian machine; a
    // k2_14 value of -1 is stored as 0xFFFF.
    for (size_t x = 0; x < pixels.size(); ++x)
        for (int c = 0; c < 3; ++c) std::memcpy(&bytes_[Offset(x, "RGB"[c])], &pixels[x][c], sampleBytes_);
}

size_t RgbRaster::Offset(int x, char channel) const {
    // In BGRA with two-byte samples, red of pixel 2 is at (2 x 4 + 2) x 2 = 20. `channel` must
    // occur in channels_.
    return (x * channels_.size() + channels_.find(channel)) * sampleBytes_;
}

int RgbRaster::Sample(int x, char channel) const {
    // Cleared first, since an 8-bit sample fills just the low byte.
    uint16_t word = 0;
    std::memcpy(&word, &bytes_[Offset(x, channel)], sampleBytes_);
    return type_ == k2_14 ? static_cast<int16_t>(word) : word;
}

Row RgbRaster::Pixels() const {
    Row row(bytes_.size() / sampleBytes_ / channels_.size());
    for (size_t x = 0; x < row.size(); ++x) row[x] = {Sample(x, 'R'), Sample(x, 'G'), Sample(x, 'B')};
    return row;
}

FormatterFactory FactoryOf(Form form, bool rgbCodec) {
    FormatterFactory factory;
    factory.SetUsePlain(form == kPlain);
    factory.SetRgbCodec(rgbCodec);
    return factory;
}

FormatterInfo_t RgbInfo(int width, int lines, int depth, DF_ColorComponentOrder_t order) {
    FormatterInfo_t info;
    info.width = width;
    info.lines = lines;
    info.pictureStructure = DF_BufferFieldOrder_t::Progressive;
    info.componentOrder = order;
    info.colorSpace = DF_ColorSpace_t::Rgb;
    info.resolution = DF_Resolution_t::Full;
    info.chromaFormat = Chroma::Chroma422;
    info.bitDepth = depth;
    // The upper limits are opened to the full depth, 1023 at ten bits, so that they do not cut a
    // class's results.
    info.lumaMax = info.chromaMax = (1 << depth) - 1;
    return info;
}

int Output::Unit() const {
    // Mid grey, code 128, is thus 8192 in blocks, 512 in ten-bit samples and 128 in bytes.
    return path == OutputPath::Blocks ? 64 : path == OutputPath::TenBit422 || path == OutputPath::TenBit420 ? 4 : 1;
}

RgbRaster Output::Raster(const Row& row, const Row& below) const {
    using enum OutputPath;
    const int width = static_cast<int>(row.size());
    const bool tenBits = Unit() == 4;
    FormatterInfo_t info = RgbInfo(width, 8, tenBits ? 10 : 8, order);
    if (path != Lines422 && path != TenBit422 && path != Blocks) info.chromaFormat = Chroma::Chroma420;
    info.rec601 = matrix == k601;
    info.matrixIndex = matrixIndex;
    info.padLines = 15;
    const auto formatter = FactoryOf(form).CreateOutputFormatter(type, info.resolution, tenBits, info.colorSpace);
    EXPECT_EQ(formatter->Init(info), kFormatOk);

    RgbRaster raster(type, order, width);
    if (path == Blocks) {
        std::vector<uint16_t> blocks(width / 16 * 512);
        // Runs from right to left because both pixels of a pair write the same chroma index: the
        // even pixel comes last, and its chroma stays.
        for (int x = width - 1; x >= 0; --x)
            for (int c = 0; c < 3; ++c) blocks[TopRowIndex(c, x)] = row[x][c];
        MacroblockFormatRecord record;
        // The raster has room for a single line, so the macroblocks must count as the last row,
        // where the 15 lines of padding apply.
        record.lastRow = true;
        EXPECT_EQ(formatter->FormatMacroblock(blocks.data(), raster.Data(), width / 16, record), kFormatOk);
        return raster;
    }

    // With no step between them, the second line is written over the first.
    const LineFormatRecord record{.progressiveChroma = path == Progressive420, .rasterLineStep = 0, .firstStrip = true};
    const uint32_t lines = below.empty() ? 1 : 2;
    // Both widths are built whichever path runs; `bytes` cuts ten-bit samples short, but the
    // ten-bit paths read `words`.
    const FieldPlanes<uint8_t> bytes(row, below);
    const FieldPlanes<uint16_t> words(row, below);
    const auto formatLines = [&](const auto& planes) {
        return formatter->FormatLines(planes.y.data(), planes.cb.data(), planes.cr.data(), raster.Data(), 0, lines,
                                      record);
    };
    if (path == Interleaved)
        EXPECT_EQ(formatter->FormatLines420(bytes.y.data(), bytes.interleaved.data(), raster.Data(), lines, record),
                  kFormatOk);
    else
        EXPECT_EQ(tenBits ? formatLines(words) : formatLines(bytes), kFormatOk);
    return raster;
}

Row Input::Convert(const Row& row, const Row& below) const {
    const int width = static_cast<int>(row.size());
    Row twoLines = row;
    // Two lines go in and the first comes back. Without `below` the line is repeated, so averaging
    // two lines changes nothing.
    const Row& second = below.empty() ? row : below;
    twoLines.insert(twoLines.end(), second.begin(), second.end());
    RgbRaster raster(type, order, twoLines);

    FormatterInfo_t info = RgbInfo(width, 2, depth, order);
    const bool bytes = path == InputPath::Bytes422 || path == InputPath::Bytes420;
    if (bytes) info.sampleSize = SampleSize::Byte;
    if (path == InputPath::Bytes420) info.chromaFormat = Chroma::Chroma420;
    if (path == InputPath::Blocks) info.padLines = 15;
    info.rec601 = matrix == k601;
    info.tentFilter = tentFilter;
    const auto formatter = FactoryOf(form).CreateInputFormatter(type, info.colorSpace);
    formatter->SetInputFormatterInfo(info);

    Row result(width);
    InputPictureInfo_t picture;
    if (path == InputPath::Blocks) {
        std::vector<int16_t> blocks(width / 16 * 512);
        picture.lastMacroblockRow = true;
        EXPECT_EQ(formatter->FormatMacroblock(raster.Data(), blocks.data(), width / 16, picture), kFormatOk);
        // Block samples are centred on zero; adding half the range, 128 or 512, brings them to the
        // scale of the planes.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) result[x][c] = blocks[TopRowIndex(c, x)] + (1 << (depth - 1));
        return result;
    }

    // Room for two luma lines and two chroma planes of up to `width` samples each, in words; bytes
    // need at most half of it.
    std::vector<int16_t> planes(4 * width);
    picture.unsignedSamples = true;
    EXPECT_EQ(formatter->FormatLines(raster.Data(), planes.data(), 0, 2, picture), kFormatOk);
    const auto sample = [&](int i) -> int { return bytes ? reinterpret_cast<uint8_t*>(planes.data())[i] : planes[i]; };
    // A 4:2:2 plane has two chroma rows of width / 2 here, a 4:2:0 plane one. For width 16, Cb
    // starts at 32 in both, and Cr at 48 or 40.
    const int chromaPlane = path == InputPath::Bytes420 ? width / 2 : width;
    for (int x = 0; x < width; ++x)
        result[x] = {sample(x), sample(2 * width + x / 2), sample(2 * width + chromaPlane + x / 2)};
    return result;
}

std::ostream& operator<<(std::ostream& out, const Output& output) {
    return out << "output: type " << CodeOf(output.type) << (output.form == kPlain ? ", plain" : ", vector")
               << ", path " << CodeOf(output.path) << (output.matrix == k601 ? ", 601" : ", 709");
}

std::ostream& operator<<(std::ostream& out, const Input& input) {
    return out << "input: type " << CodeOf(input.type) << (input.form == kPlain ? ", plain" : ", vector") << ", path "
               << CodeOf(input.path) << ", " << input.depth << " bits" << (input.matrix == k601 ? ", 601" : ", 709");
}

}  // namespace conversion::rgb_test
