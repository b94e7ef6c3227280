// A short clip that drives an encoder into its corners.
#pragma once

#include <cstdint>
#include <vector>

#include "H264VidEncode/src/core/PictureTypes.h"

namespace encoder::test {

// Planar 4:2:0 with packed rows: Y, then Cb, then Cr.
struct Frame {
    Frame(int frame_width, int frame_height, uint8_t value = 128)
        : width(frame_width), height(frame_height), samples(frame_width * frame_height * 3 / 2, value) {}

    int plane_width(int plane) const { return plane == 0 ? width : width / 2; }
    int plane_height(int plane) const { return plane == 0 ? height : height / 2; }
    int plane_offset(int plane) const { return plane == 0 ? 0 : width * height * (3 + plane) / 4; }
    uint8_t& at(int plane, int x, int y) { return samples[plane_offset(plane) + y * plane_width(plane) + x]; }

    // Repeats the edge beyond the plane.
    int sample(int plane, int x, int y) const;
    SOURCE_PICTURE planes() const;

    int width;
    int height;
    std::vector<uint8_t> samples;
};

// In turn: a patchwork in which partitions of every shape move on their own and come from the past, the future or
// both (for runs of two B pictures); fast pans out of all four edges; noise and black-and-white patterns, every picture
// a cut; a still; and gentle motion. In the pans and the gentle motion, half of each picture is interlaced.
std::vector<Frame> StressClip(int width, int height);

}  // namespace encoder::test
