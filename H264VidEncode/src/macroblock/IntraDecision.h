// The choice among the intra types and modes, for macroblocks of every slice type.
//
// The searches use the macroblock's place in the reconstructed picture as their scratch.
#pragma once

#include <optional>

#include "H264VidEncode/src/core/SliceContext.h"

namespace encoder {

// Costs are a distortion in the picture's metric plus lambda times an estimate of bits.
inline constexpr int kNoCandidateCost = 2'000'000'000;
inline constexpr int kSwitchedOffCost = 0x40000000;

struct IntraChoice {
    uint8_t mb_type = kMbI16x16;
    int cost = kSwitchedOffCost;
    PerBlock<IntraMode> modes{};
    // The search codes I_NxN blocks as it goes. This is their mask, for as long as no later search has overwritten
    // them.
    std::optional<uint32_t> coded_luma{};
};

// Derives the neighbour masks and chooses the best Intra_16x16 mode.
IntraChoice choose_intra16x16_mode(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work);

// Replaces `best` by Intra_4x4 or Intra_8x8 where one is cheaper. The 4x4 search gives up once it costs more than
// `inter_cost`; a choice that is not below that cost may be incomplete and must not be coded.
void choose_intra_nxn_modes(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, IntraChoice& best, int inter_cost);

// Whether a macroblock of a P or B slice is worth the I_NxN searches: Intra_16x16 comes near the inter cost, and a
// neighbour in space or time is intra.
bool intra_nxn_is_promising(const MB_WORK_RECORD& work, const PICTURE_CODER& coder, int intra16x16_cost,
                            int inter_cost);

// Sets intra_chroma_pred_mode.
void choose_intra_chroma_mode(MB_WORK_RECORD& work);

// Enters the choice in the records, chooses the chroma mode and codes the macroblock.
void code_intra_choice(MB_WORK_RECORD& work, const IntraChoice& choice);

}  // namespace encoder
