// Resampling by definition, in double precision, and the images that the engine's tests compare with it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "rescale/Geometry.h"
#include "rescale/Samples.h"

namespace rescale::test {

// One source pixel's share along one axis. A weight in two dimensions is the product of a row tap
// and a column tap.
struct Tap {
    int index;  // not yet clamped to the image
    double weight;
};
using Taps = std::vector<Tap>;

// Takes a distance `d` of at least 0. The two polynomials meet at 1: with b = 0 and c = 0.5 the
// second gives (-3 + 15 - 24 + 12) / 6 = 0 there. The caller must cut off at 2.
inline double MitchellNetravali(double b, double c, double d) {
    if (d < 1) return ((12 - 9 * b - 6 * c) * d * d * d + (-18 + 12 * b + 6 * c) * d * d + 6 - 2 * b) / 6;
    return ((-b - 6 * c) * d * d * d + (6 * b + 30 * c) * d * d - (12 * b + 48 * c) * d + 8 * b + 24 * c) / 6;
}

inline double Sinc(double x) { return x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

// Expects a distance, not a signed offset. Families without a branch of their own end up with the
// 0.5, 0.3 cubic.
inline double Kernel(ResizeInterpolation family, double d) {
    if (family == kLinear) return std::max(1 - d, 0.0);
    if (family == kLanczos) return d < 3 ? Sinc(d) * Sinc(d / 3) : 0;
    if (d >= 2) return 0;
    if (family == kCubicLagrange) return d < 1 ? (d + 1) * (d - 1) * (d - 2) / 2 : -(d - 1) * (d - 2) * (d - 3) / 6;
    return family == kCubicBSpline      ? MitchellNetravali(1, 0, d)
           : family == kCubicCatmullRom ? MitchellNetravali(0, 0.5, d)
                                        : MitchellNetravali(0.5, 0.3, d);
}

// The source pixels that make destination pixel `d`.
inline Taps TapsOf(ResizeInterpolation family, AxisScale scale, int d) {
    // Inverts destination = source * factor + shift.
    const auto source = [&](double position) { return (position - scale.shift) / scale.factor; };
    const double centre = source(d + 0.5);
    // A centre on the border of two pixels goes to the lower one: factor 0.5 and `d` = 0 give
    // centre 1, hence pixel 0.
    if (family == kNearest) return {{static_cast<int>(std::floor(centre - 1e-10)), 1}};

    // Deliberately generous, since surplus taps just get weight 0. The widest kernel reaches 3.
    const double reach = family == kSuperSampling ? 1 / scale.factor + 1 : 4;
    Taps taps;
    double sum = 0;
    // The cast rounds negative values up, so one more is subtracted: -3.5 becomes -3, then -4.
    for (int i = static_cast<int>(centre - reach) - 1; i < centre + reach; ++i) {
        const double weight = family == kSuperSampling
                                  ? std::max(std::min(source(d + 1), i + 1.0) - std::max(source(d), i + 0.0), 0.0)
                                  : Kernel(family, std::abs(i + 0.5 - centre));
        taps.push_back({i, weight});
        sum += weight;
    }
    // Overlaps add up to 1 / factor, and Lanczos samples not exactly to 1.
    for (Tap& tap : taps) tap.weight /= sum;
    return taps;
}

// Integers use their whole range, other samples -1 to 1.
template <class Sample>
struct SampleRange {
    static constexpr bool kInteger = std::is_integral_v<Sample>;
    static constexpr double kLow = kInteger ? std::numeric_limits<Sample>::min() : -1;
    static constexpr double kHigh = kInteger ? std::numeric_limits<Sample>::max() : 1;

    // Cubic and Lanczos weights can be negative, so a sum can overshoot the range.
    static double Saturate(double value) { return kInteger ? std::clamp(value, kLow, kHigh) : value; }
    static double Tolerance(double shareOfRange) { return (kInteger ? 0.5 : 0) + shareOfRange * (kHigh - kLow); }
};

// Noise that starts off any vector boundary and ends with its allocation, so that a sanitizer sees every overrun.
template <class Sample>
class Image {
public:
    // The same seed and sample count give the same noise.
    Image(RESIZE_SIZE size, int pixelStep, bool bottomUp = false, unsigned seed = 1)
        : size_(size),
          pixelStep_(pixelStep),
          bottomUp_(bottomUp),
          samples_(1 + size_t{1} * size.height * size.width * pixelStep) {
        std::minstd_rand random(seed);
        std::uniform_real_distribution<double> range(SampleRange<Sample>::kLow, SampleRange<Sample>::kHigh);
        for (Sample& sample : samples_) sample = static_cast<Sample>(range(random));
    }

    ptrdiff_t Step() const { return (bottomUp_ ? -1 : 1) * ptrdiff_t{size_.width} * pixelStep_; }
    // For a bottom-up image the top row is last in memory and `Step` is negative.
    Sample* Origin() { return &samples_[1] - (bottomUp_ ? (size_.height - 1) * Step() : 0); }
    Sample& At(int x, int y, int channel = 0) { return Origin()[y * Step() + x * pixelStep_ + channel]; }

    // Clamping repeats the edge pixels. The result is not rounded.
    double Resample(const Taps& columns, const Taps& rows, int channel = 0) {
        double sum = 0;
        for (const Tap& row : rows) {
            for (const Tap& column : columns) {
                sum += row.weight * column.weight *
                       At(std::clamp(column.index, 0, size_.width - 1), std::clamp(row.index, 0, size_.height - 1),
                          channel);
            }
        }
        return SampleRange<Sample>::Saturate(sum);
    }

private:
    RESIZE_SIZE size_;
    int pixelStep_;
    bool bottomUp_;
    std::vector<Sample> samples_;
};

}  // namespace rescale::test
