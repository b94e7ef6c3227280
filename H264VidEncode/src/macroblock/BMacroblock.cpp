// The decision of a B macroblock.
//
// A single-list candidate below 16x16 counts its vector cost twice, once inside its search cost and once on top. That
// handicap is part of the tuning: it leans the choice towards large partitions and bi-prediction.
#include <algorithm>

#include "H264VidEncode/src/core/Picture.h"
#include "H264VidEncode/src/macroblock/InterCoding.h"
#include "H264VidEncode/src/macroblock/IntraDecision.h"
#include "H264VidEncode/src/macroblock/MacroblockLoop.h"
#include "H264VidEncode/src/macroblock/StoreMotion.h"
#include "H264VidEncode/src/macroblock/VectorBudget.h"
#include "H264VidEncode/src/motion/BipredCost.h"
#include "H264VidEncode/src/motion/InterPrediction.h"

namespace encoder {
namespace {

// Estimates of bits, by mb_type, and for sub-macroblocks by [bi-predicted][partition size].
constexpr uint8_t B_MB_TYPE_WEIGHT[kMbB8x8 + 1] = {1, 3, 3, 5, 5, 5, 5, 5, 7,  7,  7, 7,
                                                   9, 9, 9, 9, 9, 9, 9, 9, 12, 12, 12};
constexpr PerBlockSize<uint8_t> B_SUB_MB_TYPE_WEIGHT[2] = {{0, 3, 0, 0, 15, 5, 5}, {0, 5, 0, 0, 50, 10, 10}};

// What bi-prediction is charged for each list whose reference index is not 0, by partition size.
constexpr PerBlockSize<uint8_t> kReferenceCharge = {2, 8, 4, 4, 32, 16, 16};

constexpr PredictionMode single_list(int list) { return list == 0 ? kPredL0 : kPredL1; }

// How one partition, or one 8x8 block with its parts of `size`, is predicted.
struct Choice {
    // On equal cost the earlier choice stays, so the order in which choices are offered settles
    // ties.
    void keep_cheaper(const Choice& other) {
        if (other.cost < cost) *this = other;
    }

    BlockSize size;
    PredictionMode mode;
    int cost;
};

// A partitioning of the whole macroblock.
struct Candidate {
    BlockSize shape;
    // Entries count only up to the number of partitions in the shape: one for 16x16, two for the
    // halves, four for 8x8.
    std::array<Choice, 4> parts;
    int cost;
};

// The choices measured for each partition or 8x8 block of one partitioning.
using MeasuredChoices = std::array<FixedList<Choice, kMaxOptionsPerPart>, 4>;

uint8_t mb_type_of(const Candidate& candidate) {
    return candidate.shape == k8x8 ? kMbB8x8
                                   : b_mb_type(candidate.shape, candidate.parts[0].mode, candidate.parts[1].mode);
}

// Decides and codes one macroblock. The searches fill results_ for both lists, the choose
// functions compare costs drawn from it, and the winner's vectors are stored from it at the end.
// Costs are distortion plus estimated bits times lambda, so candidates of different shapes can be
// compared directly.
class BDecision {
public:
    BDecision(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder)
        : slice_(slice), work_(work), coder_(coder), lambda_(work.quantiser.lambda) {}

    void run() {
        if (skip_early()) return;
        // Both lists must have their 16x16 results before partitioning starts, because
        // bi-prediction combines the two.
        for (int list = 0; list < 2; ++list) {
            load_neighbour_motion(work_, list);
            me_search_16x16(slice_, work_, coder_, list, results_[list]);
        }
        // Relies on skip_early() having run predict_direct_luma() under the same condition, even
        // where it then declined to skip.
        if (work_.colocated.valid) direct_costs_ = results_[0].area.measure(work_.skip_pred, work_.skip_pred);

        Candidate best = choose_partitioning();
        // Refinement has to come before the comparisons below, so that direct and intra coding
        // compete with the winner's final cost.
        if (work_.has_tool(kToolRefineWinnerOnly)) best.cost = refine(best);
        // Four direct blocks amount to a direct macroblock, which code_direct() may still turn
        // into a skip.
        bool direct = best.shape == k8x8 && std::all_of(best.parts.begin(), best.parts.end(),
                                                        [](const Choice& part) { return part.mode == kPredDirect; });
        if (work_.colocated.valid && direct_vectors() <= work_.vector_budget) {
            const int cost = direct_cost<k16x16>(0);
            direct |= cost < best.cost;
            // The lower cost is kept even if the four blocks were direct already, so intra coding
            // has to beat the cheapest inter form.
            best.cost = std::min(best.cost, cost);
        }
        if (code_as_intra(best.cost)) return;
        if (direct)
            code_direct();
        else
            code_partitions(best);
    }

private:
    bool skip_early() {
        if (!work_.colocated.valid) return false;
        // Comes before the skip conditions because run() still weighs direct prediction when a
        // skip is not allowed.
        predict_direct_luma(work_);
        if (!skip_is_allowed(slice_, work_) || direct_vectors() > work_.vector_budget) return false;
        // This motion is provisional: if the test fails and an inter form wins, code_direct() or
        // code_partitions() stores the motion again.
        store_direct_motion(work_);
        return mb_skip_test(slice_, work_, coder_);
    }

