/*
 * Finds the motion of a macroblock's partitions by a block search from candidate vectors, followed
 * by sub-sample refinement. load_neighbour_motion comes first, then me_search_16x16, which picks
 * the reference that the shape searches keep using through the same results record. Vectors found
 * so far travel in two stores: work.motion feeds the predictors and work.candidates the start
 * vectors. The latter dictates an order: 8x8 before 16x8, 8x16 and 4x4, and in each quadrant 4x4
 * before 8x4 and 4x8. me_refine_partitions does the quarter-sample steps afterwards where
 * kToolRefineWinnerOnly held them back.
 */
#include "H264VidEncode/src/motion/PartitionSearch.h"

#include <algorithm>
#include <utility>

#include "H264VidEncode/src/core/Picture.h"

namespace encoder {
namespace {

// The length of the P sub_mb_type of each split.
constexpr int sub_mb_type_bits(BlockSize size) { return size == k4x4 ? 5 : 3; }

using Candidates = FixedList<MotionVector, kMaxCandidates>;

// The start vectors of the 16x16 search: what the look-ahead, the last P picture and the neighbours found.
Candidates me_candidates(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work, const PICTURE_CODER& coder, int list,
                         int ref_idx) {
    const bool field = is_field(work.field_parity);
    Candidates candidates;
    const LOWRES_MACROBLOCK& hint = *work.lowres_mb;
    // Two field references share a frame, so with field coding indices 2 and 3 accept each other's
    // hint, while a frame index must match exactly. The hint is in whole samples, hence the factor
    // 4.
    if (hint.is_field == field && hint.ref_idx[list] >> field == ref_idx >> field)
        candidates.push_back(make_vector(4 * hint.mv[list].x, 4 * hint.mv[list].y));
    if (work.has_tool(kToolFewCandidates)) return candidates;

    // Negative for a reference that is later in output order, which reverses the motion. With 10
    // fractional bits, a motion of 2048 in both components over a distance of 4 gives (8, 8) for a
    // frame and (8, 4) for a field.
    const int distance = coder.picture.poc - work.reference(list, ref_idx).poc;
    const auto add_scaled = [&](ScaledMotion motion) {
        candidates.push_back(field ? scale_mv_pair_10_11(motion, distance) : scale_mv_pair_10(motion, distance));
    };
    if (slice.slice_type == SliceType::B && work.colocated.valid)
        candidates.push_back(work.colocated.mv[list][0]);
    else
        add_scaled({coder.picture.lookahead->median_motion.x, coder.picture.lookahead->median_motion.y});
    add_scaled(work.mb_motion_hist[0]);
    if (work.mb_pix_x + kMbSize < coder.luma_width()) add_scaled(work.mb_motion_hist[1]);
    if (const MACROBLOCK_RECORD* left = work.left().mb) {
        add_scaled(work.mb_motion_hist[-1]);
        candidates.push_back(left->searched_16x16[ref_idx][field][list]);
    }
    if (const MACROBLOCK_RECORD* above = work.above().mb)
        candidates.push_back(above->searched_16x16[ref_idx][field][list]);
    candidates.push_back({});
    return candidates;
}

// Partition `index` of a shape starts from the vector of the enclosing block and from those of the smaller blocks that
// it covers; the 8x8 and 4x4 searches, which find these, from those found so far.
template <BlockSize Size>
std::span<const MotionVector> shape_candidates(const CandidateCache& cache, int index,
                                               std::array<MotionVector, 3>& buffer) {
    // Entry 0 is the enclosing block and entries 1 to 4 are its quarters in coding order. The
    // lower 16x8 partition therefore takes 0, 3 and 4, the right 8x16 one 0, 2 and 4, and the
    // third 8x8 block 0, 1 and 2.
    const auto& found = is_sub_partition(Size) ? cache.split : cache.shape;
    if constexpr (kBlockWidth[Size] == kBlockHeight[Size]) return std::span(found).first(index + 1);
    if constexpr (kBlockWidth[Size] > kBlockHeight[Size])
        buffer = {found[0], found[2 * index + 1], found[2 * index + 2]};
    else
        buffer = {found[0], found[index + 1], found[index + 3]};
    return buffer;
}

template <BlockSize Size>
[[gnu::always_inline]] inline ME_RESULT search_partition(SearchArea& area, int block, MotionVector predictor,
                                                         std::span<const MotionVector> candidates) {
    const block_search::Position start = me_search_block<Size>(area, block, predictor, candidates);
    const int steps = area.work().has_tool(kToolRefineWinnerOnly) ? 0 : kMaxQuarterSampleSteps;
    return me_refine_subpel<Size>(area, block, predictor, start, steps);
}

void search_reference(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder, int list,
                      int ref_idx, ME_PARTITION_RESULTS& results) {
    results.list = list;
    results.ref_idx = ref_idx;
    results.ref_cost = work.quantiser.lambda * te_length(work.ref_cmax[list], ref_idx);
    results.area.open(work, work.reference(list, ref_idx));

    const Candidates candidates = me_candidates(slice, work, coder, list, ref_idx);
    const MotionVector predictor = mv_pred(work.motion[list], k16x16, 0, ref_idx);
    ME_RESULT& result = results.at(k16x16);
    result = search_partition<k16x16>(results.area, 0, predictor, {candidates.begin(), candidates.end()});
    result.cost += results.ref_cost;
    // Kept per reference, so that the 8x8 search can start from the vector of whichever reference
    // wins.
    work.candidates[list][ref_idx].shape[0] = result.mv;
    work.cur_mb->searched_16x16[ref_idx][is_field(work.field_parity)][list] = result.mv;
}

// Refines the partitions of one size within the macroblock or an 8x8 block, each predicted from those before it.
int refine_in_turn(MB_WORK_RECORD& work, ME_PARTITION_RESULTS& results, BlockSize size, int first_block, int count) {
    int total = 0;
    for (int i = 0; i < count; ++i) {
        // 16x8 visits blocks 0 and 8, and an 8x4 split of quadrant 1 visits 4 and 6. The refined
        // vector has to be stored before the next turn, whose predictor may read it.
        const int block = first_block + i * kPartitionStep[size];
        const ME_RESULT& result = me_refine_partition(work, results, size, block);
        work.motion[results.list].store(size, block, result.mv, results.ref_idx);
        total += result.cost;
    }
    return total;
}

}  // namespace

// Fills only the entries around the macroblock. The field flag and the neighbour table must
// already match the mode being tried.
void load_neighbour_motion(MB_WORK_RECORD& work, int list) {
    MotionCache& cache = work.motion[list];
    const bool field = work.cur_mb->mb_field_decoding_flag;
    // A vector is copied whole, and a rescaled one built in one register, since the predictors read it whole.
    const auto load = [&](int entry, BlockLocation location) {
        const MACROBLOCK_RECORD* mb = work.neighbour_mbs[location.slot];
        MotionVector mv = mb ? mb->mv[list][location.block] : MotionVector{};
        int ref_idx = mb ? mb->ref_idx[list][location.block] : MotionCache::kUnavailable;
        // Neighbours of the other mode are converted: a frame vector with y = -6 and reference 1
        // becomes -3 and 2 for a field macroblock, and a field vector with y = 5 and reference 3
        // becomes 10 and 1 for a frame one. Negative indices pass unchanged, as the predictors
        // tell kUnavailable from the rest.
        if (ref_idx >= 0 && mb->mb_field_decoding_flag != field) {
            mv = make_vector(mv.x, field ? mv.y / 2 : mv.y * 2);
            ref_idx = field ? ref_idx * 2 : ref_idx / 2;
        }
        cache.mv[entry] = mv;
        cache.ref_idx[entry] = static_cast<int8_t>(ref_idx);
    };
    const NeighbourTable& table = *work.blk_neighbours;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        load(MotionCache::kLeft + i, table[block_at(0, 4 * i)].a);
        load(MotionCache::kAboveLeft + i, table[block_at(0, 4 * i)].d);
        load(MotionCache::kAbove + i, table[block_at(4 * i, 0)].b);
    }
    load(MotionCache::kAbove + 4, table[block_at(kMbSize - 1, 0)].c);
}

