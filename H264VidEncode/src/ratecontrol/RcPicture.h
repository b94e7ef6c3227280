// The picture or field being coded, as every part of rate control sees it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "H264VidEncode/src/core/PictureRequest.h"

namespace encoder {

// Used wherever nothing is known yet.
inline constexpr int kRcDefaultQp = 26;
// A B picture is coded this much coarser than the mean of its anchors.
inline constexpr int kRcBFrameQpOffset = 2;

// One value for each picture type.
template <typename T>
struct PerPictureType {
    T i{}, p{}, b{};

    T& operator[](PictureType type) { return type == PictureType::I ? i : type == PictureType::P ? p : b; }
    const T& operator[](PictureType type) const { return type == PictureType::I ? i : type == PictureType::P ? p : b; }
};

// Bits that `rate` delivers in `duration` ticks of the 90 kHz clock.
constexpr int64_t BitsInDuration(int64_t rate, int64_t duration) { return rate * duration / kTicksPerSecond; }

struct RC_PICTURE {
    PictureType type = PictureType::I;
    bool is_field = false;
    bool ends_frame = true;  // a frame, or the second of two fields
    int duration = 0;        // in 90 kHz ticks

    int key_frame_period = 0;
    int bframe_count = 0;

    int frame_mb_count = 0;
    int refresh_mb_count = 0;

    // The look-ahead's costs; half of the frame's for a field.
    int cost = 0;
    int intra_cost = 0;
    // Over the macroblocks of this picture alone: intra costs in an I picture, else inter costs.
    int summed_mb_cost = 0;
    int average_activity = 0;

    bool scene_cut = false;
    std::optional<SceneEstimate> scene;  // what to expect of the scene that this picture opens

    int min_qp = 0;
    // What the macroblocks may take, so that the access unit fits the largest sample that the host is promised, with
    // room for its headers, start codes and emulation prevention; 0 for no bound but the buffer's.
    int64_t ceiling_bits = 0;
    std::span<const int8_t> qp_offsets;  // by macroblock address; they replace the adaptation to activity

    int Fields() const { return is_field ? 1 : 2; }
};

// What came of a picture.
struct RC_OUTCOME {
    int qp = 0;  // the mean of its slices
    int bits = 0;
    bool intra_dominated = false;
};

}  // namespace encoder
