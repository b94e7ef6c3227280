/*
 * Chooses and codes one macroblock of a P slice. A 16x16 search comes first; if it ends close to
 * the skip vector with little distortion, the macroblock may be skipped at once. Otherwise the 8x8
 * splits, the two halves, P_Skip and intra compete by cost, and the winner is coded. The search
 * results, the best candidate and its cost are shared by these steps, so each step relies on the
 * ones before it. code_p_candidate and check_sub_mb_rect_size work from search results passed in,
 * without a PDecision.
 */
#include "H264VidEncode/src/macroblock/PMacroblock.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "H264VidEncode/src/core/Picture.h"
#include "H264VidEncode/src/macroblock/InterCoding.h"
#include "H264VidEncode/src/macroblock/IntraDecision.h"
#include "H264VidEncode/src/macroblock/MacroblockLoop.h"
#include "H264VidEncode/src/macroblock/StoreMotion.h"
#include "H264VidEncode/src/macroblock/VectorBudget.h"
#include "H264VidEncode/src/motion/InterPrediction.h"

namespace encoder {
namespace {

// In multiples of lambda.
constexpr int kSkipBonus = 8;
constexpr int kEarlySkipDistortion = 300;
constexpr int kUnsplitSubMbBits = 1;

// The Baseline limit of H.264 A.3.3 on the reference area of one 8x8 block.
constexpr int kFirstLevelWithoutRectLimit = 31;
constexpr int kMaxSubMbRectSize = 576;
// The area bounds are inclusive, so one of these 6 completes the span and 5 are the extra samples
// of the six-tap filter: an unsplit 8x8 block takes 7 + 6 = 13 each way.
constexpr int kInterpolationMargin = 6;

class PDecision {
public:
    PDecision(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder)
        : slice_(slice),
          work_(work),
          coder_(coder),
          lambda_(work.quantiser.lambda),
          forced_intra_(coder.refresh.is_due(work.CurrMbAddr)) {}

    // skip_mv_ depends on the loaded neighbour motion, and skip_pred must be filled before
    // consider_skip() measures it. Intra is tried last because it has to beat the final inter
    // cost.
    void run() {
        load_neighbour_motion(work_, 0);
        skip_mv_ = mv_pred_skip(work_.motion[0]);
        get_luma_prediction(work_, work_.reference(0, 0), k16x16, 0, skip_mv_, work_.skip_pred.data(), kMbSize);
        me_search_16x16(slice_, work_, coder_, 0, results_);
        if (skip_early()) return;

        choose_partitioning();
        consider_skip();
        if (!code_as_intra()) code_p_candidate(slice_, work_, best_, results_);
        remember_motion();
    }

private:
    // When the search has found next to the skip vector and little distortion, no other shape is tried.
    bool skip_early() {
        const ME_RESULT& whole = results_.at(k16x16);
        if (work_.has_tool(kToolNoEarlySkip) || forced_intra_ || results_.ref_idx != 0) return false;
        if (whole.cost - whole.mv_cost >= kEarlySkipDistortion * lambda_) return false;
        if (std::abs(whole.mv.x - skip_mv_.x) + std::abs(whole.mv.y - skip_mv_.y) > 1) return false;
        if (!skip_is_allowed(slice_, work_)) return false;
        // The motion is stored before the test. If the test fails, run() goes on, and
        // code_p_candidate stores the motion of an inter winner over it.
        store_p_skip_motion(work_, skip_mv_);
        return mb_skip_test(slice_, work_, coder_);
    }

    void consider(BlockSize shape, int cost, int vectors) {
        if (cost >= best_cost_ || vectors > work_.vector_budget) return;
        best_.shape = shape;
        best_cost_ = cost;
    }

    // P_Skip and 16x16 carry one vector, which the budget always leaves.
    void choose_partitioning() {
        best_cost_ = results_.at(k16x16).cost;
        bool halves_may_win = true;
        if (!work_.has_tool(kToolNo8x8)) {
            const int cost_8x8 = search_8x8();
            const int cost_within_budget = splits_within_budget(cost_8x8);
            // split_vectors() must run after splits_within_budget(), which may have replaced the
            // splits. The halves are judged by the cost before the budget, so quarters with too
            // many vectors do not rule them out.
            consider(k8x8, cost_within_budget, split_vectors());
            halves_may_win = halves_may_beat_16x16(cost_8x8);
        }
        if (halves_may_win || work_.has_tool(kToolAlwaysSearchHalves)) {
            if (!work_.has_tool(kToolNo16x8)) consider(k16x8, me_search_shape<k16x8>(work_, results_).cost, 2);
            if (!work_.has_tool(kToolNo8x16)) consider(k8x16, me_search_shape<k8x16>(work_, results_).cost, 2);
        }
        if (work_.has_tool(kToolRefineWinnerOnly)) best_cost_ = me_refine_partitions(work_, results_, best_.shape);
    }

