// A picture reduced to half its width and height, with the planes that a half-sample search needs.
#pragma once

#include <array>

#include "H264VidEncode/src/core/Padding.h"
#include "H264VidEncode/src/core/PictureTypes.h"
#include "H264VidEncode/src/lookahead/LowResTools.h"

namespace encoder {

// Edge samples are repeated this far around a frame, and around each field.
inline constexpr int kLowResMargin = 16;

// A frame or one field. Plane (x & 1) + 2 (y & 1) holds the samples at half-sample position (x, y).
struct LowResPlanes {
    std::array<uint8_t*, 4> origins{};
    ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;

    PlaneView Plane(int index) const { return {origins[index], stride, width, height}; }
    const uint8_t* AtFullSample(int x, int y) const { return origins[0] + y * stride + x; }
    const uint8_t* AtHalfSample(int x, int y) const {
        return origins[(x & 1) + 2 * (y & 1)] + (y >> 1) * stride + (x >> 1);
    }
};

class LOWRES_PICTURE {
public:
    LOWRES_PICTURE() = default;
    // For a full-size frame of `width` x `height`. Only an interlaced picture has fields.
    LOWRES_PICTURE(int width, int height, bool interlaced, const Allocator& allocator);

    bool interlaced() const { return static_cast<bool>(field_memory_); }
    const LowResPlanes& Planes(PictureStructure structure) const { return planes_[static_cast<int>(structure)]; }

private:
    // The two fields are interleaved in a second set of planes, because their margins differ from the frame's.
    Buffer<uint8_t> frame_memory_;
    Buffer<uint8_t> field_memory_;
    std::array<LowResPlanes, kPictureStructures> planes_{};
};

// Builds the full-sample planes. An interlaced picture is reduced field by field, so that its fields stay apart.
void lowres_fpel(const LowResTools& tools, const SOURCE_PICTURE& source, LOWRES_PICTURE& picture);

// Builds the half-sample planes from them; only references need these.
void lowres_hpel(const LowResTools& tools, LOWRES_PICTURE& picture);

}  // namespace encoder
