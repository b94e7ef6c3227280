// The reduction of 10-bit samples to bytes, each vector form and the whole row, against the definition worked sample by
// sample.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "conversion/formatter/walks/TenBitReduction.h"
#include "platform/Platform.h"

namespace conversion {
namespace {

using Samples = std::vector<int16_t>;

// A form reduces `count` samples of `a`, or the means of `a` and `b`, and returns how many it did.
struct Form {
    const char* name;
    bool takesMean;
    int (*reduce)(const Samples& a, const Samples& b, int count, const SampleLimits& limits, uint8_t* codes);
};

const Form kWholeRow{"ReduceRow", false,
                     [](const Samples& a, const Samples&, int count, const SampleLimits& limits, uint8_t* codes) {
                         ReduceRow(a.data(), count, limits, codes);
                         return count;
                     }};
const Form kWholeMeanRow{"ReduceMeanRow", true,
                         [](const Samples& a, const Samples& b, int count, const SampleLimits& limits, uint8_t* codes) {
                             ReduceMeanRow(a.data(), b.data(), count, limits, codes);
                             return count;
                         }};
const Form kRowAvx2{"ReduceRowAvx2", false,
                    [](const Samples& a, const Samples&, int count, const SampleLimits& limits, uint8_t* codes) {
                        return ReduceRowAvx2(a.data(), count, limits, codes);
                    }};
const Form kMeanRowAvx2{"ReduceMeanRowAvx2", true,
                        [](const Samples& a, const Samples& b, int count, const SampleLimits& limits, uint8_t* codes) {
                            return ReduceMeanRowAvx2(a.data(), b.data(), count, limits, codes);
                        }};

// Samples over the whole 16 bits, so that every sum wraps as the definition's does, and limits with and without a level
// shift, narrow, wide and with the minimum above the maximum; counts below, at and beyond the vector step.
TEST(TenBitReduction, EachSampleOrMeanIsReducedThenHeldToTheLimits) {
    std::vector<Form> forms{kWholeRow, kWholeMeanRow};
    if (platform::CpuFeatures().avx2) forms.insert(forms.end(), {kRowAvx2, kMeanRowAvx2});
    const SampleLimits limitsOfBytes[] = {
        SampleLimits({0, 1023}, 0).ForBytes(),
        SampleLimits({16, 235}, 0).ForBytes(),
        SampleLimits({-40, 300}, 128).ForBytes(),
        SampleLimits({200, 100}, 0, LimitOrder::MaximumFirst).ForBytes(),
        SampleLimits({300, 150}, 128, LimitOrder::MaximumFirst).ForBytes(),
    };
    std::minstd_rand random(5);
    const auto noise = [&](int count) {
        Samples samples(count);
        for (int16_t& sample : samples) sample = static_cast<int16_t>(random());
        return samples;
    };
    for (const Form& form : forms)
        for (const int count : {1, 31, 32, 33, 64, 95, 960 + 17})
            for (const SampleLimits& limits : limitsOfBytes) {
                const Samples a = noise(count), b = noise(count);
                std::vector<uint8_t> codes(count);
                const int done = form.reduce(a, b, count, limits, codes.data());
                ASSERT_TRUE(done <= count && (done > 0 || count < 32)) << form.name << ", " << count << ": " << done;

                const auto reduced = [](int sample) { return int16_t(int16_t(sample + 2) >> 2); };
                for (int x = 0; x < done; ++x) {
                    const int sample = form.takesMean ? int16_t(int16_t(a[x] + b[x] + 1) >> 1) : a[x];
                    ASSERT_EQ(codes[x], uint8_t(limits.Apply(reduced(sample))))
                        << form.name << ", " << count << " samples, at " << x << ": " << a[x] << ", " << b[x];
                }
            }
}

}  // namespace
}  // namespace conversion
