// What the look-ahead learns about one picture, for picture scheduling, rate control and the motion search.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "H264VidEncode/src/core/PictureTypes.h"
#include "H264VidEncode/src/motion/MvScaling.h"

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

    void FallBackToIntra() {
        inter_cost = intra_cost + 1;
        residual_activity = source_activity;
    }
};

// A frame's records are in raster order; a field pair has its top field in the first half and its bottom field in the
// second.
template <typename Record>
std::span<Record> PartOf(std::span<Record> frame, PictureStructure structure) {
    if (!is_field(structure)) return frame;
    return frame.subspan(first_row(structure) * frame.size() / 2, frame.size() / 2);
}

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
    ScaledMotion median_motion;  // in 1/4096 of a whole sample; zero unless the picture is a P picture
    int32_t activity = 0;        // summed over the frame
    int intra_percentage = 0;    // of the macroblocks
    LOWRES_FRAME_INFO frame;
    LOWRES_GOP_INFO gop;
    int slot = 0;  // the look-ahead's own handle on the picture

    std::vector<LOWRES_MACROBLOCK> macroblocks;

    std::span<const LOWRES_MACROBLOCK> MacroblocksOf(PictureStructure structure) const {
        return PartOf(std::span(macroblocks), structure);
    }
};

}  // namespace encoder
