// Motion per unit of picture order count, so that a vector found over one distance can be tried over another.
//
// Scaled motion is always in frame units: storing a field vector doubles its vertical part, and the `_13` and `_11`
// readers halve it again for a field. A distance must not be 0.
#pragma once

#include <cstdint>

#include "H264VidEncode/src/core/PictureTypes.h"

namespace encoder {

struct ScaledMotion {
    int32_t x = 0, y = 0;
};

namespace mv_scaling {

template <int Bits>
constexpr ScaledMotion per_distance(MotionVector mv, int distance, bool field) {
    return {mv.x * (1 << Bits) / distance, mv.y * ((field ? 2 : 1) << Bits) / distance};
}

// The result is only ever a search candidate, so it may wrap.
constexpr int16_t times(int32_t value, int factor, int rounding, int bits) {
    return static_cast<int16_t>((int64_t{value} * factor + rounding) >> bits);
}

}  // namespace mv_scaling

// With 12 fractional bits, for the look-ahead.
constexpr ScaledMotion scale_colocated_mv(MotionVector mv, int distance, bool field) {
    return mv_scaling::per_distance<12>(mv, distance, field);
}
constexpr MotionVector scale_mv_pair_12(ScaledMotion motion, int factor) {
    return {mv_scaling::times(motion.x, factor, 2048, 12), mv_scaling::times(motion.y, factor, 2048, 12)};
}
constexpr MotionVector scale_mv_pair_12_13(ScaledMotion motion, int factor) {
    return {mv_scaling::times(motion.x, factor, 2048, 12), mv_scaling::times(motion.y, factor, 4096, 13)};
}

// With 10 fractional bits, for the motion history of the picture coder.
constexpr ScaledMotion scale_temporal_mv(MotionVector mv, int distance, bool field) {
    return mv_scaling::per_distance<10>(mv, distance, field);
}
constexpr MotionVector scale_mv_pair_10(ScaledMotion motion, int factor) {
    return {mv_scaling::times(motion.x, factor, 0, 10), mv_scaling::times(motion.y, factor, 0, 10)};
}
constexpr MotionVector scale_mv_pair_10_11(ScaledMotion motion, int factor) {
    return {mv_scaling::times(motion.x, factor, 0, 10), mv_scaling::times(motion.y, factor, 1024, 11)};
}

}  // namespace encoder
