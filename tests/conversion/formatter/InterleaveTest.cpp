// The one-pass merge of 4:2:0 rows against the mean and the limits worked sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "conversion/formatter/yuv/Interleave.h"

namespace conversion {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Noise(size_t count, std::minstd_rand& random) {
    Bytes bytes(count);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

// Widths below, at and beyond the vector loop's step, so that the tail after it is reached as well.
TEST(MergeBytesOfMean, EachChromaCodeIsTheMeanOfItsRowsRoundedUpAndThenLimited) {
    std::minstd_rand random(7);
    for (const int pixels : {2, 30, 32, 34, 96, 1920 + 18})
        for (const PairOrder order : {PairOrder::CbYCrY, PairOrder::YCbYCr})
            for (const Range limits : {Range{0, 255}, Range{1, 254}, Range{16, 235}}) {
                const Bytes y = Noise(pixels, random), cb = Noise(pixels / 2, random), cr = Noise(pixels / 2, random);
                const Bytes lowerCb = Noise(pixels / 2, random), lowerCr = Noise(pixels / 2, random);
                Bytes stream(2 * pixels);
                MergeBytesOfMean({y.data(), cb.data(), cr.data()}, {lowerCb.data(), lowerCr.data()}, pixels, order,
                                 limits, stream.data());

                const auto limited = [&](int code) { return std::clamp(code, limits.min, limits.max); };
                const int lumaAt = order == PairOrder::YCbYCr ? 0 : 1;
                for (int x = 0; x < pixels; ++x) {
                    const Bytes& upper = x % 2 == 0 ? cb : cr;
                    const Bytes& lower = x % 2 == 0 ? lowerCb : lowerCr;
                    const int chroma = limited((upper[x / 2] + lower[x / 2] + 1) / 2);
                    ASSERT_EQ(stream[2 * x + lumaAt], limited(y[x])) << pixels << " pixels, luma " << x;
                    ASSERT_EQ(stream[2 * x + 1 - lumaAt], chroma) << pixels << " pixels, chroma " << x;
                }
            }
}

}  // namespace
}  // namespace conversion
