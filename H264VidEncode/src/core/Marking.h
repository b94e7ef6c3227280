// Decoded reference picture marking (H.264 8.2.5), planned before a picture is coded and carried out after it.
//
// References leave by the sliding window unless the caller asks for a long-term reference or selects references; only
// then does a slice header carry commands. The buffer obeys the same commands that a decoder will read.
#pragma once

#include <cstdint>

#include "H264VidEncode/src/bitstream/BitWriter.h"
#include "H264VidEncode/src/core/FixedList.h"
#include "H264VidEncode/src/core/RefPictureBuffer.h"

namespace encoder {

// memory_management_control_operation (H.264 Table 7-9).
enum class Mmco : uint8_t {
    End,
    UnmarkShortTerm,
    UnmarkLongTerm,
    ShortTermToLongTerm,
    SetMaxLongTermIndex,
    UnmarkAll,
    CurrentToLongTerm,
};

struct MMCO_COMMAND {
    Mmco operation = Mmco::End;
    int difference_of_pic_nums_minus1 = 0;
    int long_term_pic_num = 0;
    int long_term_frame_idx = 0;
    int max_long_term_frame_idx_plus1 = 0;

    friend bool operator==(const MMCO_COMMAND&, const MMCO_COMMAND&) = default;
};

inline constexpr int kMaxMmcoCommands = 16;

// The marking of the current picture: who it is, and what its slice headers ask for.
struct PictureMarking {
    ReferenceKind kind = ReferenceKind::NonReference;
    PictureStructure structure = PictureStructure::Frame;
    FrameNumbering numbering;

    bool long_term_reference_flag = false;               // of an IDR picture
    FixedList<MMCO_COMMAND, kMaxMmcoCommands> commands;  // none selects the sliding window
};

inline constexpr int kCurrentPicture = -1;

// Plans that the current picture, or the short-term reference with this id, becomes a long-term reference. The indices
// rotate, so that the oldest long-term frame is replaced once all are taken; the second field of a frame takes the
// index of the first.
int plan_long_term_marking(PictureMarking& marking, REF_PICTURE_BUFFER& buffer, int picture_id = kCurrentPicture);

// Plans that the long-term frame with this id, or its field of the given parity, stops being a reference.
int plan_long_term_unmark(PictureMarking& marking, const REF_PICTURE_BUFFER& buffer, int picture_id,
                          PictureStructure part);

// Gives every reference whose selection mark is `from` the mark `to`.
void demote_unselected_references(std::span<REF_FRAME_STORE> stores, int8_t from, int8_t to);

// Plans the removal of every reference frame with this selection mark. Only a frame can do so.
int plan_reference_removal(PictureMarking& marking, const REF_PICTURE_BUFFER& buffer, int8_t mark);

// A short-term frame can be kept from the sliding window for so long that frame_num comes round to its number again,
// which no stream may do (H.264 7.4.3). Plans its removal just before; to be called after all other planning.
int plan_expiry(PictureMarking& marking, const REF_PICTURE_BUFFER& buffer);

// dec_ref_pic_marking(); nothing for a picture that is no reference.
void write_dec_ref_pic_marking(const PictureMarking& marking, BIT_WRITER& bs);

// Carries out the marking once the picture is coded. Returns 0 or kErrorPictureMarking.
int update_reference_marking(const PictureMarking& marking, REF_PICTURE_BUFFER& buffer);

}  // namespace encoder
