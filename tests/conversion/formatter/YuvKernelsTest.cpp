// The vector forms of the YCbCr layouts' kernels against the formulas that their header and their plain loops give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "conversion/formatter/layouts/YuvKernels.h"
#include "platform/Platform.h"

namespace conversion {
namespace {

using Unpack2_14 = int (*)(const uint8_t*, int, const Alternating<yuv2_14::ToLevel>&, uint16_t*);

// Runs each vector form over all 65536 words and compares what it did with the formula in plain
// integers. A form returns how many samples it finished, and only those are compared.
TEST(Yuv2_14Kernels, EveryWordUnpacksToItsLevelHeldTo16Bits) {
    std::vector<Unpack2_14> kernels{yuv2_14::UnpackSse2};
    // The AVX2 form may run only where the processor has it; elsewhere its instructions would
    // fault.
    if (platform::CpuFeatures().avx2) kernels.push_back(yuv2_14::UnpackAvx2);

    // Every word once as luma and once as chroma, in both orders; an odd count leaves a tail to the plain loop.
    std::vector<int16_t> words;
    // The counter is an int because an int16_t could not pass INT16_MAX to end the loop. Each word
    // goes in twice, at an even and an odd position, so it meets both scales.
    for (int word = INT16_MIN; word <= INT16_MAX; ++word) words.insert(words.end(), {int16_t(word), int16_t(word)});
    words.push_back(0);
    const int samples = static_cast<int>(words.size());
    std::vector<uint8_t> raster(words.size() * sizeof(int16_t));
    std::memcpy(raster.data(), words.data(), raster.size());

    for (const PairOrder order : {PairOrder::CbYCrY, PairOrder::YCbYCr}) {
        // The order decides which positions are luma: with CbYCrY the odd ones, with YCbYCr the
        // even ones.
        const Alternating scales(order, yuv2_14::kLumaToLevel, yuv2_14::kChromaToLevel);
        for (size_t kernel = 0; kernel < kernels.size(); ++kernel) {
            std::vector<uint16_t> stream(samples);
            const int done = kernels[kernel](raster.data(), samples, scales, stream.data());
            // Of the 131073 samples at least 131042 must be done, so a form cannot pass by giving
            // up early, and the odd last one must be left.
            ASSERT_TRUE(done > samples - 32 && done < samples) << "kernel " << kernel << ": " << done;
            for (int i = 0; i < done; ++i) {
                const yuv2_14::ToLevel scale = scales.At(i);
                // The shift comes before the clamp, so results below 0 or above 65535 are held to
                // those ends and do not wrap.
                const int level =
                    std::clamp((words[i] * scale.gain + scale.offset) >> yuv2_14::ToLevel::kShift, 0, int{UINT16_MAX});
                ASSERT_EQ(stream[i], level) << "kernel " << kernel << ", word " << words[i] << " at " << i;
            }
        }
    }
}

using Pack2_14 = int (*)(const uint16_t*, int, const Alternating<yuv2_14::FromLevel>&, uint8_t*);

TEST(Yuv2_14Kernels, EveryLevelPacksToItsWord) {
    std::vector<Pack2_14> kernels{yuv2_14::PackSse2};
    if (platform::CpuFeatures().avx2) kernels.push_back(yuv2_14::PackAvx2);

    // Every level once as luma and once as chroma, in both orders; an odd count leaves a tail to the plain loop.
    std::vector<uint16_t> stream;
    for (int level = 0; level <= UINT16_MAX; ++level) stream.insert(stream.end(), {uint16_t(level), uint16_t(level)});
    stream.push_back(0);
    const int samples = static_cast<int>(stream.size());

    for (const PairOrder order : {PairOrder::CbYCrY, PairOrder::YCbYCr}) {
        const Alternating scales(order, yuv2_14::kLumaFromLevel, yuv2_14::kChromaFromLevel);
        for (size_t kernel = 0; kernel < kernels.size(); ++kernel) {
            std::vector<uint8_t> raster(stream.size() * sizeof(int16_t));
            const int done = kernels[kernel](stream.data(), samples, scales, raster.data());
            // The margin is narrower than for unpacking: at least 131058 of the 131073 levels must
            // be done.
            ASSERT_TRUE(done > samples - 16 && done < samples) << "kernel " << kernel << ": " << done;
            for (int i = 0; i < done; ++i) {
                const yuv2_14::FromLevel scale = scales.At(i);
                // The level is widened to 64 bits first, so its product with the gain is not
                // confined to 32. Unlike unpacking there is no clamp, and the shifted value is
                // narrowed as it is.
                const auto word =
                    int16_t((int64_t{stream[i]} * scale.gain - scale.offset) >> yuv2_14::FromLevel::kShift);
                ASSERT_EQ(LoadSample<int16_t>(raster.data(), i), word)
                    << "kernel " << kernel << ", level " << stream[i] << " at " << i;
            }
        }
    }
}

using UnpackV210 = int (*)(const uint8_t*, int, uint16_t*);

// Counts below, at and beyond each kernel's step, of random words at any alignment.
TEST(V210Kernels, EveryFieldUnpacksToTheTopOfItsLevel) {
    std::vector<UnpackV210> kernels{v210::UnpackSse2};
    if (platform::CpuFeatures().avx2) kernels.push_back(v210::UnpackAvx2);
    std::minstd_rand random(3);
    for (size_t kernel = 0; kernel < kernels.size(); ++kernel)
        for (const int samples : {12, 36, 47, 48, 60, 96, 100, 3840 + 6})
            for (const int misalignment : {0, 1}) {
                // Rounded up to whole words: 100 samples at three to a word need 34.
                const int words = (samples + v210::kWordSamples - 1) / v210::kWordSamples;
                // The extra byte lets the words start at an odd offset without running past the
                // buffer.
                std::vector<uint8_t> bytes(words * sizeof(uint32_t) + misalignment);
                for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
                const uint8_t* raster = bytes.data() + misalignment;
                // Only the stream has spare room behind the samples; the raster ends with its last
                // word.
                std::vector<uint16_t> stream(samples + YuvLayout::kStreamSlack);
                const int done = kernels[kernel](raster, samples, stream.data());
                // A form must stop at a word boundary and within the count. Doing nothing is
                // accepted only below 48 samples.
                ASSERT_TRUE(done % v210::kWordSamples == 0 && done <= samples && (done > 0 || samples < 48))
                    << "kernel " << kernel << ", " << samples << " samples: " << done;
                for (int i = 0; i < done; ++i) {
                    const auto word = LoadSample<uint32_t>(raster, i / v210::kWordSamples);
                    // Fields fill a word from its low bits up: sample 7 is field 1 of word 2,
                    // found 10 bits up.
                    const int field = word >> i % v210::kWordSamples * v210::kFieldBits & 0x3FF;
                    ASSERT_EQ(stream[i], field << v210::kLevelShift) << "kernel " << kernel << ", sample " << i;
                }
            }
}

using Unpack2_8 = int (*)(ConstRasterRow, int, uint16_t*);

// Counts below, at and beyond each kernel's step, of random codes and low bits.
TEST(Yuv2_8Kernels, EverySampleJoinsItsCodeAndItsTwoLowBits) {
    std::vector<Unpack2_8> kernels{yuv2_8::UnpackSse2};
    if (platform::CpuFeatures().avx2) kernels.push_back(yuv2_8::UnpackAvx2);
    std::minstd_rand random(4);
    for (size_t kernel = 0; kernel < kernels.size(); ++kernel)
        for (const int samples : {4, 12, 16, 20, 32, 36, 3840 + 4}) {
            // Four samples share one byte of low bits, which is why each count is a multiple of
            // four.
            std::vector<uint8_t> high(samples), low(samples / 4);
            for (uint8_t& byte : high) byte = static_cast<uint8_t>(random());
            for (uint8_t& byte : low) byte = static_cast<uint8_t>(random());
            std::vector<uint16_t> stream(samples);
            const int done = kernels[kernel]({high.data(), low.data()}, samples, stream.data());
            // A stop inside a group of four would split a byte of low bits, so the count done must
            // be a multiple of four. From 16 samples on, something must be done.
            ASSERT_TRUE(done % 4 == 0 && done <= samples && (done > 0 || samples < 16))
                << "kernel " << kernel << ", " << samples << " samples: " << done;
            // The code fills the top byte and its two low bits come next, the first sample using
            // the lowest pair. With code 0x12 and low byte 0xE4, sample 1 takes the bits 01 and
            // becomes 0x1240.
            for (int i = 0; i < done; ++i)
                ASSERT_EQ(stream[i], high[i] << 8 | (low[i / 4] >> 2 * (i % 4) & 3) << 6)
                    << "kernel " << kernel << ", sample " << i;
        }
}

}  // namespace
}  // namespace conversion
