// One uncompressed picture inside the encoder object, with all that becomes known about it on its way to being coded.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "H264VidEncode/src/lookahead/LowResResult.h"
#include "H264VidEncode/src/object/EncParams.h"
#include "H264VidEncode/src/object/SampleDesc.h"

namespace encoder {

// Planes of the coded size. Whatever a picture does not cover is black: the rest of the last macroblocks, and a margin
// of 32 luma samples above, left and right.
class InputPlanes {
public:
    explicit InputPlanes(const PictureGeometry& geometry);

    // `packed` holds Y, Cb and Cr of `size` without gaps.
    void CopyInputPlanes(const uint8_t* packed, FrameSize size);

    SOURCE_PICTURE Source() const;

private:
    struct Plane {
        Plane(int plane_width, int plane_height, int plane_margin, uint8_t black);
        size_t Origin() const { return static_cast<size_t>(margin) * stride + margin; }

        int width;
        int height;
        int margin;
        int stride;
        std::vector<uint8_t> samples;
    };

    Plane y_, cb_, cr_;
};

// The bytes of a 4:2:0 picture without gaps.
constexpr size_t PackedPictureSize(int width, int height) { return static_cast<size_t>(width) * height * 3 / 2; }

struct CInputFrame {
    // What starts anew with each picture that the frame is used for.
    struct SideData {
        bool looked_ahead = false;
        std::optional<int> coding_number;  // given once the picture's type is decided
        std::optional<SceneEstimate> rate_info;
        std::optional<ENC_RATE_RECORD> rate_change;     // takes effect with this picture
        std::optional<std::vector<uint8_t>> pass_data;  // left by a first pass
    };

    CInputFrame(const PictureGeometry& geometry, size_t lookahead_size) : planes(geometry) {
        lookahead.macroblocks.resize(lookahead_size);
    }

    InputPlanes planes;
    LOWRES_RESULT lookahead;

    int input_number = 0;
    CH264VidEncDescImpl description;  // always with a presentation time
    int32_t duration = 0;
    int64_t decode_time = 0;  // of the picture that is coded in the place at which this one is displayed
    SideData side;
};

}  // namespace encoder
