/*
 * Checks the resizing functions against resampling by definition, against hand-computed pixels and
 * against each other. Most image tests build a `Resize`, adjust its request or pixels if needed,
 * call `Run`, and then measure the largest error or read the destination back. The request is read
 * anew by both steps, so a change made before `Run` applies to the call and to the comparison
 * alike. Other tests look at argument checking, buffer sizes, image allocation and the vector
 * kernels on their own.
 */
#include <gmock/gmock.h>

#include <functional>

#include "platform/Platform.h"
#include "rescale/ResizeOps.h"
#include "rescale/kernels/Linear.h"
#include "tests/rescale/ExactResampler.h"

namespace rescale::test {
namespace {

using testing::ElementsAre;

RESIZE_RECT Whole(RESIZE_SIZE size) { return {0, 0, size.width, size.height}; }

// One call of `ResizePlane8`, with a work buffer of exactly the size that the query gives.
struct Resize {
    // The destination gets another seed than the source, so its old content does not pass for a
    // copy of the source.
    Resize(RESIZE_SIZE srcSize, RESIZE_SIZE dstSize, AxisScale x, AxisScale y, ResizeInterpolation code)
        : request{srcSize, Whole(srcSize), Whole(dstSize), x, y, code}, src(srcSize, 1), dst(dstSize, 1, false, 2) {}

    int Run() {
        const auto& [size, srcRect, dstRect, x, y, code] = request;
        int bytes = 1;
        // The status is dropped on purpose: a request that a test has spoiled must still reach
        // `ResizePlane8`, whose status is the one returned.
        ResizeGetBufferSize(&srcRect, &dstRect, 1, code, &bytes);
        std::vector<uint8_t> buffer(bytes);
        return ResizePlane8(src.Origin(), size, src.Step(), &srcRect, dst.Origin(), dst.Step(), &dstRect, x.factor,
                            y.factor, x.shift, y.shift, code, buffer.data());
    }

    // Over the destination rectangle, against the exact value or against that value rounded.
    double LargestError(bool rounded = false) {
        const ResizeInterpolation family = request.interpolation;
        const RESIZE_RECT area = request.dstRect;
        double largest = 0;
        for (int y = area.y; y < area.y + area.height; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x) {
                const double exact = src.Resample(TapsOf(family, request.x, x), TapsOf(family, request.y, y));
                largest = std::max(largest, std::abs(dst.At(x, y) - (rounded ? std::floor(exact + 0.5) : exact)));
            }
        }
        return largest;
    }

    // Widened to int, so that values compare and print as numbers. Rows of a one-channel top-down
    // image follow each other without gaps, so `count` may run on into the next rows.
    std::vector<int> Row(int y, int count) { return {&dst.At(0, y), &dst.At(0, y) + count}; }

