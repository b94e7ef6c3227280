// The merges of planar rows into a stream, each vector form and the whole line, against the limits and the mean worked
// sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "conversion/formatter/yuv/Interleave.h"
#include "platform/Platform.h"

namespace conversion {
namespace {

using Bytes = std::vector<uint8_t>;

// Keeps the low byte of each draw, so all 256 codes can occur, including those outside the
// narrower limits. The generator is taken by reference and moves on, so successive calls give
// different rows.
Bytes Noise(size_t count, std::minstd_rand& random) {
    Bytes bytes(count);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

// One line of 4:2:2 input plus a second pair of chroma rows for the forms that take the mean.
// `pixels` has to be even, since each chroma row holds one sample for two pixels and an odd count
// would lose the last one.
struct Rows {
    Rows(int pixels, std::minstd_rand& random)
        : y(Noise(pixels, random)),
          cb(Noise(pixels / 2, random)),
          cr(Noise(pixels / 2, random)),
          lowerCb(Noise(pixels / 2, random)),
          lowerCr(Noise(pixels / 2, random)) {}

    // Both views point into the vectors below, so they hold only as long as this object lives and
    // its vectors keep their size.
    PlanarRow<const uint8_t> Upper() const { return {y.data(), cb.data(), cr.data()}; }
    LowerChroma Lower() const { return {lowerCb.data(), lowerCr.data()}; }

    Bytes y, cb, cr, lowerCb, lowerCr;
};

// A form merges `pixels` of the rows, with or without the mean, and returns how many it did.
template <typename Sample>
struct Form {
    const char* name;
    // Tells the check whether to expect the mean of the upper and lower chroma or the upper chroma
    // alone.
    bool takesMean;
    // A plain function pointer, so the wrappers below bring functions with different parameters to
    // this one signature.
    int (*merge)(const Rows& rows, int pixels, PairOrder order, Range limits, Sample* stream, Stores stores);
};

// Reports all pixels as done, so the check covers the whole line, including whatever is left after
// the last full vector.
template <typename Sample>
int WholeLine(const Rows& rows, int pixels, PairOrder order, Range limits, Sample* stream, Stores stores) {
    MergeBytes(rows.Upper(), pixels, order, limits, stream, stores);
    return pixels;
}

// Passes on the count that the vector form itself returns. It may stop short of `pixels`, and the
// check then looks no further than that count.
template <typename Sample, auto kVectors>
int Vectors(const Rows& rows, int pixels, PairOrder order, Range limits, Sample* stream, Stores stores) {
    return kVectors(rows.Upper(), pixels, order, limits, stream, stores);
}

int WholeLineOfMean(const Rows& rows, int pixels, PairOrder order, Range limits, uint8_t* stream, Stores stores) {
    MergeBytesOfMean(rows.Upper(), rows.Lower(), pixels, order, limits, stream, stores);
    return pixels;
}

template <auto kVectors>
int VectorsOfMean(const Rows& rows, int pixels, PairOrder order, Range limits, uint8_t* stream, Stores stores) {
    return kVectors(rows.Upper(), rows.Lower(), pixels, order, limits, stream, stores);
}

template <typename Sample>
std::vector<Form<Sample>> Forms() {
    // An AVX2 form may be called only where the processor has those instructions; elsewhere it
    // would stop the test run with an illegal instruction.
    const bool avx2 = platform::CpuFeatures().avx2;
    std::vector<Form<Sample>> forms{{"MergeBytes", false, WholeLine<Sample>},
                                    {"MergeBytesSse2", false, Vectors<Sample, MergeBytesSse2<Sample>>}};
    if (avx2) forms.push_back({"MergeBytesAvx2", false, Vectors<Sample, MergeBytesAvx2<Sample>>});
    // The forms of the mean write bytes only, so their wrappers do not fit the pointer type of a
    // 16-bit form. The constant condition keeps this branch from being compiled for wider samples.
    if constexpr (sizeof(Sample) == 1) {
        forms.push_back({"MergeBytesOfMean", true, WholeLineOfMean});
        forms.push_back({"MergeBytesOfMeanSse2", true, VectorsOfMean<MergeBytesOfMeanSse2>});
        if (avx2) forms.push_back({"MergeBytesOfMeanAvx2", true, VectorsOfMean<MergeBytesOfMeanAvx2>});
    }
    return forms;
}

// Widths below, at and beyond the vector loops' steps, so that the tails after them are reached as well. Codes that are
// to be streamed are so only where the stream is aligned.
template <typename Sample>
void ExpectEachCodeHeldToTheLimitsAndWidened() {
    // The fixed seed makes a failure repeatable. One generator serves all the loops, so adding or
    // reordering cases changes the data of those that follow.
    std::minstd_rand random(7);
    for (const Form<Sample>& form : Forms<Sample>())
        for (const int pixels : {2, 30, 32, 34, 64, 96, 126, 1920 + 18})
            for (const PairOrder order : {PairOrder::CbYCrY, PairOrder::YCbYCr})
                for (const Range limits : {Range{0, 255}, Range{1, 254}, Range{16, 235}})
                    for (const auto& [stores, misalignment] :
                         {std::pair{Stores::Cached, 0}, {Stores::Streamed, 0}, {Stores::Streamed, 1}}) {
                        const Rows rows(pixels, random);
                        // Two samples per pixel, one luma and one chroma. The misalignment counts
                        // samples, not bytes, so for 16-bit samples an offset of 1 moves the
                        // stream by two bytes.
                        std::vector<Sample> buffer(2 * pixels + misalignment);
                        const std::span<Sample> stream = std::span(buffer).subspan(misalignment);
                        const int done = form.merge(rows, pixels, order, limits, stream.data(), stores);
                        // Two pixels share a chroma pair, so a form must stop at an even pixel. It
                        // may do nothing on a line shorter than 64 pixels, but from 64 on it has
                        // to do some, or the loop below would pass without checking anything.
                        ASSERT_TRUE(done % 2 == 0 && done <= pixels && (done > 0 || pixels < 64))
                            << form.name << ", " << pixels << " pixels: " << done;

                        const auto code = [&](int value) {
                            // The limits apply to the 8-bit code before it is widened. With limits
                            // 16 to 235, a value of 250 becomes 235, which is stored as 235 in a
                            // byte and as 235 * 256 = 60160 in a 16-bit sample.
                            return std::clamp(value, limits.min, limits.max) << 8 * (sizeof(Sample) - 1);
                        };
                        const int lumaAt = order == PairOrder::YCbYCr ? 0 : 1;
                        for (int x = 0; x < done; ++x) {
                            const Bytes& upper = x % 2 == 0 ? rows.cb : rows.cr;
                            const Bytes& lower = x % 2 == 0 ? rows.lowerCb : rows.lowerCr;
                            // The mean is taken first and limited afterwards, in `code`. Rows
                            // holding 10 and 13 give (10 + 13 + 1) / 2 = 12.
                            const int chroma = form.takesMean ? (upper[x / 2] + lower[x / 2] + 1) / 2 : upper[x / 2];
                            ASSERT_EQ(stream[2 * x + lumaAt], code(rows.y[x]))
                                << form.name << (stores == Stores::Streamed ? ", streamed" : "") << ", off by "
                                << misalignment << ", luma " << x;
                            // Chroma takes the place beside the luma, Cb at even pixels and Cr at
                            // odd ones. In CbYCrY order pixel 3 has its luma at index 7 and cr[1]
                            // at index 6.
                            ASSERT_EQ(stream[2 * x + 1 - lumaAt], code(chroma))
                                << form.name << (stores == Stores::Streamed ? ", streamed" : "") << ", off by "
                                << misalignment << ", chroma " << x;
                        }
                    }
}

TEST(MergeBytes, EachCodeIsHeldToTheLimitsAndChromaMayBeTheMeanOfTwoRowsRoundedUp) {
    ExpectEachCodeHeldToTheLimitsAndWidened<uint8_t>();
}

TEST(MergeBytes, LevelsAreTheLimitedCodesInTheHighByte) { ExpectEachCodeHeldToTheLimitsAndWidened<uint16_t>(); }

}  // namespace
}  // namespace conversion

namespace conversion {
namespace {

using SplitForm = int (*)(const uint8_t*, int, PairOrder, Reduction, PlanarRow<int16_t>);

int WholeSplit(const uint8_t* levels, int pixels, PairOrder order, Reduction reduction, PlanarRow<int16_t> samples) {
    SplitLevels(levels, pixels, order, reduction, samples);
    return pixels;
}

// Levels as a raster may hold them, `misalignment` bytes off a 16-byte boundary.
class Levels {
public:
    Levels(int count, int misalignment, std::minstd_rand& random)
        : bytes_(Noise(sizeof(uint16_t) * count + misalignment, random)), misalignment_(misalignment) {}

