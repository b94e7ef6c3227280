// Colour bars through the module in every pixel layout.
#include "host/DataFormat.h"
#include "interfaces/Attributes.h"
#include "tests/codec/ColourBars.h"
#include "tests/codec/ModuleFixture.h"

namespace {

using namespace support;
using enum DF_ComponentType_t;

class PixelLayouts : public ModuleFixture, public testing::WithParamInterface<uint32_t> {
protected:
    bool IsSd() const { return format_.frame.width == 720; }

    Bytes Bars(const host::PixelLayout& layout) const {
        Bytes frame(host::FrameBytes(layout, format_.frame));
        Raster raster(layout, format_.frame, frame);
        for (int n = 0; n < raster.SamplesPerLine(); ++n) {
            const double code = BarSamples(n / 4 * 4 * kBars / raster.SamplesPerLine(), layout.rgb, IsSd())[n % 4];
            for (int y = 0; y < int(format_.frame.height); ++y) raster.Write(y, n, code);
        }
        return frame;
    }

    void ExpectBars(const host::PixelLayout& layout, Bytes frame) const {
        // Only on the way out of high-definition formats does 2.14 RGB run from black at 0 to white at 1.
        const Raster raster(layout, format_.frame, frame, !IsSd());
        for (int y : {int(format_.frame.height) / 3, int(format_.frame.height) / 3 + 1}) {
            for (int bar = 0; bar < kBars; ++bar) {
                const int centre = (2 * bar + 1) * raster.SamplesPerLine() / (2 * kBars) / 4 * 4;
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(raster.Read(y, centre + c), BarSamples(bar, layout.rgb, IsSd())[c], 4)
                        << "bar " << bar << " sample " << c;
            }
        }
    }

    std::vector<Sample> EncodeBars(const host::PixelLayout& layout) {
        return Encode(
            format_, Raw(format_, layout), [bars = Bars(layout)](int) { return bars; }, 1);
    }
    Bytes Decode(const host::PixelLayout& layout, const std::vector<Sample>& samples) {
        return Play(format_, Raw(format_, layout), samples).at(0);
    }

    host::Format format_ = Format(GetParam());
};

// Each direction is held against 8-bit YCbCr, so that two mistakes cannot cancel.
TEST_P(PixelLayouts, ColourBarsKeepTheirColours) {
    const std::vector<Sample> reference = EncodeBars(host::kYuv8);
    for (const host::PixelLayout& layout : host::kPixelLayouts) {
        SCOPED_TRACE(layout.name);
        if (IsSd() && layout.componentType == Float) {
            EXPECT_EQ(FailureOf([&] { EncodeBars(layout); }).first, 15u);
            EXPECT_EQ(FailureOf([&] { Decode(layout, reference); }).first, 15u);
            continue;
        }
        ExpectBars(host::kYuv8, Decode(host::kYuv8, EncodeBars(layout)));
        if (!IsSd() && layout.componentType == Word16) {
            EXPECT_EQ(FailureOf([&] { Decode(layout, reference); }).first, 1u);
        } else {
            ExpectBars(layout, Decode(layout, reference));
        }
    }
}

// A host may name a four-sample RGB order of its own, such as 2048: the pixels are then B, G, R, A. Where the raster
// has to be resized or filled with black it is refused when the encoder is set up, for want of a black pixel.
TEST_P(PixelLayouts, AnRgbOrderThatOnlyTheHostKnowsIsBlueFirst) {
    for (const host::PixelLayout& layout : host::kPixelLayouts) {
        if (!layout.rgb) continue;
        SCOPED_TRACE(layout.name);
        host::RawFormat hostOrder = Raw(format_, layout);
        auto& edit = static_cast<host::DataFormat&>(*hostOrder.object);
        edit.BeginEdit();
        Set(edit, DFA_ColorComponentOrder, DF_ColorComponentOrder_t::FourSampleRgbA);
        edit.EndEdit();
        const auto bars = [bars = Bars(layout)](int) { return bars; };
        if (IsSd()) {
            EXPECT_EQ(FailureOf([&] { Encode(format_, hostOrder, bars, 1); }).first, 11u);
            continue;
        }
        EXPECT_EQ(Concatenate(Encode(format_, hostOrder, bars, 1)), Concatenate(EncodeBars(layout)));
    }
}

// An RGB order of neither three nor four samples leaves the raster's lines without a size, and is refused when the
// codec is set up, in both directions, before a pixel is read.
TEST_P(PixelLayouts, AnRgbOrderOfNoKnownPixelSizeIsRefusedAtSetUp) {
    const std::vector<Sample> reference = EncodeBars(host::kYuv8);
    for (const host::PixelLayout& layout : host::kPixelLayouts) {
        if (!layout.rgb) continue;
        for (const auto order : {DF_ColorComponentOrder_t::YCbYCr, DF_ColorComponentOrder_t{0x8000}}) {
            SCOPED_TRACE(testing::Message() << layout.name << " order " << uint32_t(order));
            host::RawFormat raw = Raw(format_, layout);
            auto& edit = static_cast<host::DataFormat&>(*raw.object);
            edit.BeginEdit();
            Set(edit, DFA_ColorComponentOrder, order);
            edit.EndEdit();
            const auto bars = [bars = Bars(layout)](int) { return bars; };
            EXPECT_EQ(FailureOf([&] { Encode(format_, raw, bars, 1); }).first, 11u);
            // High-definition formats refuse to decode to 16-bit RGB whatever its order.
            const bool decodes = IsSd() || layout.componentType != Word16;
            if (decodes) {
                EXPECT_EQ(FailureOf([&] { Play(format_, raw, reference); }).first, 11u);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Module, PixelLayouts, testing::Values(3491, 3467), testing::PrintToStringParamName());

}  // namespace
