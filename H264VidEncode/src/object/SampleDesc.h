// The description that may travel with a picture: settings on the way into the encoder, results on the way out.
#pragma once

#include <cstdint>
#include <vector>

#include "H264VidEncode/src/core/PictureRequest.h"

namespace encoder {

enum class SamplePictureType : uint8_t { NotSet, I, P, B };

// The encoder reports each property with both of its bits; either bit asks for it.
enum KeyFlags : uint32_t {
    kKeyAnchor = 0x03,  // reported for an I or P picture that has neither of the other two properties
    kKeyIdr = 0x0C,
    kKeyMarked = 0x30,  // an I or P picture that becomes a long-term reference
};

inline constexpr int64_t kNoTimeStamp = -1;

struct MacroblockCounts {
    int inter = 0;
    int intra = 0;
    int skipped = 0;
    int direct = 0;
    int field = 0;  // of any of the four kinds above
};

// Times are in ticks of 90 kHz.
struct CH264VidEncDescImpl {
    int64_t presentation_time = kNoTimeStamp;  // without one, a picture follows the last after the picture duration
    uint32_t key_flags = 0;

    // Settings. A map has an entry for each macroblock of the coded frame; a shorter one is ignored.
    std::vector<int8_t> macroblock_bytes;    // added to the QPs that rate control chooses
    std::vector<uint16_t> macroblock_words;  // intra-refresh periods, from this picture on
    uint8_t user_byte = 0;                   // not 0: only references with a selection mark outlive this picture

    // Results.
    int picture_number = 0;  // in display order
    SamplePictureType picture_type = SamplePictureType::NotSet;
    int64_t decode_time = kNoTimeStamp;
    uint32_t data_size = 0;        // of the coded picture, in bytes
    PictureDistortion distortion;  // zero without a quality report
    MacroblockCounts macroblock_counts;
};

}  // namespace encoder