    Candidate choose_partitioning() {
        Candidate best = choose_16x16();
        const auto consider = [&best](const Candidate& candidate) {
            if (candidate.cost < best.cost) best = candidate;
        };
        if (!work_.has_tool(kToolNo8x8)) {
            const Candidate split = choose_b_sub8x8();
            // Compared before the vector budget is applied. If 16x16 costs 1000 and the split 900
            // but with too many vectors, the split may drop out, yet its low cost still shows that
            // the halves are worth searching.
            const bool split_beats_16x16 = split.cost < best.cost;
            consider(within_budget(split));
            if (!split_beats_16x16 && !work_.has_tool(kToolAlwaysSearchHalves)) return best;
        }
        if (!work_.has_tool(kToolNo16x8)) consider(choose_halves<k16x8>());
        if (!work_.has_tool(kToolNo8x16)) consider(choose_halves<k8x16>());
        return best;
    }

    Candidate choose_16x16() {
        const auto weighted = [this](PredictionMode mode, int cost) {
            return Choice{k16x16, mode, cost + B_MB_TYPE_WEIGHT[b_mb_type(k16x16, mode, mode)] * lambda_};
        };
        forget_measured();
        // The search cost already includes the vector cost once, and at this size nothing is added
        // on top but the weight of the macroblock type.
        Choice best = measure(0, weighted(kPredL0, results_[0].at(k16x16).cost));
        best.keep_cheaper(measure(0, weighted(kPredL1, results_[1].at(k16x16).cost)));
        best.keep_cheaper(
            measure(0, weighted(kPredBi, bipred_cost<k16x16>(b_bipred_cost<k16x16>(work_, results_), 0))));
        return within_budget({k16x16, {best}, best.cost});
    }

    template <BlockSize Size>
    Candidate choose_halves() {
        // Both lists are searched before anything is compared, since the bi-predicted costs need
        // the vectors of both.
        for (ME_PARTITION_RESULTS& results : results_) me_search_shape<Size>(work_, results);
        const BlockCosts bipredicted = b_bipred_cost<Size>(work_, results_);
        Candidate candidate = {Size, {}, 0};
        forget_measured();
        for (int half = 0; half < 2; ++half) {
            const int block = half * kPartitionStep[Size];
            Choice& best = candidate.parts[half];
            best = measure(half, {Size, kPredL0, handicapped(results_[0].at(Size, block))});
            best.keep_cheaper(measure(half, {Size, kPredL1, handicapped(results_[1].at(Size, block))}));
            best.keep_cheaper(measure(half, {Size, kPredBi, bipred_cost<Size>(bipredicted, block)}));
            candidate.cost += best.cost;
        }
        // The type depends on the modes of both halves together, so its cost can be added only
        // once both are chosen. It plays no part in choosing either half.
        candidate.cost += type_cost(candidate);
        return within_budget(candidate);
    }

