/*
 * Checks padded and interpolated reference planes against a slow, direct evaluation of the H.264
 * six-tap filter. Each case paints the reconstructed planes, runs pad_and_interpolate_reference
 * once and compares six planes, margins included, with values computed from the painted picture.
 * One generator with its default seed serves all cases, so they get different samples and a run
 * can be repeated.
 */
#include <gtest/gtest.h>

#include <random>

#include "H264VidEncode/src/core/ReferencePlanes.h"

namespace encoder {
namespace {

constexpr int kWidth = 528;  // more than the centre kernel takes in one run
constexpr int kHeight = 32;

// H.264 8.4.2.2.1 on a picture that goes on for ever by repeating its edge.
int SampleByDefinition(const PlaneView& picture, int x, int y, bool half_x, bool half_y) {
    // Both tap sets add up to 32, so copying scales like filtering and the two directions together
    // always give 1024 times the sample. Hence 512 for rounding and the shift by 10.
    constexpr std::array kTaps = {1, -5, 20, 20, -5, 1};
    constexpr std::array kCopy = {0, 0, 32, 0, 0, 0};
    int sum = 512;
    for (int j = 0; j < 6; ++j) {
        const uint8_t* row = picture.row(std::clamp(y + j - 2, 0, picture.height - 1));
        for (int i = 0; i < 6; ++i) {
            sum += (half_y ? kTaps : kCopy)[j] * (half_x ? kTaps : kCopy)[i] *
                   row[std::clamp(x + i - 2, 0, picture.width - 1)];
        }
    }
    return std::clamp(sum >> 10, 0, 255);
}

// Noise, and the two patches that drive the centre filter to its extremes.
void Paint(const PlaneView& plane, std::minstd_rand& random) {
    constexpr std::array kSigns = {1, 0, 1, 1, 0, 1};
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
            const bool in_patch = y < 6 && x < 12;
            // The left patch is 255 where the product of two taps is positive, the right one where
            // it is negative. The centre sum at x = 2, y = 2 is 1864 * 255, about 464 after the
            // shift, and has to clamp to 255; at x = 8 it is -840 * 255 and has to clamp to 0.
            plane.row(y)[x] = in_patch ? 255 * ((kSigns[y] == kSigns[x % 6]) == (x < 6)) : random() >> 8;
        }
    }
}

void ExpectPlaneAndMargin(const PlaneView& plane, PlaneIndex index, const PlaneView& picture) {
    const int margin = index >= kPlaneCb ? kChromaMargin : kLumaMargin;
    const bool half_x = index == kPlaneHalfH || index == kPlaneHalfCentre;
    const bool half_y = index == kPlaneHalfV || index == kPlaneHalfCentre;
    for (int y = -margin; y < plane.height + margin; ++y) {
        for (int x = -margin; x < plane.width + margin; ++x) {
            ASSERT_EQ(plane.row(y)[x], SampleByDefinition(picture, x, y, half_x, half_y))
                << index << " at " << x << ',' << y;
        }
    }
}

TEST(ReferencePlanes, EveryPlaneAndMarginMatchesTheDefinition) {
    const struct {
        uint32_t cpu_mask;
        PictureStructure part;
        bool coded_as_fields;
    } cases[] = {{0, PictureStructure::Frame, false},
                 {~0U, PictureStructure::Frame, true},
                 {~0U, PictureStructure::BottomField, false}};
    std::minstd_rand random;
    const ThreadsPtr threads = create_h264_threads(true, 3, {});
    for (const auto& use : cases) {
        REF_PLANE_SET planes(kWidth, kHeight, true, {});
        const auto picture = [&](PlaneIndex index) {
            return planes.reconstructed(index, use.part, use.coded_as_fields);
        };
        for (PlaneIndex index : kSamplePlanes) Paint(picture(index), random);

        pad_and_interpolate_reference(init_dsp_tables(use.cpu_mask), *threads, planes, use.part, use.coded_as_fields);
        for (PlaneIndex index : {kPlaneLuma, kPlaneHalfH, kPlaneHalfV, kPlaneHalfCentre, kPlaneCb, kPlaneCr}) {
            // Half-sample planes have no painted picture of their own, so they answer to luma.
            ExpectPlaneAndMargin(planes.plane(index, use.part), index, picture(index >= kPlaneCb ? index : kPlaneLuma));
        }
    }
}

}  // namespace
}  // namespace encoder
