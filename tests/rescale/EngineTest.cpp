#include <gmock/gmock.h>

#include "rescale/Engine.h"
#include "rescale/KernelTables.h"
#include "rescale/ResizeOps.h"
#include "rescale/kernels/Weights.h"
#include "tests/rescale/ExactResampler.h"

namespace rescale::test {
namespace {

struct Layout {
    int channels;
    int pixelStep;
    bool planar = false;
};

struct Case {
    const char* name;
    RESIZE_SIZE srcSize;
    AxisScale x, y;
    RESIZE_RECT srcRect = {0, 0, 99, 99};
    bool bottomUp = false;
};

constexpr RESIZE_SIZE kDstSize{37, 29};
constexpr RESIZE_RECT kDstRect{0, 1, 36, 27};

std::vector<Case> Cases() {
    std::vector<Case> cases = {
        {"identity", {20, 15}, {1, 0}, {1, 0}},
        {"up", {13, 9}, {2.7, 0}, {3.1, 0}},
        {"down", {61, 47}, {0.43, 0}, {0.37, 0}},
        {"down, skipping rows", {90, 90}, {0.15, 0}, {0.11, 0}},
        {"down by blocks", {50, 42}, {0.25, 0}, {0.5, 0}},
        {"down by blocks over every edge", {48, 30}, {0.25, 0.5}, {1.0 / 3, 1 + 1.0 / 3}},
        {"shifted", {31, 23}, {0.8, 3.3}, {0.7, -1.6}},
        {"part of the source", {40, 40}, {0.9, -4.2}, {0.6, 0.3}, {7, 5, 20, 22}},
        {"bottom up", {24, 31}, {0.75, 0.2}, {0.85, 0}, {0, 0, 99, 99}, true},
        {"far down from a narrow rectangle", {300, 40}, {0.0011, 0.335}, {0.03, 1.2}, {150, 10, 1, 1}},
    };
    for (int size = 1; size <= 6; ++size) {
        cases.push_back({"small, up", {size, 7 - size}, {4.4, 0}, {3.3, 1}});
        cases.push_back({"small, down", {size, size}, {0.9, 0}, {0.8, 1}});
    }
    return cases;
}

template <class Sample>
double Tolerance(ResizeInterpolation family) {
    if (family == kNearest) return 0;
    if (family == kLinear && std::is_integral_v<Sample>) return sizeof(Sample) == 1 ? 0.54 : 9;
    return SampleRange<Sample>::Tolerance(family == kLanczos ? 2e-4 : 1e-5);
}

// Compares every sample of the destination image: those outside the area must be as they were.
template <class Sample>
testing::AssertionResult MatchesDefinition(Image<Sample>& src, Image<Sample>& dst, Image<Sample> before, Layout layout,
                                           const Case& test, const RESIZE_GEOMETRY& area) {
    const auto inside = [](const AxisGeometry& axis, int d) { return d >= axis.first && d < axis.first + axis.count; };
    for (int y = 0; y < kDstSize.height; ++y) {
        const Taps rows = TapsOf(area.family, test.y, y);
        for (int x = 0; x < kDstSize.width; ++x) {
            const Taps columns = inside(area.y, y) && inside(area.x, x) ? TapsOf(area.family, test.x, x) : Taps{};
            for (int c = 0; c < layout.pixelStep; ++c) {
                const bool written = !columns.empty() && c < layout.channels;
                const double expected = written ? src.Resample(columns, rows, c) : before.At(x, y, c);
                if (std::abs(dst.At(x, y, c) - expected) <= (written ? Tolerance<Sample>(area.family) : 0)) continue;
                return testing::AssertionFailure()
                       << +dst.At(x, y, c) << " for " << expected << " at " << x << ',' << y << ',' << c;
            }
        }
    }
    return testing::AssertionSuccess();
}

template <class Sample>
void CheckResize(SampleType type, ResizeInterpolation family, Layout layout, const Case& test) {
    RESIZE_GEOMETRY geometry;
    ASSERT_EQ(CheckResizeArgs({test.srcSize, test.srcRect, kDstRect, test.x, test.y, family}, geometry), kOk);
    int size = 0;
    ASSERT_EQ(ResizeGetBufferSize(&test.srcRect, &kDstRect, layout.channels, family, &size), kOk);
    std::vector<uint8_t> buffer(1 + size);

    std::vector<Image<Sample>> src, dst;
    for (int plane = 0; plane < (layout.planar ? layout.channels : 1); ++plane) {
        src.emplace_back(test.srcSize, layout.pixelStep, test.bottomUp, 10 + plane);
        dst.emplace_back(kDstSize, layout.pixelStep, test.bottomUp);
    }
    const Image<Sample> before = dst[0];
    const ptrdiff_t bytes = sizeof(Sample);
    ResizeImages images{
        {},   test.srcSize, src[0].Step() * bytes, {}, dst[0].Step() * bytes, layout.pixelStep, layout.channels,
        type, layout.planar};
    for (size_t plane = 0; plane < src.size(); ++plane) {
        images.src[plane] = src[plane].Origin();
        images.dst[plane] = dst[plane].Origin();
    }
    ResizeEngine(images, geometry, &buffer[1]);
    for (size_t plane = 0; plane < src.size(); ++plane)
        EXPECT_TRUE(MatchesDefinition(src[plane], dst[plane], before, layout, test, geometry))
            << "type " << type << ", plane " << plane;
}

class Families : public testing::TestWithParam<ResizeInterpolation> {};

TEST_P(Families, FollowTheirDefinitionForEverySampleTypeLayoutAndGeometry) {
    for (const Case& test : Cases()) {
        if (GetParam() == kSuperSampling && (test.x.factor >= 1 || test.y.factor >= 1)) continue;
        for (Layout layout : {Layout{1, 1}, {3, 3}, {3, 4}, {4, 4}, {3, 1, true}, {4, 1, true}}) {
            SCOPED_TRACE(testing::Message() << test.name << ", width " << test.srcSize.width << ", " << layout.channels
                                            << " in " << layout.pixelStep);
            CheckResize<uint8_t>(kU8, GetParam(), layout, test);
            CheckResize<uint16_t>(kU16, GetParam(), layout, test);
            CheckResize<float>(kF32, GetParam(), layout, test);
            CheckResize<int16_t>(kS16, GetParam(), layout, test);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, Families,
                         testing::Values(kNearest, kLinear, kCubicLagrange, kCubicBSpline, kCubicCatmullRom,
                                         kCubicMitchell, kSuperSampling, kLanczos));

TEST(Engine, SuperSamplingKeepsFullScaleAtHugeRatios) {
    // Single precision overshoots at the first ratio, and 32 bits overflow at the second.
    for (double ratio : {520.5, 300.0}) {
        const RESIZE_SIZE size{1041, 1041};
        const RESIZE_RECT whole{0, 0, size.width, size.height};
        const std::vector<uint16_t> white(size.width * size.height, 65535);
        std::vector<uint16_t> dst(4);
        std::vector<float> buffer(2 * size.width);
        RESIZE_GEOMETRY geometry;
        ASSERT_EQ(
            CheckResizeArgs({size, whole, {0, 0, 2, 2}, {1 / ratio, 0}, {1 / ratio, 0}, kSuperSampling}, geometry),
            kOk);
        ResizeEngine({{white.data()}, size, 2 * size.width, {dst.data()}, 4, 1, 1, kU16}, geometry, buffer.data());
        EXPECT_EQ(dst, std::vector<uint16_t>(4, 65535)) << ratio;
    }
}

TEST(Engine, StoredSamplesRoundHalvesAwayFromZeroAndSaturate) {
    for (auto [value, byte, word] : {std::tuple{0.49999997f, 1, 1},
                                     {0.4999998f, 0, 0},
                                     {2.5f, 3, 3},
                                     {2.4999998f, 2, 2},
                                     {-0.4f, 0, 0},
                                     {-2.5f, 0, -3},
                                     {254.5f, 255, 255},
                                     {4e4f, 255, 32767},
                                     {-4e4f, 0, -32768}}) {
        EXPECT_EQ(StoreSample<uint8_t>(value), byte) << value;
        EXPECT_EQ(StoreSample<int16_t>(value), word) << value;
    }
}

TEST(Engine, WeightsHaveTheirExactValues) {
    const float fractions[] = {0.25f, 0.5f};
    TapWeights<4> cubic;
    CubicWeights4(fractions, 1, &cubic);
    EXPECT_EQ(cubic, (TapWeights<4>{-0.0546875f, 0.8203125f, 0.2734375f, -0.0390625f}));
    CubicWeights6(fractions, 1, &cubic);
    EXPECT_EQ(cubic, (TapWeights<4>{-0.0703125f, 0.8671875f, 0.2265625f, -0.0234375f}));
    TapWeights<6> lanczos;
    LanczosWeights(fractions + 1, 1, &lanczos);
    EXPECT_THAT(lanczos, testing::Pointwise(testing::FloatNear(1e-8f), {0.02445653f, -0.13586956f, 0.61141306f,
                                                                        0.61141306f, -0.13586956f, 0.02445653f}));
}

// Single precision is not associative, so the order in which the Lanczos passes add their six products is part of
// their result: a one-channel row is added from the last tap down, packed pixels from the first tap up, and the
// vertical pass from the first tap up.
TEST(Engine, LanczosAddsItsProductsInItsOwnOrder) {
    constexpr int kSize = 12, kCount = 5, kTaps = 6;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-1, 1);
    const float fractions[kCount] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
    TapWeights<kTaps> weights[kCount];
    LanczosWeights(fractions, kCount, weights);
    const int32_t indices[kCount] = {2, 3, 5, 6, 8};

    for (const int channels : {1, 4}) {
        std::vector<float> src(kSize * kSize * channels), dst(kCount * kCount * channels);
        for (float& sample : src) sample = noise(random);
        std::vector<std::vector<float>> rows(kTaps, std::vector<float>(kCount * channels));
        const ptrdiff_t srcStep = kSize * channels, dstStep = kCount * channels;
        RowKernelArgs args{{src.data(), {kSize, kSize}, srcStep, dst.data(), dstStep, channels, channels},
                           {kCount, indices, weights},
                           {kCount, indices, weights}};
        for (int tap = 0; tap < kTaps; ++tap) args.buffers[tap] = rows[tap].data();
        ResizeRowKernelTable[(channels == 1 ? kLanczosC1Slots : kLanczosPackedSlots) + kF32](args);

        const auto horizontal = [&](int row, int x, int c) {
            const auto product = [&](int tap) {
                return src[row * srcStep + (indices[x] + tap - 2) * channels + c] * weights[x][tap];
            };
            float sum = product(channels == 1 ? kTaps - 1 : 0);
            for (int n = 1; n < kTaps; ++n) sum += product(channels == 1 ? kTaps - 1 - n : n);
            return sum;
        };
        for (int y = 0; y < kCount; ++y) {
            for (int x = 0; x < kCount; ++x) {
                for (int c = 0; c < channels; ++c) {
                    float sum = horizontal(indices[y] - 2, x, c) * weights[y][0];
                    for (int tap = 1; tap < kTaps; ++tap)
                        sum += horizontal(indices[y] + tap - 2, x, c) * weights[y][tap];
                    EXPECT_EQ(dst[y * dstStep + x * channels + c], sum) << channels << " channels at " << x << ',' << y;
                }
            }
        }
    }
}

// The tables of the kernels that the engine never selects, for the positions whose index lies in [first, last].
struct HandMadeAxis {
    HandMadeAxis(double factor, int first, int last) : scale{factor, 0} {
        for (int d = 0; d < (last + 2) * factor; ++d) {
            const double position = (d + 0.5) / factor - 0.5;
            if (position < first || position >= last + 1) continue;
            pixels.push_back(d);
            indices.push_back(static_cast<int>(position));
            fractions.push_back(static_cast<float>(position - indices.back()));
        }
        lanczos.resize(pixels.size());
        LanczosWeights(fractions.data(), Count(), lanczos.data());
    }

    int Count() const { return static_cast<int>(pixels.size()); }

    // As seen by a kernel whose pixel 0 is pixel `origin` of the image.
    AxisTaps For(ResizeInterpolation family, int origin) {
        for (int32_t& index : indices) index -= origin;
        return {Count(), indices.data(), family == kLanczos ? static_cast<void*>(lanczos.data()) : fractions.data()};
    }

    AxisScale scale;
    std::vector<int> pixels;
    std::vector<int32_t> indices;
    std::vector<float> fractions;
    std::vector<TapWeights<6>> lanczos;
};

struct KernelCase {
    RESIZE_SIZE size;
    double factor;
    int margin;
    bool bottomUp = false;
};

template <class Sample>
void CheckRowKernel(int slot, ResizeInterpolation family, Layout layout, KernelCase test) {
    // The cubic kernels do not clamp, so they get no position near an edge.
    const int inset = family == kLanczos ? 0 : 2;
    HandMadeAxis x(test.factor, test.margin + inset, test.size.width - 1 - inset);
    HandMadeAxis y(test.factor, test.margin + inset, test.size.height - 1 - inset);
    Image<Sample> src(test.size, layout.pixelStep, test.bottomUp);
    Image<Sample> dst({x.Count() + 1, y.Count() + 1}, layout.pixelStep, false, 2);
    Image<Sample> before = dst;
    std::vector<std::vector<float>> rows(kMaxTaps, std::vector<float>(x.Count() * layout.channels));

    const RESIZE_SIZE readable{test.size.width - test.margin, test.size.height - test.margin};
    RowKernelArgs args{{&src.At(test.margin, test.margin), readable, src.Step(), dst.Origin(), dst.Step(),
                        layout.pixelStep, layout.channels},
                       x.For(family, test.margin),
                       y.For(family, test.margin)};
    for (int tap = 0; tap < kMaxTaps; ++tap) args.buffers[tap] = rows[tap].data();
    args.leftMargin = test.margin;
    args.topMargin = y.indices.empty() ? 0 : test.margin + y.indices[0];
    ResizeRowKernelTable[slot](args);

    for (int row = 0; row < y.Count(); ++row) {
        for (int i = 0; i < x.Count() * layout.pixelStep; ++i) {
            const auto [column, c] = std::div(i, layout.pixelStep);
            const double expected = c == layout.channels ? before.At(column, row, c)
                                                         : src.Resample(TapsOf(family, x.scale, x.pixels[column]),
                                                                        TapsOf(family, y.scale, y.pixels[row]), c);
            ASSERT_NEAR(dst.At(column, row, c), expected, Tolerance<Sample>(family))
                << "slot " << slot << " at " << i << ',' << row;
        }
    }
}

TEST(Engine, UnselectedRowKernelsFollowTheirDefinition) {
    const KernelCase cases[] = {{{14, 12}, 2.3, 0},  {{14, 12}, 1.6, 1, true}, {{14, 12}, 1.6, 3}, {{40, 45}, 0.3, 0},
                                {{50, 60}, 0.13, 2}, {{1, 2}, 3, 0},           {{3, 1}, 3, 0},     {{9, 1}, 0.2, 0}};
    for (const KernelCase& test : cases) {
        for (Layout layout : {Layout{1, 1}, {3, 3}, {3, 4}, {4, 4}}) {
            SCOPED_TRACE(testing::Message() << test.size.width << " by " << test.factor << ", " << layout.channels
                                            << " in " << layout.pixelStep);
            const bool packed = layout.channels > 1;
            for (auto [family, slots] :
                 {std::pair{kCubicLagrange, packed ? kNewtonCubicPackedSlots : kNewtonCubicC1Slots},
                  {kLanczos, packed ? kClampedLanczosPackedSlots : kClampedLanczosC1Slots}}) {
                CheckRowKernel<uint8_t>(slots + kU8, family, layout, test);
                CheckRowKernel<uint16_t>(slots + kU16, family, layout, test);
                CheckRowKernel<float>(slots + kF32, family, layout, test);
            }
        }
    }
}

}  // namespace
}  // namespace rescale::test
