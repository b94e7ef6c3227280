/*
 * Enters decided motion in the macroblock record: type, vectors, reference indices and vector
 * differences. Partitioned P and B macroblocks go through store_list, which replays the partitions
 * in one list's motion cache and then copies the finished cache out. Skip and direct macroblocks
 * carry no differences and fill the arrays directly. The types in the record must be final before
 * the partitions are derived from them.
 */
#include "H264VidEncode/src/macroblock/StoreMotion.h"

#include <algorithm>

namespace encoder {
namespace {

// The partitions pass through the motion cache in the order of the syntax, so each is predicted as a decoder predicts
// it.
void store_list(MB_WORK_RECORD& work, const PartitionList& partitions, const ME_PARTITION_RESULTS& results) {
    const int list = results.list;
    MACROBLOCK_RECORD& mb = *work.cur_mb;
    MotionCache& cache = work.motion[list];
    // Only partitions that use this list write a difference below; direct and unused ones keep
    // this zero.
    mb.mvd[list] = {};
    for (const Partition& part : partitions) {
        if (part.uses(list)) {
            const MotionVector mv = results.at(part.size, part.block).mv;
            // Read after the earlier partitions have entered the cache and before this one does,
            // since the prediction draws on what is stored there.
            const MotionVector predictor = partition_predictor(cache, part.size, part.block, results.ref_idx);
            fill_partition(mb.mvd[list].data(), part.size, part.block, mv_difference(mv, predictor));
            cache.store(part.size, part.block, mv, results.ref_idx);
        } else if (part.mode == kPredDirect) {
            cache.store(part.size, part.block, work.colocated.mv[list][part.block],
                        work.colocated.ref_idx[list][part.block]);
        } else {
            // Overwrites what the cache held here, so that neither a later prediction nor the copy
            // below takes up a stale vector.
            cache.store(part.size, part.block, {}, kNoReference);
        }
    }
    std::copy_n(cache.mv.begin(), kLumaBlocks, mb.mv[list].begin());
    std::copy_n(cache.ref_idx.begin(), kLumaBlocks, mb.ref_idx[list].begin());
}

bool fits_8x8_transform(const PartitionList& partitions) {
    return std::none_of(partitions.begin(), partitions.end(),
                        [](Partition part) { return is_sub_partition(part.size); });
}

}  // namespace

void store_p_skip_motion(MB_WORK_RECORD& work, MotionVector skip_mv) {
    MACROBLOCK_RECORD& mb = *work.cur_mb;
    mb.mb_type = kMbPSkip;
    mb.mv[0].fill(skip_mv);
    mb.ref_idx[0] = {};
    mb.mvd[0] = {};
    mb.clear_motion(1);
    work.transform_8x8_allowed = true;
}

void store_direct_motion(MB_WORK_RECORD& work) {
    MACROBLOCK_RECORD& mb = *work.cur_mb;
    mb.mb_type = kMbBDirect;
    mb.mv = work.colocated.mv;
    mb.ref_idx = work.colocated.ref_idx;
    mb.mvd = {};
}

void store_p_motion(MB_WORK_RECORD& work, BlockSize shape, const ME_PARTITION_RESULTS& results) {
    MACROBLOCK_RECORD& mb = *work.cur_mb;
    // The results have a single ref_idx for all partitions, so 0 here means that all four 8x8
    // blocks refer to index 0.
    mb.mb_type = shape == k8x8 && results.ref_idx == 0 ? kMbP8x8Ref0 : p_mb_type(shape);
    if (shape == k8x8)
        std::transform(results.split_type.begin(), results.split_type.end(), mb.sub_mb_type.begin(), p_sub_mb_type);
    // Must follow the writes to mb_type and sub_mb_type, from which the partitions are read.
    const PartitionList partitions = motion_partitions(mb, SliceType::P);
    store_list(work, partitions, results);
    mb.clear_motion(1);
    work.transform_8x8_allowed = fits_8x8_transform(partitions);
}

void store_b_motion(MB_WORK_RECORD& work, const PerList<ME_PARTITION_RESULTS>& results) {
    const PartitionList partitions = motion_partitions(*work.cur_mb, SliceType::B);
    for (const ME_PARTITION_RESULTS& list : results) store_list(work, partitions, list);
    work.transform_8x8_allowed = fits_8x8_transform(partitions);
}

}  // namespace encoder
