#include "H264VidEncode/src/macroblock/IntraDecision.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "H264VidEncode/src/macroblock/IntraCoding.h"
#include "H264VidEncode/src/macroblock/IntraPrediction.h"
#include "H264VidEncode/src/macroblock/MacroblockLoop.h"

namespace encoder {
namespace {

// Estimates of bits.
constexpr int kIntraNxNBits = 24;
constexpr int kIntraInBSliceBits = 9;
constexpr int kPredictedModeBits = 1;
constexpr int kOtherModeBits = 4;
constexpr std::array<int, k16x16ModeCount> INTRA16X16_MODE_WEIGHT = {1, 3, 3, 5};

// The order in which modes are tried; the first of equals wins. Intra_16x16 takes the first four numbers.
constexpr std::array<uint8_t, kIntraModeCount> INTRA_MODE_ORDER = {2, 1, 0, 3, 4, 5, 6, 7, 8};

// The fast search tries the five main directions, then those of the other four that lie near the best two of them.
constexpr int kMainModes = 5;
constexpr uint16_t kVr = 1 << kIntraVerticalRight, kHd = 1 << kIntraHorizontalDown;
constexpr uint16_t kVl = 1 << kIntraVerticalLeft, kHu = 1 << kIntraHorizontalUp;
// clang-format off
constexpr uint16_t INTRA_MODE_REFINE[kMainModes][kMainModes] = {  // By [best][second best].
    {0,         kVr | kVl, kVr | kVl, kVl,       kVr},
    {kHd | kHu, 0,         kHd | kHu, kHd | kHu, kHd},
    {kVr | kVl, kHd | kHu, 0,         kVl | kHu, kVr | kHd},
    {kVl,       kVl | kHu, kVl | kHu, 0,         kVl | kHu},
    {kVr,       kHd,       kVr | kHd, kVr | kHd, 0},
};
// clang-format on

struct ModeCost {
    IntraMode mode = kIntraDc;
    int cost = kNoCandidateCost;
};

// Ranks the modes of one 4x4 or 8x8 block.
template <int N>
class BlockModeSearch {
public:
    BlockModeSearch(const MB_WORK_RECORD& work, int block, IntraMode predicted)
        : predictor_(work, block),
          source_(&work.src_y[block_offset(block)]),
          metric_(N == 8 && !work.has_tool(kToolSadMetric) ? work.dsp->pixel.sa8d_8x8
                                                           : (*work.metrics)[N == 4 ? k4x4 : k8x8]),
          lambda_(work.quantiser.lambda),
          predicted_(predicted) {}

    ModeCost best_of_all() {
        for (const int mode : INTRA_MODE_ORDER) consider(mode);
        return best_;
    }

    ModeCost best_of_likely() {
        for (int mode = 0; mode < kMainModes; ++mode) consider(mode);
        const uint16_t further = INTRA_MODE_REFINE[best_.mode][second_.mode];
        for (int mode = kMainModes; mode < kIntraModeCount; ++mode)
            if (further >> mode & 1) consider(mode);
        return best_;
    }

    void copy_best(uint8_t* dst, ptrdiff_t stride) const {
        for (int y = 0; y < N; ++y) std::memcpy(dst + y * stride, &predictions_[best_.mode][y * N], N);
    }

private:
    void consider(int number) {
        const auto mode = static_cast<IntraMode>(number);
        if (!predictor_.allows(mode)) return;
        predictor_.predict(mode, predictions_[mode], N);
        const int bits = mode == predicted_ ? kPredictedModeBits : kOtherModeBits;
        const ModeCost candidate = {mode, metric_(source_, kMbSize, predictions_[mode], N) + bits * lambda_};
        if (candidate.cost < best_.cost)
            second_ = std::exchange(best_, candidate);
        else if (candidate.cost < second_.cost)
            second_ = candidate;
    }