    Candidate choose_b_sub8x8() {
        for (ME_PARTITION_RESULTS& results : results_) me_search_shape<k8x8>(work_, results);
        Candidate candidate = {k8x8, {}, B_MB_TYPE_WEIGHT[kMbB8x8] * lambda_};
        forget_measured();
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            Choice& best = candidate.parts[quadrant];
            // Besides returning a choice, this searches the smaller shapes in the list, which
            // fills the results that the bi-predicted splits below draw on.
            best = choose_split(0, quadrant);
            if (work_.colocated.valid)
                best.keep_cheaper(measure(quadrant, {k8x8, kPredDirect, direct_cost<k8x8>(4 * quadrant)}));
            best.keep_cheaper(choose_split(1, quadrant));
        }
        // Bi-prediction waits until all quadrants are done, because b_bipred_cost() covers the
        // whole macroblock in one call.
        consider_bipred_splits<k8x8>(candidate.parts);
        if (!work_.has_tool(kToolNoSubPartitions) && !coder_.sps.bipred_8x8_only) {
            consider_bipred_splits<k8x4>(candidate.parts);
            consider_bipred_splits<k4x8>(candidate.parts);
            consider_bipred_splits<k4x4>(candidate.parts);
        }
        for (const Choice& part : candidate.parts) candidate.cost += part.cost;
        // The total is returned without a check against the vector budget, so that the caller can
        // first compare it as it is with 16x16.
        return candidate;
    }

    // The winner's vector cost replaces that of the unsplit block, where the bi-predicted 8x8 candidate finds it.
    Choice choose_split(int list, int quadrant) {
        const PredictionMode mode = single_list(list);
        // A reference, so the change to mv_cost below outlives this function and reaches
        // bipred_motion_cost().
        ME_RESULT& unsplit = results_[list].at(k8x8, 4 * quadrant);
        Choice best = measure(quadrant, {k8x8, mode, handicapped(unsplit) + sub_type_cost(k8x8, mode)});
        if (work_.has_tool(kToolNoSubPartitions)) return best;

        const auto try_split = [&]<BlockSize Size>() {
            const ShapeCost split = me_search_shape<Size>(work_, results_[list], quadrant);
            const int cost =
                measure(quadrant, {Size, mode, split.cost + split.mv_cost + sub_type_cost(Size, mode)}).cost;
            // A losing split has been recorded by measure() all the same, since within_budget()
            // may need it as a fallback.
            if (cost >= best.cost) return;
            best = {Size, mode, cost};
            unsplit.mv_cost = split.mv_cost;
        };
        // With 4x4 last, the other two take their candidates from whichever block was split before this one.
        try_split.operator()<k8x4>();
        try_split.operator()<k4x8>();
        try_split.operator()<k4x4>();
        return best;
    }

    // Nothing is measured when the bits alone rule the split out in all four blocks.
    template <BlockSize Size>
    void consider_bipred_splits(std::array<Choice, 4>& best) {
        std::array<int, 4> overhead;
        bool may_win = false;
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            // The bits known before measuring: the sub-macroblock type, the vectors of both lists,
            // and the charge for reference indices above 0. Distortion can only add to them, so an
            // overhead of 120 cannot beat a best cost of 118.
            overhead[quadrant] =
                sub_type_cost(Size, kPredBi) + bipred_motion_cost(Size, 4 * quadrant, parts_in(k8x8, Size));
            may_win |= overhead[quadrant] < best[quadrant].cost;
        }
        if (!may_win) return;
        // One quadrant with a chance is enough to measure all four, and all four are then offered
        // and recorded.
        const BlockCosts costs = b_bipred_cost<Size>(work_, results_);
        for (int quadrant = 0; quadrant < 4; ++quadrant)
            best[quadrant].keep_cheaper(
                measure(quadrant, {Size, kPredBi, overhead[quadrant] + partition_cost<k8x8>(costs, 4 * quadrant)}));
    }

    // Must run before the first measure() of a partitioning. It also means that within_budget()
    // has to be called before the next partitioning is tried, while the records still belong to
    // the candidate.
    void forget_measured() {
        for (auto& choices : measured_) choices.clear();
    }

    const Choice& measure(int part, const Choice& choice) {
        measured_[part].push_back(choice);
        // Refers to the argument and not to the stored copy, so a caller that passes a temporary
        // must copy the result or use it within the same expression.
        return choice;
    }

