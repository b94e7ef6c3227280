// The macroblock that is being coded: what the loader finds out about it, the scratch of its decisions, and what it
// hands to the syntax writer. Valid from load_mb_context until the macroblock has been written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "H264VidEncode/src/core/CodingTools.h"
#include "H264VidEncode/src/core/QuantTables.h"
#include "H264VidEncode/src/core/RefLists.h"
#include "H264VidEncode/src/core/TemporalDirect.h"
#include "H264VidEncode/src/dsp/DspTables.h"
#include "H264VidEncode/src/lookahead/LowResResult.h"
#include "H264VidEncode/src/macroblock/MacroblockRecord.h"
#include "H264VidEncode/src/macroblock/Neighbours.h"
#include "H264VidEncode/src/motion/MvPrediction.h"
#include "H264VidEncode/src/motion/MvScaling.h"

namespace encoder {

// Samples row after row, without gaps.
struct alignas(16) LumaSamples : std::array<uint8_t, kMbSize * kMbSize> {};
struct alignas(16) ChromaSamples : std::array<uint8_t, kChromaMbSize * kChromaMbSize> {};

// A macroblock's place in the reconstructed picture. A field macroblock has doubled strides, and so have its
// references.
struct MbPlanes {
    uint8_t* y = nullptr;
    std::array<uint8_t*, 2> chroma{};
    ptrdiff_t stride = 0;
    ptrdiff_t chroma_stride = 0;
};

struct MbQuantiser {
    int qp = 0;
    int chroma_qp = 0;  // QPc
    int lambda = 0;
    int max_level = 0;  // The largest magnitude that the slice's entropy coder can write.
    // Of the quantiser index, which may be coarser than `qp`.
    const QUANT_SET* quant_set = nullptr;
    const QUANT_SET* quant_set_chroma = nullptr;
    const uint16_t* mv_cost = nullptr;  // The centre of the MV_COST_TABLE.
};

// Bit k tells whether that neighbour of luma block k may serve for intra prediction.
struct IntraAvailability {
    uint16_t avail_a = 0;
    uint16_t avail_a_mode = 0;  // For the predicted mode, which needs only one macroblock of a left field pair.
    uint16_t avail_b = 0;
    uint16_t avail_c = 0;
    uint16_t avail_d = 0;
};

// Vectors that earlier searches of one list and reference hand on as candidates. They persist between macroblocks.
struct CandidateCache {
    std::array<MotionVector, 5> shape{};  // The 16x16 vector, then those of the four 8x8 blocks.
    std::array<MotionVector, 5> split{};  // The vector of the 8x8 block last split, then those of its 4x4 blocks.
};

struct VectorRange {
    int x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};

// A block of the current or a neighbouring macroblock; `mb` is null when that is outside the slice or coded later.
struct NeighbourBlock {
    const MACROBLOCK_RECORD* mb;
    int block;
};

struct MB_WORK_RECORD {
    NeighbourBlock at(BlockLocation location) const { return {neighbour_mbs[location.slot], location.block}; }
    // Neighbours A and B of a coefficient block; those of block 0 are also the macroblock's own.
    NeighbourBlock left(int block = 0) const { return at((*blk_neighbours)[block].a); }
    NeighbourBlock above(int block = 0) const { return at((*blk_neighbours)[block].b); }

    const REF_LIST_ENTRY& reference(int list, int ref_idx) const { return references->lists[list][ref_idx]; }
    MbPosition position() const { return {mb_pix_x / kMbSize, mb_pix_y / kMbSize}; }
    bool field_scan() const { return is_field(field_parity); }
    bool has_tool(CodingTool tool) const { return (tool_mask & tool) != 0; }

    // Where it is.
    MACROBLOCK_RECORD* cur_mb = nullptr;
    int CurrMbAddr = 0;
    int mb_pix_x = 0;
    int mb_pix_y = 0;    // In the frame or field picture, whatever the mode of an MBAFF pair.
    int mb_plane_y = 0;  // In the frame or field that it is predicted from.
    PictureStructure field_parity = PictureStructure::Frame;
    std::array<const MACROBLOCK_RECORD*, kSlotCount> neighbour_mbs{};  // By NeighbourSlot.
    const NeighbourTable* blk_neighbours = nullptr;
    MbPlanes recon;

    // How it is to be coded.
    const EncoderDspTables* dsp = nullptr;
    const MetricSet* metrics = nullptr;
    uint32_t tool_mask = 0;
    MbQuantiser quantiser;
    const LOWRES_MACROBLOCK* lowres_mb = nullptr;
    int vector_budget = 0;  // the most motion vectors that it may carry, at least 1

    // What it may be predicted from.
    IntraAvailability intra;
    const RefListSet* references = nullptr;
    PerList<int> ref_cmax{};    // The largest ref_idx of each list.
    VectorRange search_window;  // In whole samples.
    VectorRange vector_limits;  // Of the level, in quarter samples.
    VectorRange padded_area;    // The absolute quarter-sample positions that skip and direct blocks are read from.
    ScaledMotion* mb_motion_hist = nullptr;  // The entries of its row lie on either side.
    COLOCATED_MOTION colocated;
    PerList<MotionCache> motion;

    // For the syntax writer, together with `cur_mb`.
    int mb_qp_delta = 0;
    bool transform_8x8_allowed = true;  // No partition is smaller than 8x8.
    Intra16x16Mode intra16x16_mode = k16x16Dc;
    PerBlock<IntraMode> pred_intra4x4_modes{};
    std::array<IntraMode, 4> pred_intra8x8_modes{};
    // Sixteen levels for each coefficient block, in scan order; meaningful only under a bit of nonzero_block_mask. AC
    // blocks start at position 1, and an 8x8 block runs through its four luma blocks.
    alignas(16) std::array<int16_t, kCoefficientBlocks * 16> coeff_store{};
    int16_t* levels(int block) { return coeff_store.data() + 16 * block; }
    const int16_t* levels(int block) const { return coeff_store.data() + 16 * block; }

    // Samples.
    LumaSamples src_y;
    std::array<ChromaSamples, 2> src_chroma;
    LumaSamples skip_pred;  // Of the P_Skip or direct motion.
    std::array<LumaSamples, k16x16ModeCount> intra16x16_pred;

    PerList<std::array<CandidateCache, kMaxReferenceIndices>> candidates{};
};

}  // namespace encoder