    const uint8_t* data() const { return bytes_.data() + misalignment_; }
    // Reads through LoadSample from a byte pointer, because a level may start at an odd address
    // here.
    int operator[](int i) const { return LoadSample<uint16_t>(data(), i); }

private:
    Bytes bytes_;
    int misalignment_;
};

TEST(SplitLevels, EachLevelIsShiftedDownAndMayBeRoundedToItsComponent) {
    std::vector<SplitForm> forms{WholeSplit, SplitLevelsSse2};
    if (platform::CpuFeatures().avx2) forms.push_back(SplitLevelsAvx2);
    std::minstd_rand random(11);
    // The index names the form in failure messages: 0 is the whole line, 1 is SSE2 and 2 is AVX2.
    for (size_t form = 0; form < forms.size(); ++form)
        for (const int pixels : {2, 30, 32, 34, 64, 96, 126, 1920 + 18})
            for (const PairOrder order : {PairOrder::CbYCrY, PairOrder::YCbYCr})
                for (const Reduction reduction : {Reduction{2, false}, Reduction{6, true}, Reduction{8, true}})
                    for (const int misalignment : {0, 1}) {
                        const Levels stream(2 * pixels, misalignment, random);
                        std::vector<int16_t> y(pixels), cb(pixels / 2), cr(pixels / 2);
                        const int done =
                            forms[form](stream.data(), pixels, order, reduction, {y.data(), cb.data(), cr.data()});
                        ASSERT_TRUE(done % 2 == 0 && done <= pixels && (done > 0 || pixels < 64))
                            << "form " << form << ", " << pixels << " pixels: " << done;

                        // Half of the divisor, added before the shift to round to nearest: 32 for
                        // a shift of 6, 128 for a shift of 8. The sum is worked in int and is not
                        // limited afterwards, so level 65535 shifted by 8 is expected as (65535 +
                        // 128) >> 8 = 256, not 255 and not a sum wrapped at 16 bits.
                        const int half = reduction.rounds ? 1 << (reduction.shift - 1) : 0;
                        const auto code = [&](int level) { return (level + half) >> reduction.shift; };
                        const int lumaAt = order == PairOrder::YCbYCr ? 0 : 1;
                        for (int x = 0; x < done; ++x) {
                            const std::vector<int16_t>& chroma = x % 2 == 0 ? cb : cr;
                            ASSERT_EQ(y[x], code(stream[2 * x + lumaAt])) << "form " << form << ", luma " << x;
                            ASSERT_EQ(chroma[x / 2], code(stream[2 * x + 1 - lumaAt]))
                                << "form " << form << ", chroma " << x;
                        }
                    }
}

}  // namespace
}  // namespace conversion