    // Where the cheapest choices carry more vectors than the macroblock may, the cheapest of those measured that keep
    // to its budget, or a cost that nothing exceeds.
    Candidate within_budget(Candidate candidate) const {
        const int parts = kPartitionCount[candidate.shape];
        if (vectors_of(candidate) <= work_.vector_budget) return candidate;
        // Options are listed in the order of measured_, so that the indices chosen below lead
        // straight back to the recorded choices.
        std::array<PartOptions, 4> options;
        for (int part = 0; part < parts; ++part)
            for (const Choice& choice : measured_[part])
                options[part].push_back({choice.cost, vectors_of(choice, part)});
        const std::optional<std::array<int, 4>> chosen =
            cheapest_within(std::span(options).first(parts), work_.vector_budget);
        if (!chosen) return {candidate.shape, candidate.parts, kSwitchedOffCost};

        candidate.cost = 0;
        for (int part = 0; part < parts; ++part) {
            candidate.parts[part] = measured_[part][(*chosen)[part]];
            candidate.cost += candidate.parts[part].cost;
        }
        // The 16x16 choices were recorded with their type weight included, while those of the
        // other shapes were not. The weight is worked out anew because the modes may have changed.
        if (candidate.shape != k16x16) candidate.cost += type_cost(candidate);
        return candidate;
    }

    int vectors_of(const Candidate& candidate) const {
        int vectors = 0;
        for (int part = 0; part < kPartitionCount[candidate.shape]; ++part)
            vectors += vectors_of(candidate.parts[part], part);
        return vectors;
    }

    // `part` is the 8x8 block of a direct choice.
    int vectors_of(const Choice& choice, int part) const {
        if (choice.mode == kPredDirect) return direct_vectors(part);
        const int lists = choice.mode == kPredBi ? 2 : 1;
        // A bi-predicted block split into 4x4 parts carries 2 * 4 = 8 vectors, so four such blocks
        // need 32.
        return lists * (is_sub_partition(choice.size) ? parts_in(k8x8, choice.size) : 1);
    }

    // One vector for each list that the direct prediction of the 8x8 block uses, for one block or all four.
    int direct_vectors(int quadrant) const {
        int vectors = 0;
        // The first 4x4 block of a quadrant stands for the whole of it. A quadrant thus counts at
        // most 2 vectors, and a direct macroblock at most 8.
        for (const PerBlock<int8_t>& ref_idx : work_.colocated.ref_idx)
            vectors += ref_idx[4 * quadrant] != kNoReference;
        return vectors;
    }

    int direct_vectors() const {
        int vectors = 0;
        for (int quadrant = 0; quadrant < 4; ++quadrant) vectors += direct_vectors(quadrant);
        return vectors;
    }

    // Takes the chosen partitions to quarter samples and returns the candidate's new cost.
    int refine(const Candidate& candidate) {
        // The total is rebuilt from the type weight up, because the earlier cost was made of
        // unrefined vectors.
        int total = type_cost(candidate);
        for (int i = 0; i < kPartitionCount[candidate.shape]; ++i) {
            const Choice& part = candidate.parts[i];
            const int block = i * kPartitionStep[candidate.shape];
            total += candidate.shape == k8x8 ? b_refine_sub8x8(part, block) : b_refine_partition(part, block);
        }
        return total;
    }

    int b_refine_partition(const Choice& part, int block) {
        // Runs for bi-prediction too: its sum is then dropped, but the block must be measured with
        // the refined vectors of both lists.
        const int cost = refine_lists(part, block, 1);
        if (part.mode != kPredBi) return cost;
        return with_block_size(part.size, [&]<BlockSize Size>() {
            return bipred_cost<Size>(b_bipred_cost<Size>(work_, results_), block);
        });
    }

    // A bi-predicted block is measured unsplit, however it is split.
    int b_refine_sub8x8(const Choice& part, int block) {
        // A direct block has no searched vectors to refine, so its measured cost stands.
        if (part.mode == kPredDirect) return part.cost;
        const int cost = refine_lists(part, block, parts_in(k8x8, part.size));
        const int weight = sub_type_cost(part.size, part.mode);
        if (part.mode != kPredBi) return cost + weight;
        return partition_cost<k8x8>(b_bipred_cost<k8x8>(work_, results_), block) + 2 * weight;
    }

