// Colour bars, and rasters written and read by the definitions of the pixel layouts alone.
#pragma once

#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

#include "host/Formats.h"

inline constexpr int kBars = 8;

// The four samples that repeat along bar `bar`, as 8-bit studio codes: Cb Y Cr Y, or B G R A.
inline std::array<double, 4> BarSamples(int bar, bool rgb, bool rec601) {
    const double r = 0.75 * (bar >> 1 & 1), g = 0.75 * (bar >> 2 & 1), b = 0.75 * (bar & 1);
    if (rgb) return {16 + 219 * b, 16 + 219 * g, 16 + 219 * r, 235};
    const double kr = rec601 ? 0.299 : 0.2126, kb = rec601 ? 0.114 : 0.0722;
    const double y = kr * r + (1 - kr - kb) * g + kb * b;
    return {128 + 112 * (b - y) / (1 - kb), 16 + 219 * y, 128 + 112 * (r - y) / (1 - kr), 16 + 219 * y};
}

// Reads and writes sample `n` of line `y` as an 8-bit code. Samples count in the order of `BarSamples`.
class Raster {
public:
    using enum DF_ComponentType_t;

    Raster(const host::PixelLayout& layout, host::FrameSize size, std::span<uint8_t> bytes, bool rgbBlackIsZero = false)
        : layout_(layout), size_(size), bytes_(bytes), rgbBlackIsZero_(rgbBlackIsZero) {}

    // Y Cb Y Cr, or A R G B.
    void UseOtherOrder() { swap_ = layout_.rgb ? 3 : 1; }

    int SamplesPerLine() const { return int(size_.width) * (layout_.rgb ? 4 : 2); }

    void Write(int y, int n, double code) {
        const auto [zero, unit] = Scale(n);
        n ^= swap_;
        const double value = (code - zero) / unit;
        if (layout_.componentType == Float) return Store(y, n, float(value));
        const auto rounded = uint32_t(std::lround(value));
        if (layout_.componentType == V210) return Store(y, n / 3, Load<uint32_t>(y, n / 3) | rounded << n % 3 * 10);
        IsBytes() ? Store(y, n, uint8_t(rounded)) : Store(y, n, uint16_t(rounded));
    }

    double Read(int y, int n) const {
        const auto [zero, unit] = Scale(n);
        n ^= swap_;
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

    host::PixelLayout layout_;
    host::FrameSize size_;
    std::span<uint8_t> bytes_;
    bool rgbBlackIsZero_;
    int swap_ = 0;
};
