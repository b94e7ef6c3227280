/*
 * Turns the fraction of each position into the weights of its taps. The cubic routines each hand
 * two polynomials to one shared loop, which evaluates them at the distance from the position to
 * its four taps. The Lanczos routine reads its kernel from a table, interpolating between entries,
 * and then scales its six weights. Nothing is kept between calls, and both arrays must hold at
 * least `count` entries.
 */
#include "rescale/kernels/Weights.h"

#include <cmath>

#include "rescale/kernels/LanczosKernelTable.h"

namespace rescale {
namespace {

using Polynomial = double (*)(double distance);

// `inner` holds for distances below 1 and `outer` for those below 2. The order of their operations fixes the last bit
// of every weight.
void CubicWeights(const float* fractions, int count, TapWeights<4>* weights, Polynomial inner, Polynomial outer) {
    for (int i = 0; i < count; ++i) {
        const float firstTap = -1 - fractions[i];
        for (int tap = 0; tap < 4; ++tap) {
            // A fraction of 0.25 puts the taps at distances 1.25, 0.25, 0.75 and 1.75, so the
            // outer ones take `outer` and the middle ones `inner`. At fraction 0 the last tap is
            // at exactly 2 and weighs 0.
            const double distance = std::abs(firstTap + tap);
            weights[i][tap] = static_cast<float>(distance < 1 ? inner(distance) : distance < 2 ? outer(distance) : 0);
        }
    }
}

// Expects a distance that is not negative. The radius check comes first because the interpolation
// also reads the entry after the one it falls on.
float LanczosKernel(float distance) {
    if (distance >= kLanczosRadius) return 0;
    const float position = distance * kLanczosEntriesPerSample;
    const int entry = static_cast<int>(position);
    return (LanczosKernelTable[entry + 1] - LanczosKernelTable[entry]) * (position - entry) + LanczosKernelTable[entry];
}

}  // namespace

void CubicWeights4(const float* fractions, int count, TapWeights<4>* weights) {
    const auto inner = [](double d) { return (d * (d * d) - d) * 0.5 + (1 - d * d); };
    const auto outer = [](double d) { return (d * d * (-1.0 / 6) - 11.0 / 6) * d + (d * d + 1); };
    CubicWeights(fractions, count, weights, inner, outer);
}

void CubicWeights5(const float* fractions, int count, TapWeights<4>* weights) {
    const auto inner = [](double d) { return d * (d * d) * 0.5 + 2.0 / 3 - d * d; };
    // At fraction 0 the weights are 1/6, 2/3, 1/6 and 0, so this kernel smooths even where a
    // position meets a sample.
    const auto outer = [](double d) { return d * (d * d) * (-1.0 / 6) + 4.0 / 3 + d * d - d - d; };
    CubicWeights(fractions, count, weights, inner, outer);
}

void CubicWeights6(const float* fractions, int count, TapWeights<4>* weights) {
    const auto inner = [](double d) { return (d * 1.5 - 2.5) * (d * d) + 1; };
    const auto outer = [](double d) { return (-0.5 * d + 2.5) * (d * d) + (2 - d * 4); };
    CubicWeights(fractions, count, weights, inner, outer);
}

void CubicWeights7(const float* fractions, int count, TapWeights<4>* weights) {
    const auto inner = [](double d) { return (d * 0.95 - 1.7) * (d * d) + 5.0 / 6; };
    const auto outer = [](double d) { return (d * (-23.0 / 60) + 2) * (d * d) + (28.0 / 15 - d * 3.4); };
    CubicWeights(fractions, count, weights, inner, outer);
}

void LanczosWeights(const float* fractions, int count, TapWeights<6>* weights) {
    for (int i = 0; i < count; ++i) {
        const float firstTap = -2 - fractions[i];
        float sum = 0;
        for (int tap = 0; tap < 6; ++tap) {
            weights[i][tap] = LanczosKernel(std::abs(firstTap + tap));
            sum += weights[i][tap];
        }
        // The kernel's six values do not add up to exactly 1, and without the division a flat area
        // would change its level.
        for (float& weight : weights[i]) weight /= sum;
    }
}

}  // namespace rescale