    const IntraBlockPredictor<N> predictor_;
    const uint8_t* source_;
    BlockMetric metric_;
    int lambda_;
    IntraMode predicted_;
    ModeCost best_, second_;
    alignas(16) uint8_t predictions_[kIntraModeCount][N * N];
};

// Each block is reconstructed before the next is predicted. Stops as soon as the cost passes `bound`.
template <int N>
IntraChoice choose_block_modes(MB_WORK_RECORD& work, int bound) {
    constexpr int kStep = N * N / 16;
    IntraChoice choice = {N == 4 ? kMbI4x4 : kMbI8x8};
    if (work.has_tool(N == 4 ? kToolNoIntra4x4 : kToolNoIntra8x8)) return choice;

    choice.cost = kIntraNxNBits * work.quantiser.lambda;
    const bool all_modes = work.has_tool(N == 4 ? kToolAllIntra4x4Modes : kToolAllIntra8x8Modes);
    for (int block = 0; block < kLumaBlocks; block += kStep) {
        const IntraMode predicted = predicted_intra_mode(work, block, choice.modes);
        (N == 4 ? work.pred_intra4x4_modes[block] : work.pred_intra8x8_modes[block / 4]) = predicted;

        BlockModeSearch<N> search(work, block, predicted);
        const ModeCost best = all_modes ? search.best_of_all() : search.best_of_likely();
        std::fill_n(&choice.modes[block], kStep, best.mode);
        choice.cost += best.cost;
        if (choice.cost > bound) break;

        search.copy_best(work.recon.y + block_offset(block, work.recon.stride), work.recon.stride);
        if (N == 4) search.copy_best(&work.intra_nxn_pred[block_offset(block)], kMbSize);
        encode_intra_block<N>(work, block);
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
    intra_neighbour_masks(work, slice.constrained_intra_pred_flag);
    IntraChoice choice;
    choice.modes.fill(kIntraDc);
    // Some type must remain: Intra_16x16 stays on when Intra_4x4 is off too.
    if (!work.has_tool(kToolNoIntra16x16) || work.has_tool(kToolNoIntra4x4)) {
        const size_t count = work.has_tool(kToolIntra16x16DcOnly) ? 1 : k16x16ModeCount;
        for (const int number : std::span(INTRA_MODE_ORDER).first(count)) {
            const auto mode = static_cast<Intra16x16Mode>(number);
            if (!intra_pred_16x16(work, mode)) continue;
            const int cost = intra16x16_cost(work, slice.slice_type, mode);
            if (cost >= choice.cost) continue;
            choice.cost = cost;
            work.intra16x16_mode = mode;
        }
    }
    choice.cost += intra_type_cost(slice, work);
    return choice;
}

void choose_intra_nxn_modes(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, IntraChoice& best, int inter_cost) {
    IntraChoice choice = choose_intra4x4_modes(work, std::min(best.cost, inter_cost));
    choice.cost += intra_type_cost(slice, work);
    if (choice.cost < best.cost || (choice.cost == best.cost && slice.slice_type == SliceType::I)) best = choice;
    if (!slice.transform_8x8_mode_flag) return;

    choice = choose_intra8x8_modes(work, best.cost);
    choice.cost += intra_type_cost(slice, work);
    if (choice.cost < best.cost) best = choice;
}

bool intra_nxn_is_promising(const MB_WORK_RECORD& work, const PICTURE_CODER& coder, int intra16x16_cost,
                            int inter_cost) {
    if (intra16x16_cost >= 2 * int64_t{inter_cost}) return false;
    const auto is_intra = [](NeighbourBlock neighbour) { return neighbour.mb && neighbour.mb->is_intra(); };
    return is_intra(work.left()) || is_intra(work.above()) || colocated_mb_is_intra(coder, work.position());
}

void choose_intra_chroma_mode(MB_WORK_RECORD& work) {
    work.cur_mb->intra_chroma_pred_mode = kChromaDc;
    if (work.has_tool(kToolChromaDcOnly)) return;

    int best_cost = kNoCandidateCost;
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

void code_intra_choice(MB_WORK_RECORD& work, const IntraChoice& choice) {
    work.cur_mb->mb_type = choice.mb_type;
    work.cur_mb->intra_pred_modes = choice.modes;
    choose_intra_chroma_mode(work);
    encode_intra_mb(work);
}

void encode_mb_i(SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& /*coder*/) {
    IntraChoice choice = choose_intra16x16_mode(slice, work);
    choose_intra_nxn_modes(slice, work, choice, kNoCandidateCost);
    code_intra_choice(work, choice);
}

}  // namespace encoder
