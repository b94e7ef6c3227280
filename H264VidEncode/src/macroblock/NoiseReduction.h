// The adaptive dead zone: inter coefficients are shrunk towards zero, most at the positions where they are usually
// small.
#pragma once

#include <array>
#include <cstdint>

namespace encoder {

// One for each slice context, kept from picture to picture. Each member is indexed by transform_size_8x8_flag.
struct NOISE_REDUCTION_STATS {
    std::array<uint32_t, 2> nr_count{};
    std::array<std::array<uint32_t, 64>, 2> nr_sum{};  // Of magnitudes before shrinking, by raster position.
    std::array<std::array<uint32_t, 64>, 2> nr_offset{};
};

// Counts one transformed block and shrinks its AC coefficients in place.
void deadzone_accumulate(NOISE_REDUCTION_STATS& stats, bool transform_8x8, int16_t* coefficients);

// Turns the statistics into the offsets of the next picture.
void deadzone_update(NOISE_REDUCTION_STATS& stats, int32_t strength);

}  // namespace encoder
