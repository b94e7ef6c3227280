// What the tests of the block kernels share: every processor level, and samples that reach the extremes.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "H264VidEncode/src/dsp/DspTables.h"

namespace encoder::test {

inline constexpr uint32_t kPlainMask = 0;
inline constexpr uint32_t kSse2Mask = kCpuMmx | kCpuMmxExt | kCpuSse2 | kCpuSse3;
inline constexpr uint32_t kWidestMask = kSse2Mask | kCpuSsse3;

class KernelTest : public testing::TestWithParam<uint32_t> {
protected:
    static constexpr int kRounds = 60;
    static constexpr int kStride = 41;  // Odd, so that no row is aligned.

    int between(int low, int high) { return low + static_cast<int>((random_() >> 4) % (high - low + 1)); }

    // By round: noise, black and white, all black and all white. `side` tells the two blocks of a comparison apart.
    std::vector<uint8_t> plane(int round, int side = 0) {
        std::vector<uint8_t> samples(kStride * 20);
        for (uint8_t& sample : samples)
            sample = round < 2 ? 255 * (round ^ side) : round % 2 ? between(0, 255) : 255 * between(0, 1);
        return samples;
    }

    const EncoderDspTables& dsp = init_dsp_tables(GetParam());

private:
    std::minstd_rand random_;
};

#define INSTANTIATE_FOR_EVERY_LEVEL(Suite) \
    INSTANTIATE_TEST_SUITE_P(Levels, Suite, testing::Values(kPlainMask, kSse2Mask, kWidestMask))

}  // namespace encoder::test
