// Temporal direct prediction (H.264 8.4.1.2.3) and implicit weights (8.4.2.3.1): what a B picture derives from its
// distance to its references, and the motion that every picture leaves behind for that purpose.
#pragma once

#include <array>
#include <cstdint>

#include "H264VidEncode/src/core/PictureTypes.h"

namespace encoder {

struct MACROBLOCK_RECORD;
struct PICTURE_CODER;

// The motion of one macroblock of a reference picture. A frame store keeps them in raster order; the macroblocks of
// its two fields take alternate rows, as the field macroblocks of an MBAFF frame do.
struct MB_MOTION_RECORD {
    static constexpr uint8_t kNoPicture = 255;

    bool is_field = false;
    bool is_intra = false;
    std::array<uint8_t, 4> picture_id{};  // of the list-0 reference of each 8x8 block
    std::array<MotionVector, 16> mv{};    // list 0
};

// The direct motion of one macroblock, by list and 4x4 block.
struct COLOCATED_MOTION {
    std::array<std::array<MotionVector, 16>, 2> mv{};
    std::array<std::array<int8_t, 16>, 2> ref_idx{};
    bool valid = false;  // false when direct prediction is not on offer for this macroblock
};

// The position of a macroblock in the current picture, counted in macroblocks. In an MBAFF frame a pair takes two rows
// whatever its mode.
struct MbPosition {
    int x = 0;
    int y = 0;
};

// Fills the tables of a B picture whose lists are built: direct_scale, bipred_weight and list0_index of every set.
void prepare_direct_prediction(PICTURE_CODER& coder);

// Derives the direct motion of a macroblock that is coded with `structure`. There is none when the co-located
// macroblock does not predict from list 0, when its reference is not in the current list 0, or when a derived vector
// would leave the range of the level.
void load_colocated_mb(const PICTURE_CODER& coder, MbPosition position, PictureStructure structure,
                       COLOCATED_MOTION& out);

// Whether the macroblock at the same place is intra in the first reference of list 0 (P) or list 1 (B).
bool colocated_mb_is_intra(const PICTURE_CODER& coder, MbPosition position);

// Keeps the motion of a finished macroblock for the pictures that will refer to this one.
void store_mb_motion(PICTURE_CODER& coder, MbPosition position, const MACROBLOCK_RECORD& mb);

}  // namespace encoder