void me_search_16x16(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder, int list,
                     ME_PARTITION_RESULTS& results) {
    int first = 0, last = work.ref_cmax[list];
    if (work.has_tool(kToolLookaheadReference)) first = last = std::clamp<int>(work.lowres_mb->ref_idx[list], 0, last);

    search_reference(slice, work, coder, list, first, results);
    for (int ref_idx = first + 1; ref_idx <= last; ++ref_idx) {
        ME_PARTITION_RESULTS rival;
        search_reference(slice, work, coder, list, ref_idx, rival);
        // A tie keeps the lower index. The whole record is taken over, because the shape searches
        // use its area, ref_idx and ref_cost together.
        if (rival.at(k16x16).cost < results.at(k16x16).cost) results = rival;
    }
}

// The neighbours of partition `index` that every quadrant has searched earlier in the same call, and so stored with
// the reference being searched: an 8x8 block fills all its entries, a sub-partition its first one.
template <BlockSize Size>
constexpr mv_prediction::Known searched_neighbours(int index) {
    // Entries outside the macroblock start at 16 and so fail the bound. For the fourth 4x4 block,
    // A, B and C (replaced by D) are blocks 2, 1 and 0, all searched; the second can count only on
    // block 0 as A.
    const auto searched = [&](int quadrant, int entry) {
        const int base = 4 * quadrant, offset = entry - base;
        return offset >= 0 && offset < index * kPartitionStep[Size] &&
               (Size == k8x8 || offset % kPartitionStep[Size] == 0);
    };
    mv_prediction::Known known{true, true, true};
    // One predictor is compiled for all four quadrants, so a neighbour must be known in each of
    // them.
    for (int quadrant = 0; quadrant < (Size == k8x8 ? 1 : 4); ++quadrant) {
        const mv_prediction::Entries around =
            mv_prediction::kEntriesAround[Size][4 * quadrant + index * kPartitionStep[Size]];
        known.a &= searched(quadrant, around.a);
        known.b &= searched(quadrant, around.b);
        known.c &= searched(quadrant, around.c);
    }
    return known;
}

