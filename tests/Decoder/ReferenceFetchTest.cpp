/*
 * Checks that a window fetched from a reference plane holds what reading the plane sample by
 * sample gives, with coordinates clamped to its edges. The test sweeps plane widths, window sizes
 * and positions, and hands each window to ExpectClampedSamples for the comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "Decoder/recon/ReferenceFetch.h"

namespace decoder {
namespace {

void ExpectClampedSamples(const ReferencePlane& plane, const Window& window) {
    EdgeBuffer buffer;
    const FetchedWindow source = buffer.Fetch(plane, window);
    for (int y = 0; y < window.height; ++y) {
        const uint8_t* row = plane.origin + std::clamp(window.y + y, 0, plane.height - 1) * plane.stride;
        for (int x = 0; x < window.width; ++x)
            ASSERT_EQ(source.samples[y * source.stride + x], row[std::clamp(window.x + x, 0, plane.width - 1)])
                << "plane width " << plane.width << ", window of " << window.width << " at " << window.x << ','
                << window.y;
    }
}

TEST(ReferenceFetch, EveryWindowSeesCoordinatesClampedIntoThePlane) {
    constexpr int kHeight = 24;
    for (int width : {8, 16, 32, 48}) {
        std::vector<uint8_t> samples(width * kHeight);
        // Values wrap at 256, but neighbours in a row still differ, so a window off by one column
        // shows.
        std::iota(samples.begin(), samples.end(), 0);
        const ReferencePlane plane{samples.data(), width, width, kHeight};
        for (int size : {2, 9, Window::kMaxSize}) {
            // Rows start one above the plane, at both edges, one past the last fit, and far
            // outside.
            for (int y : {-9000, -1, 0, kHeight - size, kHeight - size + 1, 9000}) {
                for (int x = -40; x < width + 40; ++x) ExpectClampedSamples(plane, {x, y, size, size});
                for (int x : {-9000, 9000}) ExpectClampedSamples(plane, {x, y, size, size});
            }
        }
    }
}

}  // namespace
}  // namespace decoder
