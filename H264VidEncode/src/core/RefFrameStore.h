// The state of one frame in a reference buffer, and the sliding window over such frames (H.264 8.2.5.3).
//
// The core and the look-ahead each keep an array of these records beside their own sample planes.
#pragma once

#include <cstdint>
#include <span>

#include "H264VidEncode/src/core/PictureTypes.h"

namespace encoder {

// The bits of REF_FRAME_STORE::state.
inline constexpr uint8_t kTopShortTerm = 0x1;
inline constexpr uint8_t kBottomShortTerm = 0x2;
inline constexpr uint8_t kTopLongTerm = 0x4;
inline constexpr uint8_t kBottomLongTerm = 0x8;
inline constexpr uint8_t kShortTermFrame = kTopShortTerm | kBottomShortTerm;
inline constexpr uint8_t kLongTermFrame = kTopLongTerm | kBottomLongTerm;

constexpr uint8_t short_term_bits(PictureStructure structure) {
    if (!is_field(structure)) return kShortTermFrame;
    return structure == PictureStructure::TopField ? kTopShortTerm : kBottomShortTerm;
}

constexpr uint8_t long_term_bits(PictureStructure structure) { return short_term_bits(structure) << 2; }

// The current picture's frame_num, which orders the frame numbers of its references.
struct FrameNumbering {
    int frame_num = 0;
    int max_frame_num = 0;
};

struct REF_FRAME_STORE {
    uint8_t state = 0;  // 0 when the store is free
    int32_t top_poc = 0;
    int32_t bottom_poc = 0;
    int frame_number = 0;
    int long_term_frame_idx = 0;  // once a field is long-term
    bool coded_as_fields = false;
    uint8_t picture_id = 0;      // 0..31, different in every store in use
    uint32_t coding_number = 0;  // grows from picture to picture
    int64_t picture_key = 0;
    int8_t selection_mark = 0;

    bool in_use() const { return state != 0; }
    bool is_short_term(PictureStructure part) const { return has(short_term_bits(part)); }
    bool is_long_term(PictureStructure part) const { return has(long_term_bits(part)); }

    // FrameNumWrap (H.264 8.2.4.1).
    int frame_num_wrap(FrameNumbering current) const {
        return frame_number > current.frame_num ? frame_number - current.max_frame_num : frame_number;
    }

    // The order count of a field, or for the frame the smaller one of its fields that are references.
    int32_t poc(PictureStructure part) const;
    void set_poc(PictureStructure part, int32_t value);

private:
    bool has(uint8_t bits) const { return (state & bits) == bits; }
};

// The short-term frame with the smallest FrameNumWrap, the first of equals; null when there is none.
REF_FRAME_STORE* oldest_short_term_frame(std::span<REF_FRAME_STORE> stores, FrameNumbering current);

int count_stores_in_use(std::span<const REF_FRAME_STORE> stores);

// Frees the oldest short-term frames until fewer than `num_ref_frames` stores are in use. Lone fields and long-term
// frames count, but stay: when only they are left the result is kErrorPictureMarking.
int sliding_window_unmark(std::span<REF_FRAME_STORE> stores, int num_ref_frames, FrameNumbering current);

}  // namespace encoder
