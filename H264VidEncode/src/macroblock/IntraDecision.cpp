/*
 * Picks the intra type and modes of a macroblock by estimated cost, which is distortion plus
 * lambda times a guess at the bits. Intra_16x16 is judged first and its cost bounds the
 * block-by-block searches, which reconstruct each block as they go because the next one predicts
 * from it. An IntraChoice carries the result, and its coded_luma is set only while the levels and
 * reconstruction in the work record belong to that choice. code_intra_choice then writes the
 * macroblock record, picks the chroma mode, and codes the luma if that is still to be done.
 */
#include "H264VidEncode/src/macroblock/IntraDecision.h"

#include <algorithm>
#include <span>

#include "H264VidEncode/src/macroblock/IntraCoding.h"
#include "H264VidEncode/src/macroblock/IntraPrediction.h"
#include "H264VidEncode/src/macroblock/MacroblockLoop.h"

namespace encoder {
namespace {

// Estimates of bits.
constexpr int kIntraNxNBits = 24;
// Added to the cost of the intra types alike, so it weighs on intra against inter but not on one
// intra type against another.
constexpr int kIntraInBSliceBits = 9;
// H.264 spends one flag bit on a mode that equals the predicted one, and three more bits on
// another.
constexpr int kPredictedModeBits = 1;
constexpr int kOtherModeBits = 4;
constexpr std::array<int, k16x16ModeCount> INTRA16X16_MODE_WEIGHT = {1, 3, 3, 5};

// The order in which modes are tried; the first of equals wins. Intra_16x16 takes the first four numbers.
constexpr std::array<uint8_t, kIntraModeCount> INTRA_MODE_ORDER = {2, 1, 0, 3, 4, 5, 6, 7, 8};

// The fast search tries the five main directions, then those of the other four that lie near the best two of them.
// A lone mode is listed twice, which is cheaper than asking how many there are.
constexpr int kMainModes = 5;
// clang-format off
constexpr uint8_t INTRA_MODE_REFINE[kMainModes][kMainModes][2] = {  // By [best][second best].
    {{},     {5, 7}, {5, 7}, {7, 7}, {5, 5}},
    {{6, 8}, {},     {6, 8}, {6, 8}, {6, 6}},
    {{5, 7}, {6, 8}, {},     {7, 8}, {5, 6}},
    {{7, 7}, {7, 8}, {7, 8}, {},     {7, 8}},
    {{5, 5}, {6, 6}, {5, 6}, {5, 6}, {}},
};
// clang-format on

struct ModeCost {
    IntraMode mode;
    int cost;
};

// Ranks the modes of one 4x4 or 8x8 block. A rank is the cost with the mode's turn in its low bits, so that a minimum
// finds the first of the cheapest.
template <int N>
class BlockModeSearch {
public:
    BlockModeSearch(const MB_WORK_RECORD& work, int block, const IntraBlockPredictor<N>& predictor, IntraMode predicted)
        : predictor_(predictor),
          source_(&work.src_y[block_offset(block)]),
          metric_(N == 8 && !work.has_tool(kToolSadMetric) ? work.dsp->pixel.sa8d_8x8
                                                           : (*work.metrics)[N == 4 ? k4x4 : k8x8]),
          lambda_(work.quantiser.lambda),
          predicted_(predicted) {
        if constexpr (N == 4) {
            // Where the DSP table has the function, one call measures every 4x4 mode. Otherwise,
            // and under the SAD tool, distortion() predicts and measures them one at a time.
            all_measured_ = work.dsp->intra.satd_of_4x4_modes && !work.has_tool(kToolSadMetric);
            if (all_measured_) work.dsp->intra.satd_of_4x4_modes(predictor.edge(), source_, kMbSize, distortions_);
        }
    }

    ModeCost best_of_all() const {
        int best = kRefused;
        // If DC and horizontal both cost 40, their ranks are 640 and 641. The minimum, 640, gives
        // turn 0, which is DC, and cost 40.
        for (int turn = 0; turn < kIntraModeCount; ++turn) best = std::min(best, rank(INTRA_MODE_ORDER[turn], turn));
        return {static_cast<IntraMode>(INTRA_MODE_ORDER[best % kTurns]), best / kTurns};
    }