    int refine_lists(const Choice& part, int first_block, int count) {
        int total = 0;
        for (int list = 0; list < 2; ++list) {
            // Modes act as sets of list bits here: kPredBi passes for both lists, while a
            // single-list mode leaves the other list's vectors untouched.
            for (int i = 0; i < count && (part.mode & single_list(list)); ++i) {
                const int block = first_block + i * kPartitionStep[part.size];
                const ME_RESULT& result = me_refine_partition(work_, results_[list], part.size, block);
                // The same handicap as in the first comparison is applied again, so refined and
                // earlier costs stay on one scale.
                total += part.size == k16x16 ? result.cost : handicapped(result);
            }
        }
        return total;
    }

    bool code_as_intra(int inter_cost) {
        IntraChoice intra = choose_intra16x16_mode(slice_, work_);
        // The 16x16 mode comes first because its cost helps to decide whether the smaller intra
        // blocks are worth trying at all.
        if (intra_nxn_is_promising(work_, coder_, intra.cost, inter_cost))
            choose_intra_nxn_modes(slice_, work_, intra, inter_cost);
        // A tie goes to inter coding. When this returns false, nothing has been coded and the
        // caller must go on.
        if (intra.cost >= inter_cost) return false;
        code_intra_choice(work_, intra);
        return true;
    }

    void code_direct() {
        store_direct_motion(work_);
        encode_inter_mb_residual(slice_, work_);
        // Whether residual is left is known only after encoding. With none, the macroblock becomes
        // a skip if the slice's conditions allow it; otherwise it stays direct.
        if (work_.cur_mb->nonzero_block_mask == 0 && skip_is_allowed(slice_, work_)) finish_skip_mb(*work_.cur_mb);
    }

    void code_partitions(const Candidate& candidate) {
        MACROBLOCK_RECORD& mb = *work_.cur_mb;
        // Types go into the record before the motion is stored, since store_b_motion() is handed
        // no candidate and gets the partitioning through the record alone.
        mb.mb_type = mb_type_of(candidate);
        for (int i = 0; i < 4 && candidate.shape == k8x8; ++i)
            mb.sub_mb_type[i] = b_sub_mb_type(candidate.parts[i].size, candidate.parts[i].mode);
        store_b_motion(work_, results_);
        encode_inter_mb_residual(slice_, work_);
    }

    // A search cost of 300 that contains 20 for the vector counts as 320.
    static int handicapped(const ME_RESULT& result) { return result.cost + result.mv_cost; }

    // Reads the modes in the candidate's parts, so it is valid only once they are final.
    int type_cost(const Candidate& candidate) const { return B_MB_TYPE_WEIGHT[mb_type_of(candidate)] * lambda_; }

    int sub_type_cost(BlockSize size, PredictionMode mode) const {
        return B_SUB_MB_TYPE_WEIGHT[mode == kPredBi][size] * lambda_;
    }

    // Either direct type takes one bit.
    template <BlockSize Size>
    int direct_cost(int block) const {
        // direct_costs_ is filled only when the colocated data is valid, so callers must check
        // that first.
        return partition_cost<Size>(direct_costs_, block) + lambda_;
    }

    int bipred_motion_cost(BlockSize size, int first_block, int count) const {
        int cost = 0;
        for (const ME_PARTITION_RESULTS& results : results_) {
            // Charged once for the list, however many parts are counted, while the loop below adds
            // a vector cost for each part.
            if (results.ref_idx > 0) cost += kReferenceCharge[size] * lambda_;
            for (int i = 0; i < count; ++i) cost += results.at(size, first_block + i * kPartitionStep[size]).mv_cost;
        }
        return cost;
    }

    template <BlockSize Size>
    int bipred_cost(const BlockCosts& bipredicted, int block) const {
        // Vector costs enter once here, without the handicap of the single-list choices.
        return partition_cost<Size>(bipredicted, block) + bipred_motion_cost(Size, block, 1);
    }

    const SLICE_CONTEXT& slice_;
    MB_WORK_RECORD& work_;
    const PICTURE_CODER& coder_;
    const int lambda_;
    // By list. The 16x16 search fills it first, the smaller shapes add to it, and refinement works
    // on it before the motion is stored.
    PerList<ME_PARTITION_RESULTS> results_;
    BlockCosts direct_costs_;
    MeasuredChoices measured_;  // of the partitioning chosen last
};

}  // namespace

void encode_mb_b(SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder) {
    // The decision object lives for one macroblock, so no costs or recorded choices carry over to
    // the next; what lasts is written through `work`.
    BDecision(slice, work, coder).run();
}

}  // namespace encoder
