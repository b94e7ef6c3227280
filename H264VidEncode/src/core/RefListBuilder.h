// Builds the reference lists of the current picture, and makes the planes of every entry ready for prediction.
#pragma once

#include <cstdint>
#include <span>

#include "H264VidEncode/src/core/FixedList.h"
#include "H264VidEncode/src/core/RefListOrder.h"

namespace encoder {

struct PICTURE_CODER;

// reordering_of_pic_nums_idc (H.264 Table 7-7).
enum class Reordering : uint8_t { Subtract, Add, LongTerm, End };

struct ReorderingCommand {
    Reordering code = Reordering::End;
    int value = 0;  // abs_diff_pic_num_minus1 or long_term_pic_num

    friend bool operator==(ReorderingCommand, ReorderingCommand) = default;
};

// Without the end code. Empty when the list keeps its initial order.
using ReorderingCommands = FixedList<ReorderingCommand, kMaxListEntries>;

// Fills the first `positions` of a P frame's list with the best references: those without a negative selection mark,
// the largest picture key first. Returns the commands with which a decoder arrives at the same order.
ReorderingCommands reorder_list_by_priority(std::span<const REF_FRAME_STORE> stores, WorkingList& list, int positions,
                                            FrameNumbering current);

// A list takes at most `frame_limit` frames, or twice as many fields. Both return 0, or kErrorInvalidRefFrameIndex when
// there is nothing to refer to.
int build_ref_list_p(PICTURE_CODER& coder, int frame_limit);
int build_ref_list_b(PICTURE_CODER& coder, int frame_limit);

}  // namespace encoder