    // Here the turn is the mode number itself, so the lower number wins a tie.
    ModeCost best_of_likely() const {
        int best = kRefused, second = kRefused;
        for (int mode = 0; mode < kMainModes; ++mode) {
            const int candidate = rank(mode, mode);
            // Must precede the update of best: the loser of best and candidate is what competes
            // for second place. With 100 and 200 so far, a candidate of 50 makes second 100 and
            // then best 50.
            second = std::min(second, std::max(best, candidate));
            best = std::min(best, candidate);
        }
        // The row is picked once, before best can change. Vertical ahead of DC adds modes 5 and 7,
        // making seven tries instead of nine. The test against kMainModes skips the zeros of the
        // empty entries, reached when DC is the lone mode allowed.
        for (const int mode : INTRA_MODE_REFINE[best % kTurns][second % kTurns])
            if (mode >= kMainModes) best = std::min(best, rank(mode, mode));
        return {static_cast<IntraMode>(best % kTurns), best / kTurns};
    }

private:
    // Must exceed the highest turn, which is 8. Costs are multiplied by it, so they must stay
    // below a sixteenth of the int range.
    static constexpr int kTurns = 16;
    // The low bits name DC, so a second place that was never filled still gives a valid table
    // index. This needs kSwitchedOffCost to be a multiple of 16.
    static constexpr int kRefused = kSwitchedOffCost + kIntraDc;

    // With distortion 100 and lambda 4, the predicted mode ranks at 104 * 16 = 1664 plus its turn,
    // and another at 116 * 16 = 1856 plus its turn.
    int rank(int number, int turn) const {
        const auto mode = static_cast<IntraMode>(number);
        if (!predictor_.allows(mode)) return kRefused;
        return (distortion(mode) + (mode == predicted_ ? kPredictedModeBits : kOtherModeBits) * lambda_) * kTurns +
               turn;
    }

    int distortion(IntraMode mode) const {
        if (all_measured_) return distortions_[mode];
        // Trial predictions go to a local buffer, so the reconstruction is not disturbed until a
        // mode is chosen.
        alignas(16) uint8_t prediction[N * N];
        predictor_.predict(mode, prediction, N);
        return metric_(source_, kMbSize, prediction, N);
    }

