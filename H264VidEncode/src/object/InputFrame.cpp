/*
 * Keeps a picture's three planes in black-filled buffers with a border; CopyInputPlanes overwrites
 * only the picture's own area, and Source lends out pointers to the first sample inside the
 * border.
 */
#include "H264VidEncode/src/object/InputFrame.h"

#include <cstring>

namespace encoder {
namespace {

constexpr int kLumaMargin = 32;
constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kNeutralChroma = 128;

}  // namespace

// The initializers rely on the declaration order of the members: stride needs width and margin,
// samples needs stride. No margin lies below the picture: 64x48 luma with margin 32 gives a stride
// of 128 and 80 rows.
InputPlanes::Plane::Plane(int plane_width, int plane_height, int plane_margin, uint8_t black)
    : width(plane_width),
      height(plane_height),
      margin(plane_margin),
      stride(width + 2 * margin),
      samples(static_cast<size_t>(stride) * (margin + height), black) {}

InputPlanes::InputPlanes(const PictureGeometry& geometry)
    : y_(geometry.coded_width, geometry.coded_height, kLumaMargin, kBlackLuma),
      cb_(geometry.coded_width / 2, geometry.coded_height / 2, kLumaMargin / 2, kNeutralChroma),
      cr_(cb_) {}

// Nothing is clipped here, so `size` must not exceed the coded size.
void InputPlanes::CopyInputPlanes(const uint8_t* packed, FrameSize size) {
    const auto copy = [&](Plane& plane, int width, int height) {
        uint8_t* row = &plane.samples[plane.Origin()];
        // `packed` is captured by reference and runs on from plane to plane, so the calls below
        // must keep the order Y, Cb, Cr.
        for (int y = 0; y < height; ++y, packed += width) std::memcpy(row + ptrdiff_t{y} * plane.stride, packed, width);
    };
    copy(y_, size.width, size.height);
    copy(cb_, size.width / 2, size.height / 2);
    copy(cr_, size.width / 2, size.height / 2);
}

SOURCE_PICTURE InputPlanes::Source() const {
    return {.luma_width = y_.width,
            .luma_height = y_.height,
            .luma_stride = y_.stride,
            .chroma_width = cb_.width,
            .chroma_height = cb_.height,
            .chroma_stride = cb_.stride,
            .y = &y_.samples[y_.Origin()],
            .cb = &cb_.samples[cb_.Origin()],
            .cr = &cr_.samples[cr_.Origin()]};
}

}  // namespace encoder
