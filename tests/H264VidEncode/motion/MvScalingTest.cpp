// Scaled motion only ever seeds a search, so a wrong scale would cost bits and show nowhere else.
#include <gtest/gtest.h>

#include "H264VidEncode/src/motion/MvScaling.h"

namespace encoder::test {
namespace {

TEST(MvScaling, CarriesAVectorToAnotherDistanceAndBetweenFrameAndField) {
    constexpr MotionVector kOverFour = {-6, 10};
    const ScaledMotion lookahead = scale_colocated_mv(kOverFour, 4, false);
    const ScaledMotion history = scale_temporal_mv(kOverFour, 4, false);
    const std::pair<MotionVector, MotionVector> cases[] = {
        {scale_mv_pair_12(lookahead, 1), {-1, 3}},  // -1.5 and 2.5 round up,
        {scale_mv_pair_10(history, 1), {-2, 2}},    // and here down.
        {scale_mv_pair_12(lookahead, -8), {12, -20}},
        {scale_mv_pair_12_13(lookahead, 2), {-3, 3}},
        {scale_mv_pair_10_11(history, 2), {-3, 3}},
        {scale_mv_pair_12(scale_colocated_mv(kOverFour, -4, true), -4), {-6, 20}},
        {scale_mv_pair_10_11(scale_temporal_mv(kOverFour, 4, true), 4), kOverFour},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(std::pair(actual.x, actual.y), std::pair(expected.x, expected.y));
}

}  // namespace
}  // namespace encoder::test