    // Held by reference: the predictor must outlive the search.
    const IntraBlockPredictor<N>& predictor_;
    const uint8_t* source_;
    BlockMetric metric_;
    int lambda_;
    IntraMode predicted_;
    bool all_measured_ = false;
    // Indexed by mode number, and filled only when all_measured_ is true.
    int distortions_[kIntraModeCount];
};

// Each block is reconstructed before the next is predicted. Stops as soon as the cost passes `bound`.
template <int N>
IntraChoice choose_block_modes(MB_WORK_RECORD& work, int bound) {
    constexpr int kStep = N * N / 16;
    IntraChoice choice = {N == 4 ? kMbI4x4 : kMbI8x8};
    // A size that is switched off returns with the initial cost of an IntraChoice and without
    // coded_luma.
    if (work.has_tool(N == 4 ? kToolNoIntra4x4 : kToolNoIntra8x8)) return choice;

    // Setting it to 0 marks the luma as being coded here, so that code_intra_choice need not code
    // it again.
    choice.coded_luma = 0;
    choice.cost = kIntraNxNBits * work.quantiser.lambda;
    const bool all_modes = work.has_tool(N == 4 ? kToolAllIntra4x4Modes : kToolAllIntra8x8Modes);
    for (int block = 0; block < kLumaBlocks; block += kStep) {
        // Reads modes that this loop has already stored in choice.modes, so blocks must be visited
        // in order.
        const IntraMode predicted = predicted_intra_mode(work, block, choice.modes);
        (N == 4 ? work.pred_intra4x4_modes[block] : work.pred_intra8x8_modes[block / 4]) = predicted;

        const IntraBlockPredictor<N> predictor(work, block);
        const BlockModeSearch<N> search(work, block, predictor, predicted);
        const ModeCost best = all_modes ? search.best_of_all() : search.best_of_likely();
        // An 8x8 mode fills four entries, which keeps the array indexed by 4x4 block for both
        // sizes.
        std::fill_n(&choice.modes[block], kStep, best.mode);
        choice.cost += best.cost;
        if (choice.cost > bound) break;

        *choice.coded_luma |= encode_intra_block(work, block, predictor, best.mode);
    }
    return choice;
}

constexpr auto choose_intra4x4_modes = choose_block_modes<4>;
constexpr auto choose_intra8x8_modes = choose_block_modes<8>;

int intra16x16_cost(const MB_WORK_RECORD& work, SliceType slice_type, Intra16x16Mode mode) {
    const uint8_t* prediction = work.intra16x16_pred[mode].data();
    if (slice_type == SliceType::I)
        return work.dsp->pixel.satd_i16x16(work.src_y.data(), kMbSize, prediction, kMbSize) >> 1;
    return (*work.metrics)[k16x16](work.src_y.data(), kMbSize, prediction, kMbSize) +
           INTRA16X16_MODE_WEIGHT[mode] * work.quantiser.lambda;
}

int intra_type_cost(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work) {
    return slice.slice_type == SliceType::B ? kIntraInBSliceBits * work.quantiser.lambda : 0;
}

}  // namespace

IntraChoice choose_intra16x16_mode(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work) {
    // This is where constrained_intra_pred_flag enters the decision, so it must run before any
    // mode is tried, the N x N ones included.
    intra_neighbour_masks(work, slice.constrained_intra_pred_flag);
    IntraChoice choice;
    choice.modes.fill(kIntraDc);
    // Some type must remain: Intra_16x16 stays on when Intra_4x4 is off too.
    if (!work.has_tool(kToolNoIntra16x16) || work.has_tool(kToolNoIntra4x4)) {
        const size_t count = work.has_tool(kToolIntra16x16DcOnly) ? 1 : k16x16ModeCount;
        // The order starts with modes 2, 1, 0 and 3, so a count of 1 leaves just DC.
        for (const int number : std::span(INTRA_MODE_ORDER).first(count)) {
            const auto mode = static_cast<Intra16x16Mode>(number);
            if (!intra_pred_16x16(work, mode)) continue;
            const int cost = intra16x16_cost(work, slice.slice_type, mode);
            // An equal cost does not replace an earlier mode. The winner's number stays in
            // work.intra16x16_mode, where the coding step finds it.
            if (cost >= choice.cost) continue;
            choice.cost = cost;
            work.intra16x16_mode = mode;
        }
    }
    choice.cost += intra_type_cost(slice, work);
    return choice;
}

// The 4x4 search may stop at inter_cost and still replace a dearer `best`. Such a choice is
// incomplete but costs more than inter_cost, so a caller must not code a result above that cost.
void choose_intra_nxn_modes(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, IntraChoice& best, int inter_cost) {
    IntraChoice choice = choose_intra4x4_modes(work, std::min(best.cost, inter_cost));
    choice.cost += intra_type_cost(slice, work);
    if (choice.cost < best.cost || (choice.cost == best.cost && slice.slice_type == SliceType::I)) best = choice;
    if (!slice.transform_8x8_mode_flag) return;

    // The 8x8 search overwrites the levels and reconstruction of the 4x4 one. If the 4x4 choice
    // stays the best, its luma has to be coded again.
    best.coded_luma.reset();
    choice = choose_intra8x8_modes(work, best.cost);
    choice.cost += intra_type_cost(slice, work);
    if (choice.cost < best.cost) best = choice;
}

bool intra_nxn_is_promising(const MB_WORK_RECORD& work, const PICTURE_CODER& coder, int intra16x16_cost,
                            int inter_cost) {
    // With an inter cost of 500, an Intra_16x16 cost of 1000 is refused and 999 goes on to the
    // neighbour test. Doubling in 64 bits keeps a very large inter cost from overflowing.
    if (intra16x16_cost >= 2 * int64_t{inter_cost}) return false;
    const auto is_intra = [](NeighbourBlock neighbour) { return neighbour.mb && neighbour.mb->is_intra(); };
    return is_intra(work.left()) || is_intra(work.above()) || colocated_mb_is_intra(coder, work.position());
}

void choose_intra_chroma_mode(MB_WORK_RECORD& work) {
    work.cur_mb->intra_chroma_pred_mode = kChromaDc;
    if (work.has_tool(kToolChromaDcOnly)) return;

    int best_cost = kNoCandidateCost;
    // DC comes first and a later mode must be strictly cheaper, so ties favour DC. Mode bits are
    // not counted.
    for (const IntraChromaMode mode : {kChromaDc, kChromaHorizontal, kChromaVertical, kChromaPlane}) {
        if (!intra_chroma_mode_check(work, mode)) continue;
        predict_intra_chroma(work, mode);
        int cost = 0;
        for (int plane = 0; plane < 2; ++plane)
            cost += (*work.metrics)[k8x8](work.src_chroma[plane].data(), kChromaMbSize, work.recon.chroma[plane],
                                          work.recon.chroma_stride);
        if (cost >= best_cost) continue;
        best_cost = cost;
        work.cur_mb->intra_chroma_pred_mode = mode;
    }
}

// The type and modes go into the record first, because encode_intra_luma reads them from there.
// The chroma mode must be settled before complete_intra_mb uses it.
void code_intra_choice(MB_WORK_RECORD& work, const IntraChoice& choice) {
    work.cur_mb->mb_type = choice.mb_type;
    work.cur_mb->intra_pred_modes = choice.modes;
    choose_intra_chroma_mode(work);
    complete_intra_mb(work, choice.coded_luma ? *choice.coded_luma : encode_intra_luma(work));
}

void encode_mb_i(SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& /*coder*/) {
    IntraChoice choice = choose_intra16x16_mode(slice, work);
    choose_intra_nxn_modes(slice, work, choice, kNoCandidateCost);
    code_intra_choice(work, choice);
}

}  // namespace encoder
