// What the look-ahead learns about one picture, for picture scheduling, rate control and the motion search.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "H264VidEncode/src/core/PictureTypes.h"

namespace encoder {

// Costs are SATDs of the 8x8 block that stands for the macroblock in the half-size picture; all four measures are at
// least 1.
struct LOWRES_MACROBLOCK {
    int32_t intra_cost = 0;
    int32_t inter_cost = 0;  // intra_cost + 1 where intra coding is cheaper or the only choice
    int32_t source_activity = 0;
    int32_t residual_activity = 0;
    bool is_field = false;
    int8_t ref_idx[2] = {};   // by list
    MotionVector mv[2] = {};  // by list, in whole samples of the full-size picture
};

// Motion per unit of picture order count, in 1/4096 of a whole sample (1/1024 of a quarter sample).
struct LOWRES_MOTION {
    int32_t x = 0;
    int32_t y = 0;
};

// The picture's place in the stream. For a field pair these are the values of the first field.
struct LOWRES_GOP_INFO {
    int32_t poc = 0;
    PictureType type = PictureType::P;
    ReferenceKind kind = {};
    PictureStructure structure = PictureStructure::Frame;
    bool scene_cut = false;
};

// Sums over the whole frame.
struct LOWRES_FRAME_INFO {
    int32_t picture_cost = 0;  // of the cheaper of intra and inter cost
    int32_t intra_cost = 0;
};

struct LOWRES_RESULT {
    LOWRES_MOTION median_motion;  // zero unless the picture is a P picture
    int32_t activity = 0;         // summed over the frame
    LOWRES_FRAME_INFO frame;
    LOWRES_GOP_INFO gop;
    int slot = 0;  // the look-ahead's own handle on the picture

    // In raster order; a field pair has its top field in the first half and its bottom field in the second.
    std::vector<LOWRES_MACROBLOCK> macroblocks;

    std::span<const LOWRES_MACROBLOCK> MacroblocksOf(PictureStructure structure) const {
        const std::span<const LOWRES_MACROBLOCK> all = macroblocks;
        if (structure == PictureStructure::Frame) return all;
        return structure == PictureStructure::TopField ? all.first(all.size() / 2) : all.last(all.size() / 2);
    }
};

}  // namespace encoder
