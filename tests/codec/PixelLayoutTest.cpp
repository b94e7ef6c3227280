// Colour bars through the module in every pixel layout, written and read by the layouts' definitions alone.
#include <array>
#include <cmath>
#include <cstring>

#include "tests/codec/ModuleFixture.h"

namespace {

using namespace support;
using enum DF_ComponentType_t;

constexpr int kBars = 8;

// The four samples that repeat along bar `bar`, as 8-bit studio codes: Cb Y Cr Y, or B G R A.
std::array<double, 4> BarSamples(int bar, bool rgb, bool rec601) {
    const double r = 0.75 * (bar >> 1 & 1), g = 0.75 * (bar >> 2 & 1), b = 0.75 * (bar & 1);
    if (rgb) return {16 + 219 * b, 16 + 219 * g, 16 + 219 * r, 235};
    const double kr = rec601 ? 0.299 : 0.2126, kb = rec601 ? 0.114 : 0.0722;
    const double y = kr * r + (1 - kr - kb) * g + kb * b;
    return {128 + 112 * (b - y) / (1 - kb), 16 + 219 * y, 128 + 112 * (r - y) / (1 - kr), 16 + 219 * y};
}

// Reads and writes sample `n` of line `y` as an 8-bit code.
class Raster {
public:
    Raster(const host::PixelLayout& layout, host::FrameSize size, Bytes& bytes, bool rgbBlackIsZero = false)
        : layout_(layout), size_(size), bytes_(bytes), rgbBlackIsZero_(rgbBlackIsZero) {}

    int SamplesPerLine() const { return int(size_.width) * (layout_.rgb ? 4 : 2); }

    void Write(int y, int n, double code) {
        const auto [zero, unit] = Scale(n);
        const double value = (code - zero) / unit;
        if (layout_.componentType == Float) return Store(y, n, float(value));
        const auto rounded = uint32_t(std::lround(value));
        if (layout_.componentType == V210) return Store(y, n / 3, Load<uint32_t>(y, n / 3) | rounded << n % 3 * 10);
        IsBytes() ? Store(y, n, uint8_t(rounded)) : Store(y, n, uint16_t(rounded));
    }

    double Read(int y, int n) const {
        const auto [zero, unit] = Scale(n);
        switch (layout_.componentType) {
            case Float: return zero + unit * Load<float>(y, n);
            case Fixed2_14: return zero + unit * Load<int16_t>(y, n);
            case V210: return unit * (Load<uint32_t>(y, n / 3) >> n % 3 * 10 & 1023);
            default: return unit * (IsBytes() ? Load<uint8_t>(y, n) : Load<uint16_t>(y, n));
        }
    }

private:
    bool IsBytes() const { return layout_.componentType == Byte || layout_.componentType == Split2_8; }

    // The code of a stored 0, and the codes per stored unit.
    std::pair<double, double> Scale(int n) const {
        auto [zero, range] = layout_.rgb || n % 2 ? std::pair(16.0, 219.0) : std::pair(128.0, 224.0);
        if (layout_.rgb && !rgbBlackIsZero_) zero = 0, range = 256;
        switch (layout_.componentType) {
            case Float: return {zero, range};
            case Fixed2_14: return {zero, range / 16384};
            case V210: return {0, 0.25};
            default: return {0, IsBytes() ? 1 : 1.0 / 256};
        }
    }

    size_t Offset(int y, size_t byte) const {
        const size_t lowBitPlane = layout_.componentType == Split2_8 ? bytes_.size() / 5 : 0;
        return lowBitPlane + (bytes_.size() - lowBitPlane) / size_.height * y + byte;
    }

    template <typename T>
    T Load(int y, int n) const {
        T value;
        std::memcpy(&value, &bytes_[Offset(y, n * sizeof(T))], sizeof(T));
        return value;
    }

    template <typename T>
    void Store(int y, int n, T value) {
        std::memcpy(&bytes_[Offset(y, n * sizeof(T))], &value, sizeof(T));
    }

    const host::PixelLayout& layout_;
    host::FrameSize size_;
    Bytes& bytes_;
    bool rgbBlackIsZero_;
};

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

    // Rate control starts coarse, so it takes a few frames for flat areas to reach their values.
    std::vector<Sample> EncodeBars(const host::PixelLayout& layout) {
        return Encode(
            format_, Raw(format_, layout), [bars = Bars(layout)](int) { return bars; }, 4);
    }
    Bytes Decode(const host::PixelLayout& layout, const std::vector<Sample>& samples) {
        return Play(format_, Raw(format_, layout), samples).at(3);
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

INSTANTIATE_TEST_SUITE_P(Module, PixelLayouts, testing::Values(3491, 3467), testing::PrintToStringParamName());

}  // namespace
