/*
 * Keeps running sums of coefficient magnitudes for 4x4 and 8x8 transforms and derives from them
 * how far each position is pulled towards zero. deadzone_accumulate applies the offsets in force
 * while it adds to the sums, and deadzone_update later turns the sums into new offsets. The two
 * meet only in NOISE_REDUCTION_STATS, so the offsets stay fixed between updates.
 */
#include "H264VidEncode/src/macroblock/NoiseReduction.h"

#include <algorithm>
#include <cstdlib>

namespace encoder {
namespace {

// The inverse squared norm of each basis function, with 256 for the DC of an 8x8 block.
constexpr auto NR_WEIGHT_4X4 = [] {
    constexpr int kSquaredNorm[2] = {4, 10};
    std::array<uint16_t, 64> weights{};
    for (int i = 0; i < 16; ++i) weights[i] = 12800 / (kSquaredNorm[i / 4 % 2] * kSquaredNorm[i % 2]);
    return weights;
}();

constexpr auto NR_WEIGHT_8X8 = [] {
    constexpr int kAxisWeight[4] = {256, 227, 410, 227};
    std::array<uint16_t, 64> weights{};
    for (int i = 0; i < 64; ++i) weights[i] = kAxisWeight[i / 8 % 4] * kAxisWeight[i % 4] / 256;
    return weights;
}();

// Past this many coefficients the statistics are halved, so that they follow the recent content.
constexpr uint32_t kRememberedCoefficients = 1 << 22;

constexpr int positions(bool transform_8x8) { return transform_8x8 ? 64 : 16; }

}  // namespace

void deadzone_accumulate(NOISE_REDUCTION_STATS& stats, bool transform_8x8, int16_t* coefficients) {
    ++stats.nr_count[transform_8x8];
    for (int i = 1; i < positions(transform_8x8); ++i) {
        const uint32_t magnitude = std::abs(coefficients[i]);
        stats.nr_sum[transform_8x8][i] += magnitude;
        // The offset is capped at the magnitude, so the unsigned subtraction cannot wrap and no
        // coefficient changes sign: with offset 4, -9 becomes -5 and 3 becomes 0.
        const int shrunk = static_cast<int>(magnitude - std::min(magnitude, stats.nr_offset[transform_8x8][i]));
        coefficients[i] = static_cast<int16_t>(coefficients[i] < 0 ? -shrunk : shrunk);
    }
}

void deadzone_update(NOISE_REDUCTION_STATS& stats, int32_t strength) {
    for (const bool transform_8x8 : {false, true}) {
        uint32_t& count = stats.nr_count[transform_8x8];
        auto& sums = stats.nr_sum[transform_8x8];
        if (count > kRememberedCoefficients / positions(transform_8x8)) {
            for (uint32_t& sum : sums) sum >>= 1;
            count >>= 1;
        }
        const auto& weights = transform_8x8 ? NR_WEIGHT_8X8 : NR_WEIGHT_4X4;
        for (int i = 0; i < positions(transform_8x8); ++i) {
            const uint64_t sum = sums[i];
            // Roughly the strength divided by the weighted mean magnitude: strength 8, count 100,
            // sum 400 and weight 256 give (800 + 200) / 401 = 2. The added 1 keeps the divisor
            // above zero where the sum is 0.
            const uint64_t offset = (static_cast<uint64_t>(strength) * count + sum / 2) / (sum * weights[i] / 256 + 1);
            stats.nr_offset[transform_8x8][i] = static_cast<uint32_t>(offset);
        }
    }
}

}  // namespace encoder