    int search_8x8() {
        me_search_shape<k8x8>(work_, results_);
        int total = 0;
        for (int quadrant = 0; quadrant < 4; ++quadrant) total += choose_split(quadrant);
        // A total that does not beat 16x16 skips the area check, since consider() rejects it
        // anyway and keeping to the budget can only raise it.
        return limits_rect_size() && total < best_cost_ && !check_sub_mb_rect_size(results_) ? kSwitchedOffCost : total;
    }

    bool limits_rect_size() const {
        return coder_.sps.profile_idc == kProfileBaseline && coder_.sps.level_idc < kFirstLevelWithoutRectLimit;
    }

    int choose_split(int quadrant) {
        // The added bits go into the stored result itself, so this must run just once per quadrant
        // after an 8x8 search.
        int best_cost = results_.at(k8x8, 4 * quadrant).cost += kUnsplitSubMbBits * lambda_;
        results_.split_type[quadrant] = k8x8;
        splits_[quadrant].clear();
        splits_[quadrant].push_back({best_cost, 1});
        split_sizes_[quadrant][0] = k8x8;
        if (work_.has_tool(kToolNoSubPartitions)) return best_cost;

        const auto try_split = [&]<BlockSize Size>() {
            const int cost = me_search_shape<Size>(work_, results_, quadrant).cost;
            // The size is written at the index that push_back is about to fill, which keeps both
            // lists in step. Losing splits are recorded too, because splits_within_budget() may
            // fall back on them.
            split_sizes_[quadrant][splits_[quadrant].size()] = Size;
            splits_[quadrant].push_back({cost, parts_in(k8x8, Size)});
            if (cost >= best_cost) return;
            best_cost = cost;
            results_.split_type[quadrant] = Size;
        };
        try_split.operator()<k4x4>();
        try_split.operator()<k8x4>();
        try_split.operator()<k4x8>();
        return best_cost;
    }

    // Splits of 8x8, 8x8, 8x4 and 4x4 carry 1 + 1 + 2 + 4 = 8 vectors.
    int split_vectors() const {
        int vectors = 0;
        for (BlockSize size : results_.split_type) vectors += parts_in(k8x8, size);
        return vectors;
    }

    // Where the chosen splits carry too many vectors, the cheapest of those measured that keep to the budget.
    int splits_within_budget(int cost_8x8) {
        if (cost_8x8 == kSwitchedOffCost || split_vectors() <= work_.vector_budget) return cost_8x8;
        const std::optional<std::array<int, 4>> chosen = cheapest_within(splits_, work_.vector_budget);
        if (!chosen) return kSwitchedOffCost;
        int total = 0;
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            const int option = (*chosen)[quadrant];
            results_.split_type[quadrant] = split_sizes_[quadrant][option];
            total += splits_[quadrant][option].cost;
        }
        // The replaced splits can cover other areas than those search_8x8() checked, so the limit
        // is tested again.
        return limits_rect_size() && !check_sub_mb_rect_size(results_) ? kSwitchedOffCost : total;
    }

    // Two halves predict no better than four quarters, and save at most the vectors of two of them.
    bool halves_may_beat_16x16(int cost_8x8) const {
        const auto mv_cost = [this](int quadrant) { return results_.at(k8x8, 4 * quadrant).mv_cost; };
        // 16x8 can save the vectors of quadrants 1 and 3, 8x16 those of 2 and 3. With a 16x16 cost
        // of 1000 and vector costs of 20, 30 and 25 for quadrants 1 to 3, the halves are searched
        // if the quarters cost less than 1055.
        return cost_8x8 < results_.at(k16x16).cost + std::max(mv_cost(1), mv_cost(2)) + mv_cost(3);
    }

