/*
 * Holds the SSE2 and AVX2 kernel sets to the exact results of the plain functions with the same
 * names. Each test makes a run of random words from a fixed seed, converts it both ways and
 * compares every word. A kernel returns how many pixels it converted, and for a whole run that
 * must be kRunPixels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "conversion/formatter/rgb/kernels/RgbKernels.h"
#include "platform/Platform.h"

namespace conversion {
namespace {

// The AVX2 set joins only where the processor has it, as its instructions would fault elsewhere.
std::vector<const RgbKernels*> KernelSets() {
    std::vector<const RgbKernels*> sets{&kSse2RgbKernels};
    if (platform::CpuFeatures().avx2) sets.push_back(&kAvx2RgbKernels);
    return sets;
}

// Any words, the extremes often.
template <typename Record>
Record RandomWords(std::mt19937& random, uint16_t mask = UINT16_MAX) {
    std::array<uint16_t, sizeof(Record) / 2> words;
    // One word in four is all zeros or all ones before the mask, so with a mask of 255 it is 0 or
    // 255.
    for (uint16_t& word : words) word = (random() % 4 == 0 ? -(random() % 2) : random()) & mask;
    Record record;
    std::memcpy(&record, words.data(), sizeof record);
    return record;
}

bool operator==(const RgbRun& a, const RgbRun& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

using RasterRun = std::array<uint8_t, kRunPixels * 8>;

void ExpectSameLayoutResults(const RgbKernels& kernels, RgbPixelFormat format, const RgbRun& words) {
    // Eight bytes a pixel fit the widest layout, four 16-bit samples. Both runs start as zeros and
    // are compared whole, so a kernel that writes beyond a narrower layout's pixels is noticed.
    RasterRun packed{}, expectedPacked{};
    ASSERT_EQ(kernels.PackRow(format, words, format.OpaqueAlpha(), kRunPixels, packed.data()), kRunPixels);
    PackRow(format, words, format.OpaqueAlpha(), 0, kRunPixels, expectedPacked.data());
    ASSERT_EQ(packed, expectedPacked);

    // The words once more, this time as samples.
    PackRow({RgbLayout::Rgb16, format.order}, words, 0x1234, 0, kRunPixels, packed.data());
    // Packing as Rgb16 puts arbitrary words into the raster, so unpacking also meets bit patterns
    // that packing in `format` need not produce.
    RgbRun unpacked, expectedUnpacked;
    ASSERT_EQ(kernels.UnpackRow(format, packed.data(), kRunPixels, unpacked), kRunPixels);
    UnpackRow(format, packed.data(), 0, kRunPixels, expectedUnpacked);
    ASSERT_TRUE(unpacked == expectedUnpacked);
}

TEST(RgbKernels, PackAndUnpackEveryWordAsTheLayoutsDo) {
    std::mt19937 random(1);
    for (int first = 0; first <= kMaxLevel; first += kRunPixels) {
        auto words = RandomWords<RgbRun>(random);
        // Green counts through every word from 0 to kMaxLevel over the runs, while red and blue
        // stay random.
        for (int x = 0; x < kRunPixels; ++x) words.green[x] = first + x;
        for (const RgbKernels* kernels : KernelSets())
            for (RgbLayout layout : {RgbLayout::Rgb8, RgbLayout::Rgb16, RgbLayout::Rgb10_6, RgbLayout::Rgb2_14})
                for (PixelOrder order : {PixelOrder::Argb, PixelOrder::Bgra})
                    ASSERT_NO_FATAL_FAILURE(ExpectSameLayoutResults(*kernels, {layout, order}, words))
                        << "layout " << static_cast<int>(layout) << ", words from " << first;
    }
}

TEST(RgbKernels, ConvertToRgbAsTheWideFormulaDoes) {
    const struct {
        WideFormula formula;
        InverseMatrix matrix;
        uint16_t sampleMask;
    } kCases[] = {
        {{256, 256}, kInverseRec601, 255},
        {{257, 257, 128 * 257}, kInverseRec709, 255},
        {{64, 32}, kInverseRec709, UINT16_MAX},
        {{1, 1}, kInverseRec709, UINT16_MAX},
        {{257, 257, kMiddleLevel, 13, 1}, ColorMatrixQ13[0], 255},
        {{256, 257, kMiddleLevel, 13, 1}, ColorMatrixQ13[8], 255},
    };
    std::mt19937 random(2);
    for (const auto& [formula, matrix, sampleMask] : kCases) {
        for (int run = 0; run < 500; ++run) {
            const auto samples = RandomWords<YCbCrRun>(random, sampleMask);
            RgbRun levels, expected;
            YCbCrToRgb16(formula, matrix, samples, 0, kRunPixels, expected);
            for (const RgbKernels* kernels : KernelSets()) {
                ASSERT_EQ(kernels->YCbCrToRgb16(formula, matrix, samples, kRunPixels, levels), kRunPixels);
                ASSERT_TRUE(levels == expected) << "gains " << formula.lumaGain << ' ' << formula.chromaGain;
            }
        }
    }
}

TEST(RgbKernels, ConvertFromRgbAsTheWideFormulaDoes) {
    struct Samples {
        std::array<int16_t, 2 * kRunPixels> all;
        // Luma fills the first half of the array, and the two chroma rows a quarter each, since a
        // pair of pixels shares its chroma. One comparison of `all` therefore covers the three
        // rows.
        PlanarRow<int16_t> Row() { return {&all[0], &all[kRunPixels], &all[kRunPixels * 3 / 2]}; }
    };
    std::mt19937 random(3);
    for (int run = 0; run < 64 * 20; ++run) {
        // Bits 0 to 5 of `run` pick the five formula settings and the matrix, so 64 runs meet each
        // combination once and the loop repeats them 20 times with new levels.
        const auto choice = [run](int bit) { return (run >> bit & 1) != 0; };
        const WideInputFormula formula{choice(0), choice(1), choice(2) ? 10 : 8, choice(3) ? 2 : 0, choice(4)};
        const ForwardMatrix& matrix = RgbToYCbCrMatrix(choice(5));
        const auto levels = RandomWords<RgbRun>(random);
        Samples samples, expected;
        Rgb16ToYCbCr(formula, matrix, levels, 0, kRunPixels, expected.Row());
        for (const RgbKernels* kernels : KernelSets()) {
            ASSERT_EQ(kernels->Rgb16ToYCbCr(formula, matrix, levels, kRunPixels, samples.Row()), kRunPixels);
            ASSERT_EQ(samples.all, expected.all) << "choices " << run % 64;
        }
    }
}

}  // namespace
}  // namespace conversion