    ResizeRequest request;
    Image<uint8_t> src, dst;
};

TEST(ResizePlane8, LinearIsExactAtTheFactorsOfTheProxyFormats) {
    for (auto [x, y] : {std::pair{4.0, 4.0}, {4.0, 2.0}, {2.0, 2.0}, {0.25, 0.25}, {0.25, 0.5}, {0.5, 0.5}}) {
        // Each product with the factor is whole, so the casts below lose nothing: 332 * 0.25 = 83
        // and 53 * 4 = 212.
        const RESIZE_SIZE size{x < 1 ? 332 : 53, y < 1 ? 36 : 7};
        Resize resize(size, {static_cast<int>(size.width * x), static_cast<int>(size.height * y)}, {x, 0}, {y, 0},
                      kLinear);
        ASSERT_EQ(resize.Run(), kOk);
        // Compared with the rounded value, halves going up, so one level of difference in one
        // pixel fails.
        EXPECT_EQ(resize.LargestError(true), 0) << x << " by " << y;
    }
}

TEST(ResizePlane8, LinearStaysCloseAtAnyFactor) {
    // Steps of 4% give about eighty factors, on both sides of 1, while the vertical factor stays
    // at 1.7 (3 rows to 5).
    for (double factor = 0.12; factor < 3; factor *= 1.04) {
        Resize resize({400, 3}, {static_cast<int>(400 * factor), 5}, {factor, 0}, {1.7, 0}, kLinear);
        ASSERT_EQ(resize.Run(), kOk);
        // Rounding to whole levels alone can cost 0.5. The other 0.04 is all that inexact weights
        // and intermediate values may add.
        EXPECT_LE(resize.LargestError(), 0.54) << factor;
    }
}

TEST(LinearU8, VectorPassesMatchThePlainOnes) {
    constexpr int kCount = 96;
    // The largest index is 95 * 3.9, cut to 370, so the width of 400 leaves spare pixels to the
    // right of the last one used.
    Image<uint8_t> src({4 * kCount + 16, 1}, 1);
    std::vector<int32_t> indices;
    std::vector<WeightPair> weights;
    for (int x = 0; x < kCount; ++x) {
        indices.push_back(static_cast<int>(x * 3.9));
        // Runs evenly from 0 at the first pixel to 1 at the last, so both ends of the weight range
        // occur.
        weights.push_back(WeightPair::At(x / (kCount - 1.0)));
    }
    std::vector<uint16_t> upper(kCount);
    LinearHorizontal<uint8_t, 1>(src.Origin(), {{}, {kCount, indices.data(), weights.data()}, {}}, upper.data());
    // The reversed row serves as a second input with other values at most positions.
    std::vector<uint16_t> lower(upper.rbegin(), upper.rend());
    // The first two columns pair the smallest with the largest filtered value, once in each
    // direction, so the vertical pass meets the widest differences of both signs. They overwrite
    // results of the plain horizontal pass, which is why the comparison with `filtered` starts at
    // 2.
    upper[0] = lower[1] = 0;
    upper[1] = lower[0] = 255 << kLinearU8ExtraBits;

    for (const LinearU8Kernels* kernels : {&kLinearU8Sse2, &kLinearU8Avx2}) {
        // Running these kernels on a processor without AVX2 would end the test program with an
        // illegal instruction.
        if (kernels == &kLinearU8Avx2 && !platform::CpuFeatures().avx2) continue;
        std::vector<uint16_t> filtered(kCount);
        EXPECT_EQ(
            kernels->horizontal(src.Origin(), src.Step(), indices.data(), weights.data(), filtered.data(), kCount),
            kCount);
        EXPECT_TRUE(std::equal(upper.begin() + 2, upper.end(), filtered.begin() + 2));
        // `weight` belongs to the lower row, and the upper row gets the rest of `kOne`. The kernel
        // takes only the lower weight, the plain pass takes both.
        for (int16_t weight = 0; weight < WeightPair::kOne; weight += 43) {
            std::vector<uint8_t> plain(kCount), vector(kCount);
            LinearVertical<uint8_t, Packing::Dense>(plain.data(), kCount,
                                                    {static_cast<int16_t>(WeightPair::kOne - weight), weight},
                                                    {upper.data(), lower.data()});
            kernels->vertical(upper.data(), lower.data(), weight, vector.data(), kCount);
            ASSERT_EQ(vector, plain) << weight;
        }
    }
}

TEST(ResizePlane8, RefusesBadRequestsWithoutWriting) {
    using Request = ResizeRequest;
    // Each entry spoils a request that is otherwise valid. Some break two rules at once and so pin
    // the order of the checks: a zero factor is reported before an unknown interpolation, and the
    // super-sampling case expects the factor error although its source rectangle also lies outside
    // the image. The warnings must leave the destination alone too. With `dstRect.x` = 10 there
    // are still pixels to write, but the source reaches only columns 0 to 9.
    const std::pair<int, std::function<void(Request&)>> cases[] = {
        {kErrorSize, [](Request& r) { r.srcSize.height = 0; }},
        {kErrorSize, [](Request& r) { r.srcRect.x = -1; }},
        {kErrorSize, [](Request& r) { r.dstRect.width = 0; }},
        {kErrorFactor, [](Request& r) { r.y.factor = 0, r.interpolation = ResizeInterpolation{3}; }},
        {kErrorFactor, [](Request& r) { r.x.factor = NAN; }},
        {kErrorFactor, [](Request& r) { r.x.factor = INFINITY; }},
        {kErrorFactor, [](Request& r) { r.y.shift = NAN; }},
        {kErrorFactor, [](Request& r) { r.interpolation = kSuperSampling, r.srcRect.x = 10; }},
        {kErrorInterpolation, [](Request& r) { r.interpolation = ResizeInterpolation{3}; }},
        {kErrorInterpolation, [](Request& r) { r.interpolation = kLinear | kSmoothEdge | kSubpixelEdge; }},
        {kWarningSourceOutsideImage, [](Request& r) { r.srcRect.y = 10; }},
        {kWarningEmptyDestination, [](Request& r) { r.dstRect.x = 10; }},
        {kWarningEmptyDestination, [](Request& r) { r.x.shift = -1e300; }},
    };
    for (int number = 0; const auto& [status, spoil] : cases) {
        Resize resize({10, 10}, {20, 10}, {1, 0}, {1, 0}, kLinear);
        // 200 values are the whole destination of 20 by 10, so a stray write in any row shows.
        const std::vector<int> before = resize.Row(0, 200);
        spoil(resize.request);
        SCOPED_TRACE(number++);
        EXPECT_EQ(resize.Run(), status);
        EXPECT_EQ(resize.Row(0, 200), before);
    }
    // Everything but the two rectangles is valid here.
    uint8_t byte = 0;
    EXPECT_EQ(ResizePlane8(&byte, {1, 1}, 1, nullptr, &byte, 1, nullptr, 1, 1, 0, 0, kLinear, &byte),
              kErrorNullPointer);
}

TEST(CheckResizeArgs, LowersTheFamilyForSmallSourcesWithOrWithoutAFlag) {
    // The smaller side of the image decides: 6 is enough for Lanczos, 5 falls back to a cubic, 4
    // still carries a cubic, and 3 leaves only linear. The source rectangle is 3 by 3 in every
    // case, even where Lanczos stays, so its size does not count.
    for (auto [size, asked, used] : {std::tuple{RESIZE_SIZE{6, 6}, kLanczos, kLanczos},
                                     {{5, 5}, kLanczos, kCubicLagrange},
                                     {{3, 10}, kLanczos | kSmoothEdge, kLinear},
                                     {{4, 4}, kCubicMitchell, kCubicMitchell},
                                     {{100, 3}, kCubicCatmullRom, kLinear}}) {
        RESIZE_GEOMETRY geometry;
        ASSERT_EQ(CheckResizeArgs({size, {0, 0, 3, 3}, {0, 0, 9, 9}, {1, 0}, {1, 0}, asked}, geometry), kOk);
        EXPECT_EQ(geometry.family, used) << size.width;
        // The flag is kept apart from the family and survives the fallback.
        EXPECT_EQ(geometry.smoothEdge, (asked & kSmoothEdge) != 0);
    }
}

TEST(CheckResizeArgs, TakesCoveredCentresOrWithAFlagCoveredPixels) {
    // The source rectangle is cut to the 10 image columns, which land on 0.25 to 15.25. Centres
    // 0.5 to 14.5 lie inside, giving pixels 0 to 14. With the subpixel flag only wholly covered
    // pixels count, and pixel 0 starts before 0.25, so 1 to 14 remain. Vertically the range is
    // exactly 0 to 15, and both rules agree.
    for (auto [code, first, count] : {std::tuple{kLinear, 0, 15}, {kLinear | kSubpixelEdge, 1, 14}}) {
        RESIZE_GEOMETRY geometry;
        ASSERT_EQ(CheckResizeArgs({{10, 10}, {0, 0, 50, 10}, {0, 0, 100, 100}, {1.5, 0.25}, {1.5, 0}, code}, geometry),
                  kOk);
        EXPECT_THAT((std::array{geometry.x.first, geometry.x.count, geometry.y.first, geometry.y.count}),
                    ElementsAre(first, count, 0, 15));
    }
}

TEST(ResizePlane8, EdgePassesWeightPartlyCoveredPixelsAndNoOthers) {
    const auto run = [](ResizeInterpolation flag, double xShift, double yShift) {
        Resize resize({2, 2}, {4, 4}, {1, xShift}, {1, yShift}, kLinear | flag);
        // A flat source makes interpolation give 200 everywhere, so any other result comes from
        // the edge weights or from the old 40.
        std::fill_n(resize.src.Origin(), 4, 200);
        std::fill_n(resize.dst.Origin(), 16, 40);
        EXPECT_EQ(resize.Run(), kOk);
        return resize.Row(0, 16);
    };
    // The source covers 0.5, 1, 0.5 and 0 of the four columns, and 0.75, 1, 0.25 and 0 of the
    // rows. This flag scales the pixel without mixing in the old value: 200 * 0.5 * 0.75 = 75.
    // Pixels with no coverage keep their 40.
    EXPECT_THAT(run(kSubpixelEdge, 0.5, 0.25),
                ElementsAre(75, 150, 75, 40, 100, 200, 100, 40, 25, 50, 25, 40, 40, 40, 40, 40));
    // Here the coverage blends with the old value: 40 + (200 - 40) * 0.375 = 100 in the corner.
    EXPECT_THAT(run(kSmoothEdge, 0.5, 0.25),
                ElementsAre(100, 160, 100, 40, 120, 200, 120, 40, 60, 80, 60, 40, 40, 40, 40, 40));
    // Without a tolerance, a sliver of 5e-11 would count as a partly covered pixel and turn a 40
    // into 0. A shift this close to 1 must act as exactly 1, where neither flag has an edge to
    // weight.
    for (double almostOne : {1 - 5e-11, 1 + 5e-11})
        EXPECT_EQ(run(kSubpixelEdge, almostOne, almostOne), run(kSmoothEdge, 1, 1));
}

TEST(ResizePlane8, NearestStaysInsideTheImageWhenAnEdgeIsAlmostAHalfPixel) {
    // The centre of destination pixel 2 maps to (2.5 + 5e-11) / 0.25, just above 10, while the
    // last source pixel is 9.
    Resize resize({10, 1}, {3, 1}, {0.25, -5e-11}, {1, 0}, kNearest);
    ASSERT_EQ(resize.Run(), kOk);
    EXPECT_EQ(resize.dst.At(2, 0), resize.src.At(9, 0));
}

TEST(ResizePlane8, SuperSamplingForgivesRoundedFactors) {
    for (auto [from, to] : {std::pair{11, 9}, {9, 3}, {199, 67}}) {
        // The first factor carries the rounding of a float. The second makes each footprint 3e-9
        // too long, so that with 9 pixels the last one ends 2.7e-8 beyond the source.
        for (double factor : {double{static_cast<float>(to) / from}, 1 / (1.0 * from / to + 3e-9)}) {
            Resize resize({from, from}, {to, to}, {factor, 0}, {factor, 0}, kSuperSampling);
            ASSERT_EQ(resize.Run(), kOk);
            EXPECT_LE(resize.LargestError(), 0.51) << from << " to " << to;
        }
    }
    Resize inset({12, 12}, {4, 4}, {1.0f / 3, 0}, {1.0f / 3, 0}, kSuperSampling);
    // Rectangles do not move the mapping: at a third, destination pixel 1 still covers source
    // pixels 3 to 5, the start of this rectangle.
    inset.request.srcRect = {3, 3, 9, 9};
    inset.request.dstRect = {1, 1, 3, 3};
    ASSERT_EQ(inset.Run(), kOk);
    EXPECT_LE(inset.LargestError(), 0.51);
}

// A footprint may be far wider than the source rectangle, whose width alone sizes the work buffer.
TEST(ResizePlane8, SuperSamplingTakesFootprintsWiderThanItsWorkBuffer) {
    struct Case {
        RESIZE_SIZE srcSize;
        RESIZE_RECT srcRect;
        AxisScale x, y;
        RESIZE_SIZE dstSize;
    };
    // Shifts push some footprints past the image: in the first case the single pixel spans -4 to
    // 36 of a 16-pixel source, and the repeated edge pixels must carry their full weight.
    for (const auto& [srcSize, srcRect, x, y, dstSize] : {
             Case{{16, 16}, {0, 0, 16, 16}, {0.025, 0.1}, {0.025, 0.1}, {1, 1}},  // whole blocks of 40
             {{16, 16}, {0, 0, 16, 16}, {0.03, 0.1}, {0.03, 0.45}, {1, 1}},
             {{64, 48}, {0, 0, 64, 48}, {0.005, 0.35}, {0.006, 0.4}, {1, 1}},
             {{100, 37}, {0, 0, 100, 37}, {0.004, 0.41}, {0.021, 0.3}, {1, 1}},
             {{640, 480}, {0, 0, 640, 480}, {0.0007, 0.5}, {0.01, 0}, {1, 5}},
             {{1000, 2}, {500, 0, 1, 2}, {0.001, 0}, {0.5, 0}, {1, 1}},  // a thousand image columns in blocks
             {{1000, 3}, {500, 1, 1, 1}, {0.0011, -0.05}, {0.3, 0.2}, {1, 1}},
         }) {
        Resize resize(srcSize, dstSize, x, y, kSuperSampling);
        // Set before `Run`, which sizes the work buffer from it. Image pixels outside this
        // rectangle still count towards the expected value.
        resize.request.srcRect = srcRect;
        ASSERT_EQ(resize.Run(), kOk) << srcSize.width << " at " << x.factor;
        EXPECT_LE(resize.LargestError(), 0.51) << srcSize.width << " at " << x.factor;
    }
}

TEST(ResizeGetBufferSize, GivesEachFamilysSizeOrAnError) {
    constexpr int kHuge = std::numeric_limits<int>::max();
    // The last column holds a size or, where the query must fail, its status. An unknown code with
    // 2 channels reports the channels, so they are checked first. The `kHuge` case needs more
    // bytes than an int can hold.
    for (auto [code, side, channels, expected] : {std::tuple{kNearest, 100, 1, 912},
                                                  {kLinear | kSmoothEdge, 64, 1, 1808},
                                                  {kCubicLagrange, 64, 1, 5648},
                                                  {kLanczos, 64, 4, 14096},
                                                  {kSuperSampling, 100, 3, 2704},
                                                  {kLinear, 0, 1, kErrorSize},
                                                  {kLanczos, kHuge, 4, kErrorSize},
                                                  {ResizeInterpolation{3}, 8, 2, kErrorChannels},
                                                  {ResizeInterpolation{3}, 8, 1, kErrorInterpolation}}) {
        const RESIZE_RECT rect{0, 0, side, side};
        int size = 0;
        const int status = ResizeGetBufferSize(&rect, &rect, channels, code, &size);
        EXPECT_EQ(status == kOk ? size : status, expected) << code;
        // A null rectangle wins over every other error in the table.
        EXPECT_EQ(ResizeGetBufferSize(nullptr, &rect, channels, code, &size), kErrorNullPointer);
    }
}

TEST(ResizeAllocImage, AlignsRowsAndRefusesImpossibleSizes) {
    int stride = -1;
    uint8_t* image = ResizeAllocImage(33, 2, &stride);
    ASSERT_NE(image, nullptr);
    // 33 bytes round up to the next multiple of 32.
    EXPECT_EQ(stride, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image) % 32, 0u);
    // Two rows of 64 bytes, padding included, must be writable.
    std::fill_n(image, 128, 0);
    ResizeFree(image);
    ResizeFree(nullptr);

    // The product is 2^32 + 65536, which 32-bit arithmetic would shrink to a harmless-looking
    // 65536.
    EXPECT_EQ(ResizeAllocImage(65536, 65537, &stride), nullptr);
    EXPECT_EQ(ResizeAllocImage(1, 1, nullptr), nullptr);
    EXPECT_EQ(ResizeAllocImage(0, 5, &stride), nullptr);
    // A refused request resets the stride instead of leaving an earlier value.
    EXPECT_EQ(stride, 0);
}

}  // namespace
}  // namespace rescale::test
