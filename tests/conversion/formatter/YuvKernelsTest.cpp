// The vector forms of the YCbCr layouts' kernels against the formulas that their header gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "conversion/formatter/layouts/YuvKernels.h"
#include "platform/Platform.h"

namespace conversion {
namespace {

using Unpack2_14 = int (*)(const uint8_t*, int, const Alternating<yuv2_14::ToLevel>&, uint16_t*);

TEST(Yuv2_14Kernels, EveryWordUnpacksToItsLevelHeldTo16Bits) {
    std::vector<Unpack2_14> kernels{yuv2_14::UnpackSse2};
    if (platform::CpuFeatures().avx2) kernels.push_back(yuv2_14::UnpackAvx2);

    // Every word once as luma and once as chroma, in both orders; an odd count leaves a tail to the plain loop.
    std::vector<int16_t> words;
    for (int word = INT16_MIN; word <= INT16_MAX; ++word) words.insert(words.end(), {int16_t(word), int16_t(word)});
    words.push_back(0);
    const int samples = static_cast<int>(words.size());
    std::vector<uint8_t> raster(words.size() * sizeof(int16_t));
    std::memcpy(raster.data(), words.data(), raster.size());

    for (const PairOrder order : {PairOrder::CbYCrY, PairOrder::YCbYCr}) {
        const Alternating scales(order, yuv2_14::kLumaToLevel, yuv2_14::kChromaToLevel);
        for (size_t kernel = 0; kernel < kernels.size(); ++kernel) {
            std::vector<uint16_t> stream(samples);
            const int done = kernels[kernel](raster.data(), samples, scales, stream.data());
            ASSERT_TRUE(done > samples - 32 && done < samples) << "kernel " << kernel << ": " << done;
            for (int i = 0; i < done; ++i) {
                const yuv2_14::ToLevel scale = scales.At(i);
                const int level =
                    std::clamp((words[i] * scale.gain + scale.offset) >> yuv2_14::ToLevel::kShift, 0, int{UINT16_MAX});
                ASSERT_EQ(stream[i], level) << "kernel " << kernel << ", word " << words[i] << " at " << i;
            }
        }
    }
}

}  // namespace
}  // namespace conversion
