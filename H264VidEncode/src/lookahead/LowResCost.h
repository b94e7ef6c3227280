// The costing of a reduced frame or field, macroblock by macroblock.
//
// A job takes a band of rows and scans it like a plough, turning at the end of each row, so that good vectors spread in
// both directions. It reads and writes no record outside its band, so bands can run side by side.
#pragma once

#include <array>
#include <span>

#include "H264VidEncode/src/core/RefListOrder.h"
#include "H264VidEncode/src/lookahead/LowResPicture.h"
#include "H264VidEncode/src/lookahead/LowResResult.h"

namespace encoder {

struct LowResReference {
    const LowResPlanes* planes = nullptr;
    int distance = 1;  // in picture order count: negative for a later picture, and never 0
};

using LowResList = FixedList<LowResReference, kMaxListEntries>;

// One pass over a frame or field. An I or P pass fills the records; a B pass adds list 1 to what a P pass found.
struct LowResCosting {
    const EncoderDspTables& dsp;
    const LOWRES_PICTURE& picture;
    PictureType type;
    PictureStructure structure;
    uint32_t tool_mask;
    std::span<LOWRES_MACROBLOCK> macroblocks;
    std::span<ScaledMotion> motion_store;  // of the last P pass, which this one replaces

    // By the structure of the block that searches them: list 1 in a B pass, else list 0. Only an I pass has none.
    std::array<LowResList, kPictureStructures> references{};
};

void lowres_cost_job(const LowResCosting& costing, int first_row, int end_row);

// For an MBAFF frame: also chooses between frame and field coding for each pair. Both rows are even.
void lowres_cost_mbaff_job(const LowResCosting& costing, int first_row, int end_row);

}  // namespace encoder