template <BlockSize Size, int Index>
[[gnu::always_inline]] inline MotionVector shape_predictor(const MotionCache& motion, int block, int ref_idx) {
    if constexpr (Size == k8x8 || is_sub_partition(Size))
        return mv_pred<searched_neighbours<Size>(Index)>(motion, Size, block, ref_idx);
    else
        return partition_predictor(motion, Size, block, ref_idx);
}

template <BlockSize Size>
ShapeCost me_search_shape(MB_WORK_RECORD& work, ME_PARTITION_RESULTS& results, int quadrant) {
    MotionCache& motion = work.motion[results.list];
    CandidateCache& cache = work.candidates[results.list][results.ref_idx];
    // split holds one quadrant at a time, so the 8x4 and 4x8 searches must run before the next
    // quadrant's 4x4 search.
    if (Size == k4x4) cache.split[0] = cache.shape[quadrant + 1];

    ShapeCost total;
    // A split quadrant pays for its type and reference once, here; larger partitions each add
    // their own reference cost below. With lambda 4, a 4x4 split starts at 5 * 4 = 20 plus
    // ref_cost.
    if (is_sub_partition(Size)) total.cost = sub_mb_type_bits(Size) * work.quantiser.lambda + results.ref_cost;
    const auto search = [&]<int Index>() __attribute__((always_inline)) {
        // For 8x8 and larger sizes Index already spans the macroblock, so quadrant must be 0.
        const int block = 4 * quadrant + Index * kPartitionStep[Size];
        std::array<MotionVector, 3> buffer;
        ME_RESULT result =
            search_partition<Size>(results.area, block, shape_predictor<Size, Index>(motion, block, results.ref_idx),
                                   shape_candidates<Size>(cache, Index, buffer));
        if (!is_sub_partition(Size)) result.cost += results.ref_cost;
        results.at(Size, block) = result;
        total.cost += result.cost;
        total.mv_cost += result.mv_cost;

        if (Size == k8x8) cache.shape[Index + 1] = result.mv;
        if (Size == k4x4) cache.split[Index + 1] = result.mv;
        // Later predictors see only the first block of a sub-partition, and nothing of a macroblock's second half.
        if (Size == k8x8 || is_sub_partition(Size) || Index == 0)
            motion.store(is_sub_partition(Size) ? k4x4 : Size, block, result.mv, results.ref_idx);
    };
    // The comma fold runs the partitions strictly in order, which their predictors and start
    // vectors need, and keeps Index a compile-time constant for searched_neighbours.
    [&]<int... Index>(std::integer_sequence<int, Index...>) { (search.template operator()<Index>(), ...); }
    (std::make_integer_sequence<int, kPartitionCount[Size]>());
    return total;
}

template ShapeCost me_search_shape<k8x8>(MB_WORK_RECORD&, ME_PARTITION_RESULTS&, int);
template ShapeCost me_search_shape<k16x8>(MB_WORK_RECORD&, ME_PARTITION_RESULTS&, int);
template ShapeCost me_search_shape<k8x16>(MB_WORK_RECORD&, ME_PARTITION_RESULTS&, int);
template ShapeCost me_search_shape<k4x4>(MB_WORK_RECORD&, ME_PARTITION_RESULTS&, int);
template ShapeCost me_search_shape<k8x4>(MB_WORK_RECORD&, ME_PARTITION_RESULTS&, int);
template ShapeCost me_search_shape<k4x8>(MB_WORK_RECORD&, ME_PARTITION_RESULTS&, int);

const ME_RESULT& me_refine_partition(const MB_WORK_RECORD& work, ME_PARTITION_RESULTS& results, BlockSize size,
                                     int block) {
    // Derived afresh, as the vectors around may have been refined since the search; earlier
    // partitions must already be in work.motion. The old result supplies the start vector and is
    // then replaced, cost included.
    const MotionVector predictor = partition_predictor(work.motion[results.list], size, block, results.ref_idx);
    ME_RESULT& result = results.at(size, block);
    result = with_block_size(size, [&]<BlockSize Size>() {
        return me_refine_subpel<Size>(results.area, block, predictor,
                                      position_of(result.mv, predictor, work.quantiser.mv_cost),
                                      kMaxQuarterSampleSteps);
    });
    if (!is_sub_partition(size)) result.cost += results.ref_cost;
    return result;
}

int me_refine_partitions(MB_WORK_RECORD& work, ME_PARTITION_RESULTS& results, BlockSize shape) {
    if (shape != k8x8) return refine_in_turn(work, results, shape, 0, kPartitionCount[shape]);
    int total = 0;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        // A quadrant left whole has the split k8x8 and one part; an 8x4 split of quadrant 2
        // refines blocks 8 and 10.
        const BlockSize split = results.split_type[quadrant];
        refine_in_turn(work, results, split, 4 * quadrant, parts_in(k8x8, split));
        total += results.at(k8x8, 4 * quadrant).cost;
    }
    return total;
}

}  // namespace encoder
