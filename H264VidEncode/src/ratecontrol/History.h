// The recent past of the stream, field by field, and the rhythm of its scene changes.
#pragma once

#include <array>

#include "H264VidEncode/src/ratecontrol/RcPicture.h"

namespace encoder {

struct RC_HISTORY {
    struct Field {
        PictureType type;
        int bits;
        int cost;
    };
    static constexpr int kLength = 200;
    std::array<Field, kLength> fields{};  // a ring; a frame is entered as two equal halves
    int count = 0;
    int next = 0;

    int scene_distance = 0;          // fields since the last picture that was mostly intra
    int average_scene_distance = 0;  // 0 until a scene has ended

    const Field& Newest(int age) const { return fields[(next - 1 - age + kLength) % kLength]; }
};

void AddToHistory(RC_HISTORY& history, const RC_PICTURE& picture, const RC_OUTCOME& outcome);

// The mean size of the fields of `type` among the newest `limit`; 0 when there is none.
int ratectrl_avg_bits_of_type(const RC_HISTORY& history, int limit, PictureType type);

// The cost of the newest field of `type`; 0 when there is none.
int ratectrl_last_cost_of_type(const RC_HISTORY& history, PictureType type);

// I for an empty history.
PictureType ratectrl_last_type(const RC_HISTORY& history);

}  // namespace encoder
