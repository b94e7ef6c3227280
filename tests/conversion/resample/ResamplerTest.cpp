/*
 * Checks resampling code against references the tests compute themselves: an analytic sinusoid,
 * integer formulas written out by hand, and the plain form of the same filter. Small helpers
 * produce the source lines and an initialised resampler, and Resample turns a ratio into the
 * matching line call, so that one loop over kRatios covers the eight ratios. Other tests pass
 * whole pictures through ResamplePicture, with a formatter where the result is a packed raster.
 * The LinePQ tests rebuild each component with a slow shift register and compare it byte by byte,
 * allowing for the shift that some width pairs have.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "conversion/resample/LinePQ.h"
#include "conversion/resample/Resampler.h"
#include "platform/Platform.h"

namespace conversion {
namespace {

using Line = std::vector<uint8_t>;
using testing::Each;
using enum LinePlane;

// Swings between 28 and 228, so rounding to a byte never clips and a tolerance measures only the
// filter.
double Sinusoid(double position, double period) {
    return 128 + 100 * std::sin(2 * std::numbers::pi * position / period);
}

Line SinusoidLine(int count, double period) {
    Line line(count);
    for (int i = 0; i < count; ++i) line[i] = static_cast<uint8_t>(std::lround(Sinusoid(i, period)));
    return line;
}

// Mostly black and white, so that the filters overshoot.
Line HarshNoise(size_t count) {
    // The length is the seed, so two calls with the same count give the same line. Tests that
    // build their source twice depend on it.
    std::minstd_rand random(count);
    Line line(count);
    // The raw value runs from -256 to 511. Of its 768 possible values 257 clamp to 0 or are 0, and
    // 257 end at 255, which leaves about a third for the greys between.
    for (uint8_t& sample : line) sample = std::clamp<int>(static_cast<int>(random() % 768) - 256, 0, 255);
    return line;
}

// An EXPECT, because a fatal ASSERT can only stand in a function that returns void. After a
// refused InitResampler the resampler is still returned, and the test goes on with it.
std::unique_ptr<CResampler> Make(ResamplerQuality quality, bool plain, const ResamplerSettings& settings) {
    FormatterFactory factory;
    factory.SetUsePlain(plain);
    auto resampler = CreateResampler(factory, quality);
    EXPECT_EQ(resampler->InitResampler(settings), kResampleOk);
    return resampler;
}

// The lowest and highest are the limits of the output at this ratio, not of the source. A constant
// line of 0 comes out of 3 for 4 as 1, and one of 255 comes out of 4 for 3 as 254.
struct Ratio {
    int outputs, inputs;
    uint8_t lowest = 0, highest = 255;
};

constexpr Ratio kRatios[] = {{3, 4, 1}, {2, 3, 1}, {4, 3, 1, 254}, {3, 2, 1, 254}, {1, 4}, {4, 1}, {1, 2}, {2, 1}};

Line Resample(Ratio ratio, const Line& src, bool plain = false, LinePlane plane = Luma) {
    // The settings take the luma width, and a chroma line of 4:2:2 has half as many samples. A Cb
    // line of 240 samples therefore belongs to a width of 480.
    const auto width = static_cast<uint32_t>(plane == Luma ? src.size() : 2 * src.size());
    // One resize mode serves the eight ratios here, because the line method and the table given to
    // it choose the ratio.
    const auto resampler = Make(ResamplerQuality::Quality, plain, {ResizeMode::ThreeQuarters, width});
    // Rounded up to whole groups, since a last group that is only partly filled still yields its
    // full number of outputs. At 3 for 4, 7 samples make 2 groups and so 6 outputs.
    Line dst((src.size() + ratio.inputs - 1) / ratio.inputs * ratio.outputs);
    // The ratio becomes a two-digit number: 3 for 4 is 34, and 1 for 4 is 14. The default takes
    // what is left of kRatios, 2 for 1, so a ratio added there needs its own case.
    switch (10 * ratio.outputs + ratio.inputs) {
        case 34: resampler->DownsampleLine8(src.data(), dst.data(), plane, kTable3For4); break;
        case 23: resampler->DownsampleLine8(src.data(), dst.data(), plane, kTable2For3); break;
        case 43: resampler->UpsampleLine8(src.data(), dst.data(), plane, kTable4For3); break;
        case 32: resampler->UpsampleLine8(src.data(), dst.data(), plane, kTable3For2); break;
        case 14: resampler->QuarterLine8(src.data(), dst.data(), plane, kTable1For4); break;
        case 41: resampler->QuadrupleLine8(src.data(), dst.data(), plane, kTable4For1); break;
        case 12: resampler->HalveLine8(src.data(), dst.data(), plane); break;
        default: resampler->DoubleLine8(src.data(), dst.data(), plane);
    }
    return dst;
}

// Output i is expected at source position i * inputs / outputs: at 3 for 4, output 3 falls on
// input 4. This fixes the phase of the filters as well as their gain.
TEST(QualityResampler, FollowsASinusoid) {
    for (Ratio ratio : kRatios) {
        const Line line = Resample(ratio, SinusoidLine(480, 128));
        // The first 16 and the last 16 outputs are left out, because near the ends a filter needs
        // samples beyond the line, and those do not follow the curve. The shortest output, 120
        // samples at 1 for 4, keeps the unsigned subtraction from wrapping.
        for (size_t i = 16; i < line.size() - 16; ++i)
            ASSERT_NEAR(line[i], Sinusoid(1.0 * i * ratio.inputs / ratio.outputs, 128), 1.0)
                << ratio.outputs << " for " << ratio.inputs;
    }
}

// 240 divides by 1, 2, 3 and 4, so no group is cut short here. Running the Cb plane also covers
// the doubled width in Resample.
TEST(QualityResampler, KeepsConstantsWithinItsLimits) {
    for (Ratio ratio : kRatios)
        for (uint8_t value : {0, 1, 16, 128, 235, 254, 255})
            EXPECT_THAT(Resample(ratio, Line(240, value), false, Cb),
                        Each(std::clamp(value, ratio.lowest, ratio.highest)))
                << ratio.outputs << " for " << ratio.inputs;
}

// The lengths include some that end inside a group: 241 leaves one sample over in groups of 2, 3
// and 4. A line of one sample is nothing but edge.
TEST(QualityResampler, BothClassesGiveTheSameLinesAtAnyLength) {
    for (Ratio ratio : kRatios)
        for (int count : {1, 7, 33, 160, 241, 1920})
            EXPECT_EQ(Resample(ratio, HarshNoise(count)), Resample(ratio, HarshNoise(count), true))
                << ratio.outputs << " for " << ratio.inputs;
}

TEST(QualityResampler, QuadruplesByItsFormulaWithRepeatedEdges) {
    const Line src = HarshNoise(64);
    // Clamping the index repeats the first and the last sample: s(-1) is s(0), and s(64) and s(65)
    // are s(63).
    const auto s = [&](int k) { return src[std::clamp(k, 0, 63)]; };
    Line expected;
    for (int k = 0; k < 64; ++k) {
        // Each set of weights adds up to 512, so adding 256 and shifting by 9 divides with
        // rounding and keeps a flat line flat. The fourth set mirrors the second. The clamp comes
        // after the shift, because the negative weights can take a sum below 0 or above 255.
        for (int sum :
             {23 * s(k - 1) + 466 * s(k) + 23 * s(k + 1), -23 * s(k - 1) + 413 * s(k) + 131 * s(k + 1) - 9 * s(k + 2),
              -23 * s(k - 1) + 279 * s(k) + 279 * s(k + 1) - 23 * s(k + 2),
              -9 * s(k - 1) + 131 * s(k) + 413 * s(k + 1) - 23 * s(k + 2)})
            expected.push_back(std::clamp((sum + 256) >> 9, 0, 255));
    }
    EXPECT_EQ(Resample({4, 1}, src), expected);
}

TEST(QualityResampler, RoundsHalvesAwayFromMidGrey) {
    // The middle phase of 4 for 3 is symmetric, and output 30 lies halfway between inputs 22 and 23.
    for (auto [left, right, expected] : {std::tuple{100, 101, 100}, {200, 201, 201}}) {
        Line step(48, right);
        // Fills inputs 0 to 22, so the step lies exactly between 22 and 23. The exact results are
        // 100.5, which must go down to 100, and 200.5, which must go up to 201.
        std::fill_n(step.begin(), 23, left);
        EXPECT_EQ(Resample({4, 3}, step)[30], expected);
    }
}

TEST(LineFilter, EveryVectorFormMatchesThePlainOne) {
    const Line noise = HarshNoise(500);
    for (const VectorFilters* filters : {&kSse2LineFilters, &kAvx2LineFilters}) {
        // Calling the AVX2 forms on a processor without them would end the program with an illegal
        // instruction, so only the SSE2 set is tested there.
        if (filters == &kAvx2LineFilters && !platform::CpuFeatures().avx2) continue;
        for (OutputRule rule : {kUnsignedRule, OutputRule{true, 1, 254}}) {
            std::vector<int16_t> padded;
            // The centred rule takes samples around zero at four times the scale: 0 becomes -512,
            // 128 becomes 0 and 255 becomes 508. Both rules thus filter the same picture.
            for (int sample : noise) padded.push_back(rule.centred ? 4 * sample - 512 : sample);
            for (int i = 0; i < kVectorTableCount; ++i) {
                const PolyLineCoefficientTable& table = *kVectorTables[i];
                // 101 is odd, so a form that handles several groups at once is left with a
                // remainder. Both outputs start as zeros, which keeps the comparison defined.
                Line plain(101 * table.phaseCount), vector = plain;
                FilterLinePlain(padded.data(), 101, table, rule, plain.data());
                filters->forTable[i](padded.data(), 101, table, rule, vector.data());
                EXPECT_EQ(vector, plain) << "table " << i;
            }
        }
    }
}

// Planar 4:2:2 whose luma lines are `first`, `first + step` and so on, with constant Cb and Cr.
template <class Sample>
std::vector<Sample> Picture(int width, int lines, int first, int step, int cb, int cr) {
    // The planes follow each other as Y, Cb, Cr without padding, and a chroma plane has width / 2
    // samples a line. The whole picture is therefore 2 * width * lines samples.
    std::vector<Sample> planes;
    for (int line = 0; line < lines; ++line) planes.insert(planes.end(), width, first + line * step);
    for (int chroma : {cb, cr}) planes.insert(planes.end(), width / 2 * lines, chroma);
    return planes;
}

// The callers set tenBit for int16_t sources and clear it for byte sources. The output is two
// bytes a pixel in either case, so a row of 64 pixels takes 128 bytes.
std::unique_ptr<CDCTOutputFormatter> CbYCrYFormatter(uint16_t width, bool tenBit) {
    auto formatter = FormatterFactory().CreateOutputFormatter(DF_ComponentType_t::Byte, DF_Resolution_t::Full, tenBit,
                                                              DF_ColorSpace_t::YCbCr601);
    formatter->Init({.width = width,
                     .lines = 4,
                     .pictureStructure = DF_BufferFieldOrder_t::Progressive,
                     .componentOrder = DF_ColorComponentOrder_t::CbYCrY,
                     .resolution = DF_Resolution_t::Full,
                     .chromaFormat = DF_ChromaSubSampling_t::Chroma422});
    return formatter;
}

TEST(QualityResampler, ShrinksARegionOfSixteenBitPlanes) {
    const auto resampler = Make(ResamplerQuality::Quality, false, {ResizeMode::TwoThirds, 96, 64, 3});
    std::vector<int16_t> src = Picture<int16_t>(96, 3, -600, 598, 6, 511);
    std::vector<int16_t> dst = Picture<int16_t>(64, 3, 0, 0, 0, 0);
    const ResampleRegion region{0, 3};
    ASSERT_EQ(resampler->ResamplePicture(src.data(), dst.data(), nullptr, &region), kResampleOk);
    // The luma lines are -600, -2 and 596. Results are multiples of 4 held between -508 and 507:
    // -2 lies halfway between -4 and 0 and goes to -4, away from zero, and the Cb of 6 goes to 8
    // in the same way. The Cr of 511 ends at the upper limit.
    std::vector<int16_t> expected = Picture<int16_t>(64, 3, -508, 504, 8, 507);
    // Overwrites the third luma line, which starts at 2 * 64. Picture can only step evenly and
    // would have put 500 there instead of the limit.
    std::fill_n(expected.begin() + 128, 64, 507);
    EXPECT_EQ(dst, expected);
    // The last source sample was 511 before the call. ResamplePicture changes its source, so a
    // caller cannot count on finding the picture as it was.
    EXPECT_EQ(src.back(), 508);
}

TEST(QualityResampler, StretchesIntoTheLinesOfTheFieldOrder) {
    using enum DF_BufferFieldOrder_t;
    constexpr int kRowBytes = 128;
    // rows[n] is the raster row in which picture line n must land. With two fields of two lines
    // and a gap of one row between them, the fields take rows 0 and 1 and rows 3 and 4. That is
    // why the raster has five rows.
    for (auto [order, rows] : {std::pair{Progressive, std::array{0, 1, 2, 3}},
                               {Field1ThenField2, {0, 3, 1, 4}},
                               {OddThenEvenLines, {3, 0, 4, 1}}}) {
        const ResamplerSettings settings{.resizeMode = ResizeMode::ThreeQuarters,
                                         .inWidth = 48,
                                         .outWidth = 64,
                                         .inHeight = 4,
                                         .widthsDiffer = true,
                                         .offsetInput = true,
                                         .pictureStructure = order,
                                         .fieldOffset = kRowBytes};
        std::vector<int16_t> src = Picture<int16_t>(48, 4, 400, 40, 200, 800);
        Line raster(5 * kRowBytes);
        const ResampleRegion region{.lineCount = 4, .raster = raster.data()};
        ASSERT_EQ(Make(ResamplerQuality::Quality, false, settings)
                      ->ResamplePicture(src.data(), nullptr, CbYCrYFormatter(64, true).get(), &region),
                  kResampleOk);
        for (int line = 0; line < 4; ++line) {
            const auto end = raster.begin() + (rows[line] + 1) * kRowBytes;
            // Reads Cb, Y and Cr of the last pixel pair, so a stretch that stops short of the
            // row's end fails too. The source values are four times the bytes: 200, 400 + 40 *
            // line and 800 become 50, 100 + 10 * line and 200.
            EXPECT_THAT(Line(end - 4, end - 1), testing::ElementsAre(50, 100 + 10 * line, 200)) << CodeOf(order);
        }
    }
}

TEST(DraftResampler, StreamingAndVectorFormsStretchAlike) {
    for (auto [mode, modulus] : {std::pair{ResizeMode::ThreeQuarters, 4u}, {ResizeMode::TwoThirds, 3u}}) {
        // Gives 720 for modulus 4 and 640 for modulus 3. The phase step over the modulus must
        // equal the input width over 960, here 3/4 and 2/3, or the streaming form would run at
        // another ratio than the widths say.
        const uint32_t width = 960 / modulus * (modulus - 1);
        const ResamplerSettings settings{.resizeMode = mode,
                                         .inWidth = width,
                                         .outWidth = 960,
                                         .inHeight = 2,
                                         .resolution = DF_Resolution_t::Half,
                                         .phaseModulus = modulus,
                                         .phaseStep = modulus - 1,
                                         .phaseDivisor = 2048,
                                         .tapCount = 8};
        Line src = HarshNoise(4 * width);
        // Only the second luma line becomes a sinusoid. The noise around it tests that both forms
        // agree, and the sinusoid that they are right.
        std::copy_n(SinusoidLine(width, 128).begin(), width, src.begin() + width);
        Line rasters[2];
        for (bool plain : {false, true}) {
            rasters[plain].resize(2 * 1920);
            const ResampleRegion region{.lineCount = 2, .raster = rasters[plain].data()};
            ASSERT_EQ(Make(ResamplerQuality::Draft, plain, settings)
                          ->ResamplePicture(src.data(), nullptr, CbYCrYFormatter(960, false).get(), &region),
                      kResampleOk);
        }
        EXPECT_EQ(rasters[0], rasters[1]);
        // 1920 skips the first output row, and 2 * x + 1 picks the luma byte out of CbYCrY.
        for (int x = 8; x < 952; ++x)
            ASSERT_NEAR(rasters[0][1920 + 2 * x + 1], Sinusoid(1.0 * x * width / 960, 128), 3) << x;
    }
}

TEST(DraftResampler, DecimatesLumaAndInterleavedChromaByTwoThirds) {
    const auto resampler = Make(ResamplerQuality::Draft, false, {ResizeMode::TwoThirds});
    const Line src = SinusoidLine(1440, 256);
    for (auto [plane, step] : {std::pair{Luma, 1}, {Cb, 2}}) {
        Line dst(960 / step);
        resampler->DecimateLineTwoThirds(src.data(), dst.data(), plane);
        // Output i lies at 1.5 * i - 0.25 samples of its own component: output 1 of luma at byte
        // 1.25, and of Cb, which takes every second byte, at 2.5. Output 0 would lie before the
        // line, so the check starts at 1.
        for (size_t i = 1; i < dst.size(); ++i) ASSERT_NEAR(dst[i], Sinusoid((1.5 * i - 0.25) * step, 256), 1.2) << i;
    }
}

TEST(Resampler, RefusesMissingArgumentsAndUnusableSettings) {
    const auto formatter = CbYCrYFormatter(64, false);
    Line memory(256);
    const ResampleRegion region{.lineCount = 1, .raster = memory.data()};
    for (ResamplerQuality quality : {ResamplerQuality::Draft, ResamplerQuality::Quality}) {
        const auto resampler = CreateResampler(FormatterFactory(), quality);
        // The arguments are complete here, so the refusal can only come from the missing
        // InitResampler.
        EXPECT_EQ(resampler->ResamplePicture(memory.data(), nullptr, formatter.get(), &region), kResampleBadSettings);
        EXPECT_EQ(resampler->InitResampler({ResizeMode{5}}), kResampleBadSettings);
        // Settings must be accepted before the next two calls, so that a missing argument is the
        // only thing left to refuse.
        EXPECT_EQ(resampler->InitResampler({.resizeMode = ResizeMode::OneQuarter, .widthsDiffer = true}), kResampleOk);
        EXPECT_EQ(resampler->ResamplePicture(memory.data(), nullptr, formatter.get(), nullptr),
                  kResampleMissingArgument);
        EXPECT_EQ(resampler->ResamplePicture(memory.data(), nullptr, nullptr, &region), kResampleMissingArgument);
    }
    // Without phase values the streaming filter would never end.
    const auto streaming =
        Make(ResamplerQuality::Draft, true,
             {.resizeMode = ResizeMode::TwoThirds, .inWidth = 8, .resolution = DF_Resolution_t::Half});
    // Make has already seen InitResampler accept these settings, so it is ResamplePicture that has
    // to refuse them.
    EXPECT_EQ(streaming->ResamplePicture(memory.data(), nullptr, formatter.get(), &region), kResampleBadSettings);
}

constexpr std::pair<int, int> kWidthPairs[] = {{720, 352}, {352, 720}, {352, 360}, {352, 180}, {720, 288},
                                               {288, 720}, {288, 360}, {288, 180}, {720, 180}};

// One component through a shift register, a sample at a time.
Line StreamByDefinition(const Line& line, size_t first, size_t stride, const ResampleTablePQ& table, int outputs) {
    // history[0] is the newest sample. Filling the register with the first sample repeats the left
    // edge.
    std::array<int, 8> history;
    history.fill(line[first]);
    // The phase grows by q for each output and drops by p for each sample shifted in, so p outputs
    // use up q inputs. Once advance returns, the phase is below p and can index the rows.
    int phase = table.p + table.p / 2;
    size_t consumed = 0;
    const auto advance = [&] {
        for (; phase >= table.p; phase -= table.p) {
            std::shift_right(history.begin(), history.end(), 1);
            // The index stops at the component's last sample, which repeats the right edge for as
            // long as outputs are wanted.
            history[0] = line[first + std::min(consumed++, line.size() / stride - 1) * stride];
        }
    };
    // Runs without output until at least four samples are in, which brings the first sample to the
    // middle of the eight taps.
    for (advance(); consumed < 4; advance()) phase += table.q;
    Line out;
    for (int i = 0; i < outputs; ++i, phase += table.q) {
        advance();
        // 1024 is half of 2048, so the shift by 11 rounds to the nearest value.
        out.push_back(std::clamp(
            std::inner_product(history.begin(), history.end(), table.rows[phase].begin(), 1024) >> 11, 0, 255));
    }
    return out;
}

// With a lag of 1 output i must equal stream value i - 1, and output 0 repeats value 0. With a lag
// of -1 it must equal value i + 1, which is why the stream is made one value longer than the line.
void ExpectComponent(const Line& src, const Line& dst, size_t first, size_t stride, const ResampleTablePQ& table,
                     int lag, size_t from = 0) {
    const Line stream = StreamByDefinition(src, first, stride, table, static_cast<int>(dst.size() / stride) + 1);
    for (size_t i = from; i < dst.size() / stride; ++i)
        ASSERT_EQ(dst[first + i * stride], stream[std::max(static_cast<int>(i) - lag, 0)])
            << "byte " << first << " of sample " << i;
}

TEST(LinePQ, EveryComponentIsItsOwnStreamAtItsAlignment) {
    for (auto [from, to] : kWidthPairs) {
        SCOPED_TRACE(testing::Message() << from << " to " << to);
        const ResampleTablePQ& table = *FindResampleTablePQ(from, to);
        // The lag is 1 for 352 to 720 and 352 to 180, -1 for 288 to 720, and 0 for the other
        // pairs.
        const int lag = from == 352 && to != 360 ? 1 : from == 288 && to == 720 ? -1 : 0;
        for (bool flag : {false, true}) {
            const Line yuv = HarshNoise(2 * from), rgb = HarshNoise(4 * from);
            Line out(2 * to);
            ResampleLinePQ(yuv.data(), out.data(), table, flag);
            ExpectComponent(yuv, out, flag, 2, table, lag);
            // The flag moves luma to byte 1 of each pair and chroma to bytes 0 and 2 of each four.
            // Without it luma is at byte 0 and chroma at 1 and 3.
            for (size_t chroma : {0, 2}) ExpectComponent(yuv, out, chroma + !flag, 4, table, lag);

            out = Line(4 * to);
            ResampleLinePQRgb32(rgb.data(), out.data(), table, flag);
            for (size_t colour : {0 + flag, 1 + flag, 2 + flag}) {
                // When widening, the first pixel is a copy of the source's first pixel and not a
                // filtered one. It is left out here and checked on the next line.
                ExpectComponent(rgb, out, colour, 4, table, to > from, to > from);
                EXPECT_TRUE(to < from || out[colour] == rgb[colour]);
            }
            // The byte that carries no colour is the first of each pixel with the flag and the
            // last without it. It must be 255 whatever the source holds there.
            EXPECT_EQ(out[out.size() - (flag ? 4 : 1)], 255);
        }
    }
}

TEST(LinePQ, KeepsConstants) {
    for (auto [from, to] : kWidthPairs) {
        for (uint8_t value : {0, 16, 235, 255}) {
            Line out(2 * to);
            ResampleLinePQ(Line(2 * from, value).data(), out.data(), *FindResampleTablePQ(from, to), true);
            EXPECT_THAT(out, Each(value)) << from << " to " << to;
        }
    }
}

TEST(LinePQ, ASinusoidSurvivesTheWayTo352AndBack) {
    Line raster(2 * 720), coded(2 * 352), back(2 * 720);
    // Odd bytes are luma at pixel i / 2. Even bytes are chroma at sample i / 4, so bytes 4 and 6,
    // a Cb and a Cr, both take position 1.
    for (int i = 0; i < 2 * 720; ++i)
        raster[i] = static_cast<uint8_t>(std::lround(Sinusoid(i % 2 ? i / 2 : i / 4, 64)));
    ResampleLinePQ(raster.data(), coded.data(), kTable720To352, true);
    ResampleLinePQ(coded.data(), back.data(), kTable352To720, true);
    for (int i = 40; i < 2 * 720 - 40; ++i) ASSERT_NEAR(back[i], raster[i], 2) << i;
}

}  // namespace
}  // namespace conversion
