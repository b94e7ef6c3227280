// The weights of the interpolating families, from the fraction (0 to 1) by which a position lies beyond its index.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rescale {

// Linear interpolation of integer samples. Float samples use the fraction itself.
struct WeightPair {
    static constexpr int kBits = 14;
    static constexpr int kOne = 1 << kBits;

    int16_t first;
    int16_t second;

    static constexpr WeightPair At(double fraction) {
        const int weight = static_cast<int>(fraction * kOne + 1e-7);
        return {static_cast<int16_t>(kOne - weight), static_cast<int16_t>(weight)};
    }
};

// In tap order: from index - 1 for the cubics, from index - 2 for Lanczos.
template <size_t kTaps>
using TapWeights = std::array<float, kTaps>;

template <size_t kTaps>
using WeightRoutine = void (*)(const float* fractions, int count, TapWeights<kTaps>* weights);

// Named after their interpolation codes. The weights are the kernel's values, not normalised.
void CubicWeights4(const float* fractions, int count, TapWeights<4>* weights);  // Lagrange
void CubicWeights5(const float* fractions, int count, TapWeights<4>* weights);  // B-spline
void CubicWeights6(const float* fractions, int count, TapWeights<4>* weights);  // Catmull-Rom
void CubicWeights7(const float* fractions, int count, TapWeights<4>* weights);  // Mitchell-Netravali, B = 1/2, C = 3/10

// Lanczos-3, normalised to sum 1.
void LanczosWeights(const float* fractions, int count, TapWeights<6>* weights);

}  // namespace rescale