    void consider_skip() {
        const int cost = (*work_.metrics)[k16x16](work_.src_y.data(), kMbSize, work_.skip_pred.data(), kMbSize) -
                         kSkipBonus * lambda_;
        // A tie goes to skip. best_.shape can stay as it is, because code_p_candidate looks at
        // skip_mv first.
        if (cost > best_cost_ || forced_intra_) return;
        best_.skip_mv = skip_mv_;
        best_cost_ = cost;
    }

    bool code_as_intra() {
        const bool lookahead_prefers_inter = work_.lowres_mb->intra_cost >= work_.lowres_mb->inter_cost;
        if (work_.has_tool(kToolLookaheadIntraDecision) && lookahead_prefers_inter && !forced_intra_) return false;

        IntraChoice intra = choose_intra16x16_mode(slice_, work_);
        // A forced macroblock gets an inter cost one above that of intra 16x16, so the comparison
        // below lets intra through whatever the search found.
        const int inter_cost = forced_intra_ ? intra.cost + 1 : best_cost_;
        if (forced_intra_ || intra_nxn_is_promising(work_, coder_, intra.cost, inter_cost))
            choose_intra_nxn_modes(slice_, work_, intra, inter_cost);
        if (intra.cost >= inter_cost) return false;
        code_intra_choice(work_, intra);
        return true;
    }

    // The 16x16 vector is kept even when another shape or intra has won.
    void remember_motion() {
        const int distance = coder_.picture.poc - work_.reference(0, 0).poc;
        *work_.mb_motion_hist =
            scale_temporal_mv(results_.at(k16x16).mv, distance != 0 ? distance : 1, is_field(work_.field_parity));
    }

    const SLICE_CONTEXT& slice_;
    MB_WORK_RECORD& work_;
    const PICTURE_CODER& coder_;
    const int lambda_;
    const bool forced_intra_;
    MotionVector skip_mv_;
    PCandidate best_;
    int best_cost_ = 0;
    ME_PARTITION_RESULTS results_;
    // Each 8x8 block's partitionings as measured, in order, and their sizes.
    std::array<PartOptions, 4> splits_;
    std::array<std::array<BlockSize, 4>, 4> split_sizes_;
};

}  // namespace

void encode_mb_p(SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder) {
    PDecision(slice, work, coder).run();
}

void code_p_candidate(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PCandidate& candidate,
                      const ME_PARTITION_RESULTS& results) {
    if (candidate.skip_mv)
        store_p_skip_motion(work, *candidate.skip_mv);
    else
        store_p_motion(work, candidate.shape, results);
    encode_inter_mb_residual(slice, work);
    if (!candidate.skip_mv) return;

    MACROBLOCK_RECORD& mb = *work.cur_mb;
    // With a residual, or where skip is not allowed, the same vector has to be written as a
    // difference from the 16x16 prediction. That difference need not be zero, as P_Skip can use a
    // zero vector where the 16x16 prediction is not zero.
    if (mb.nonzero_block_mask == 0 && skip_is_allowed(slice, work)) {
        finish_skip_mb(mb);
    } else {
        mb.mb_type = kMbP16x16;
        mb.mvd[0].fill(mv_difference(*candidate.skip_mv, mv_pred(work.motion[0], k16x16, 0, 0)));
    }
}

bool check_sub_mb_rect_size(const ME_PARTITION_RESULTS& results) {
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const BlockSize size = results.split_type[quadrant];
        VectorRange area = {INT_MAX, INT_MIN, INT_MAX, INT_MIN};
        for (int i = 0; i < parts_in(k8x8, size); ++i) {
            const int block = 4 * quadrant + i * kPartitionStep[size];
            const MotionVector mv = results.at(size, block).mv;
            const int x = BLOCK_XY_TABLE[block].x + (mv.x >> 2), y = BLOCK_XY_TABLE[block].y + (mv.y >> 2);
            area = {std::min(area.x_min, x), std::max(area.x_max, x + kBlockWidth[size] - 1), std::min(area.y_min, y),
                    std::max(area.y_max, y + kBlockHeight[size] - 1)};
        }
        const int width = area.x_max - area.x_min + kInterpolationMargin;
        const int height = area.y_max - area.y_min + kInterpolationMargin;
        // For an 8x4 split with vectors (0, 0) and (80, 0) the area spans 28 x 8 samples, giving
        // 33 * 13 = 429, which passes; with (160, 0) it is 53 * 13 = 689 and fails.
        if (width * height > kMaxSubMbRectSize) return false;
    }
    return true;
}

}  // namespace encoder
