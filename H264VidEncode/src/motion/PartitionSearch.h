// The motion searches of every partitioning of the current macroblock, in one list.
//
// They build on each other through the predictors and the candidate caches: me_search_16x16 comes first and fixes the
// reference, the 8x8 search comes before the other shapes.
#pragma once

#include "H264VidEncode/src/core/SliceContext.h"
#include "H264VidEncode/src/motion/BlockSearch.h"

namespace encoder {

struct ME_PARTITION_RESULTS {
    ME_RESULT& at(BlockSize size, int block = 0) { return partitions[size][block]; }
    const ME_RESULT& at(BlockSize size, int block = 0) const { return partitions[size][block]; }

    int list;
    int ref_idx;
    int ref_cost;  // Of ref_idx. The results of 8x8 and larger partitions include it.
    SearchArea area;
    std::array<BlockSize, 4> split_type;           // How the macroblock encoder chose to split each 8x8 block.
    PerBlockSize<PerBlock<ME_RESULT>> partitions;  // By size and first block; set as far as the searches ran.
};

// A sum over partitions.
struct ShapeCost {
    int cost = 0;
    int mv_cost = 0;
};

// Fills the motion cache of a list with the macroblock's neighbours; they must be coded by now.
void load_neighbour_motion(MB_WORK_RECORD& work, int list);

// Searches every reference of the list and keeps the cheapest.
void me_search_16x16(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder, int list,
                     ME_PARTITION_RESULTS& results);

// Searches the partitions of one size: all of the macroblock or, below 8x8, those of the 8x8 block `quadrant`. The cost
// of such a split includes the reference index and the bits of its P sub_mb_type.
template <BlockSize Size>
ShapeCost me_search_shape(MB_WORK_RECORD& work, ME_PARTITION_RESULTS& results, int quadrant = 0);

// Refines one searched partition to quarter samples, against the predictor as it now stands.
const ME_RESULT& me_refine_partition(const MB_WORK_RECORD& work, ME_PARTITION_RESULTS& results, BlockSize size,
                                     int block);

// Refines a whole partitioning, k8x8 as split_type says, and returns its cost. An 8x8 block that is split counts with
// the cost that it had unsplit.
int me_refine_partitions(MB_WORK_RECORD& work, ME_PARTITION_RESULTS& results, BlockSize shape);

}  // namespace encoder
