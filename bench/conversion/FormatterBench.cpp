// Each pixel layout at 1080p as the codec uses it, in both directions, beside a plain copy of the same raster.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "conversion/formatter/FormatterFactory.h"

namespace conversion {
namespace {

constexpr int kWidth = 1920;
constexpr int kLines = 1080;

// One pixel format under test. The pitch is the bytes of one raster line; for Split2_8 it covers
// the main plane only, since the low bits lie in a plane of their own.
struct Layout {
    const char* name;
    DF_ComponentType_t type;
    bool rgb;
    int pitch;

    DF_ColorSpace_t ColorSpace() const { return rgb ? DF_ColorSpace_t::Rgb : DF_ColorSpace_t::YCbCr709; }
    // The plane of low bits takes a quarter of the main plane: 3840 * 1080 / 4 = 1,036,800 bytes,
    // which makes the Yuv2_8 raster 5,184,000 bytes. Other types have no such plane and get 0.
    size_t LowBitsSize() const { return type == DF_ComponentType_t::Split2_8 ? pitch * kLines / 4 : 0; }
    size_t RasterSize() const { return pitch * kLines + LowBitsSize(); }
};

// Pitches follow from the bytes per pixel, except for V210, which packs 6 pixels into 16 bytes: 8
// * 1920 / 3 = 5120.
constexpr Layout kLayouts[] = {
    {"Yuv8", DF_ComponentType_t::Byte, false, 2 * kWidth},
    {"Yuv10_6", DF_ComponentType_t::Word10_6, false, 4 * kWidth},
    {"Yuv2_14", DF_ComponentType_t::Fixed2_14, false, 4 * kWidth},
    {"Yuv2_8", DF_ComponentType_t::Split2_8, false, 2 * kWidth},
    {"YuvFloat", DF_ComponentType_t::Float, false, 8 * kWidth},
    {"V210", DF_ComponentType_t::V210, false, 8 * kWidth / 3},
    {"Rgb8", DF_ComponentType_t::Byte, true, 4 * kWidth},
    {"Rgb10_6", DF_ComponentType_t::Word10_6, true, 8 * kWidth},
    {"Rgb2_14", DF_ComponentType_t::Fixed2_14, true, 8 * kWidth},
    {"Rgb16", DF_ComponentType_t::Word16, true, 8 * kWidth},
};

// An interlaced 4:2:0 picture of noise, and a raster for it.
class Frame {
public:
    // Members initialise in declaration order, so info_ must stay declared ahead of the formatters
    // that are created from its fields. The layout is held by reference and has to outlive the
    // frame.
    Frame(const Layout& layout, bool convert601709)
        : layout_(layout),
          info_{.width = kWidth,
                .lines = kLines,
                .pictureStructure = DF_BufferFieldOrder_t::InterleavedField1Top,
                .componentOrder = layout.rgb ? DF_ColorComponentOrder_t::Bgra : DF_ColorComponentOrder_t::CbYCrY,
                .colorSpace = layout.ColorSpace(),
                .resolution = DF_Resolution_t::Full,
                .chromaFormat = DF_ChromaSubSampling_t::Chroma420,
                .sampleSize = SampleSize::Byte,
                .bitDepth = 8,
                .lumaMax = UINT8_MAX,
                .chromaMax = UINT8_MAX,
                .convert601709 = convert601709},
          input_(FormatterFactory().CreateInputFormatter(layout.type, info_.colorSpace)),
          output_(FormatterFactory().CreateOutputFormatter(layout.type, info_.resolution, false, info_.colorSpace)),
          planes_(kWidth * kLines * 3 / 2),
          raster_(layout.RasterSize()) {
        std::minstd_rand random;
        for (uint8_t& sample : planes_) sample = static_cast<uint8_t>(random());
        input_->SetInputFormatterInfo(info_);
        output_->Init(info_);
    }

    FormatResult Read() {
        InputPictureInfo_t picture;
        picture.unsignedSamples = true;
        return input_->FormatLines(raster_.data(), planes_.data(), 0, kLines, picture);
    }

    // Both fields in one call, as the decoder's output stage hands them over.
    FormatResult Write() { return output_->FormatBothFields({Field(0), Field(1)}, kLines / 2); }

private:
    // Finds where one field starts inside the interleaved planes. Field 1 begins one line down:
    // 1920 bytes in luma, 960 in each chroma plane and one pitch in the raster. Cr follows Cb
    // after 1920 * 1080 / 4 = 518,400 bytes.
    FieldLines Field(int field) {
        const uint8_t* cb = planes_.data() + kWidth * kLines + field * kWidth / 2;
        // The low bits sit at the front of the raster with a quarter of the pitch per line, so for
        // Yuv2_8 the second field's start 960 bytes in.
        const LineFormatRecord record{.secondField = field == 1,
                                      .rasterLineStep = 2,
                                      .firstStrip = true,
                                      .lastStrip = true,
                                      .lowBits = raster_.data() + field * layout_.pitch / 4};
        return {planes_.data() + field * kWidth, cb, cb + kWidth * kLines / 4,
                raster_.data() + layout_.LowBitsSize() + field * layout_.pitch, record};
    }

    const Layout& layout_;
    FormatterInfo_t info_;
    std::unique_ptr<CDCTInputFormatter> input_;
    std::unique_ptr<CDCTOutputFormatter> output_;
    std::vector<uint8_t> planes_;
    std::vector<uint8_t> raster_;
};

// One call of work stands for one frame. A result other than kFormatOk ends the benchmark with an
// error, before the rate is set.
template <typename Work>
void TimeFrames(benchmark::State& state, Work work) {
    while (state.KeepRunning()) {
        if (work() != kFormatOk) return state.SkipWithError("the formatter refused the frame");
        // Makes the compiler assume that the written buffers are read, so it cannot drop the
        // stores.
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Copy(benchmark::State& state, const Layout& layout) {
    const std::vector<uint8_t> source(layout.RasterSize(), 1);
    std::vector<uint8_t> destination(source.size());
    TimeFrames(state, [&] {
        benchmark::DoNotOptimize(std::memcpy(destination.data(), source.data(), source.size()));
        return kFormatOk;
    });
}

void Input(benchmark::State& state, const Layout& layout) {
    Frame frame(layout, false);
    // Fills the raster in this layout outside the timed loop, so that Read converts formatted
    // samples and not the zeros the vector starts with.
    frame.Write();
    TimeFrames(state, [&] { return frame.Read(); });
}

template <bool kConvert601709>
void Output(benchmark::State& state, const Layout& layout) {
    Frame frame(layout, kConvert601709);
    TimeFrames(state, [&] { return frame.Write(); });
}

// Registration happens during static initialisation, before main runs the benchmarks; the bool
// only gives the lambda a place to run.
[[maybe_unused]] const bool kRegistered = [] {
    for (const Layout& layout : kLayouts) {
        const auto add = [&](const std::string& work, void (*run)(benchmark::State&, const Layout&)) {
            const std::string name = std::string("Formatter/") + layout.name + "/" + work;
            benchmark::RegisterBenchmark(name.c_str(), run, layout)->Unit(benchmark::kMillisecond);
        };
        add("Copy", Copy);
        add("Input", Input);
        add("Output", Output<false>);
        // Six of the ten layouts are YCbCr and get this fourth benchmark, which makes 36 in all.
        if (!layout.rgb) add("Output601709", Output<true>);
    }
    return true;
}();

}  // namespace
}  // namespace conversion
