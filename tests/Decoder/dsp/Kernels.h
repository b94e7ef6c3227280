// What the kernel tests share: the tables under test, and blocks of samples with nothing around them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Decoder/dsp/DecoderDsp.h"

namespace decoder {

class KernelTest : public testing::Test {
protected:
    struct Form {
        const char* name;
        const DspTable& table;
    };

    // Exactly as large as its rows, so that the address sanitizer sees any access outside them.
    struct Block {
        int width;
        int height;
        std::vector<uint8_t> samples;

        uint8_t& operator()(int x, int y) { return samples[y * width + x]; }
        int operator()(int x, int y) const { return samples[y * width + x]; }
    };

    static int Clip1(int value) { return std::clamp(value, 0, 255); }

    int Between(int low, int high) { return low + static_cast<int>(random_() % (high - low + 1)); }

    template <typename SampleAt>
    static Block MakeBlock(int width, int height, SampleAt sampleAt) {
        Block block{width, height, std::vector<uint8_t>(width * height)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) block(x, y) = static_cast<uint8_t>(sampleAt(x, y));
        return block;
    }

    // Noise, or black and white, which drives the sums to their extremes.
    Block RandomBlock(int width, int height) {
        const bool blackAndWhite = Between(0, 1) == 1;
        return MakeBlock(width, height,
                         [&](int, int) { return blackAndWhite ? 255 * Between(0, 1) : Between(0, 255); });
    }

    const std::vector<Form> forms_ = {
        {"plain", PlainDecoderDspTable()}, {"SSE2", Sse2DecoderDspTable()}, {"fastest", DecoderDspTable()}};

private:
    std::mt19937 random_{264};
};

}  // namespace decoder
