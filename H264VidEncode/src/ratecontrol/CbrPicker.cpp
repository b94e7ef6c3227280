/*
 * Picks a QP for I, P and B pictures under a constant bit rate and learns from what was coded.
 * Sizes are predicted from a scene estimate, the cost model or the last recorded sizes;
 * PlanTargets turns them into bit targets, and a TypePicker turns a target into a QP with the help
 * of cached costs and the last anchors' QPs. The state sits in RC_CBR_PICKER. Seeding has to come
 * before the pick, or the cache lookup misses the new scene's entries; what recording, updating
 * and shifting leave behind is what the next pick reads.
 */
#include "H264VidEncode/src/ratecontrol/CbrPicker.h"

#include "H264VidEncode/src/ratecontrol/CbrBudget.h"
#include "H264VidEncode/src/ratecontrol/QpScale.h"
#include "H264VidEncode/src/ratecontrol/Trace.h"

namespace encoder {
namespace {

using enum PictureType;

// The look-ahead's cost of such a picture says nothing about the P pictures to come.
bool IsPartOfIntraFrame(const RC_PICTURE& picture, const RC_HISTORY& history) {
    return picture.type == I || (picture.is_field && ratectrl_last_type(history) == I);
}

// Sizes of 0 where the model has nothing to go on.
RC_SIZE_PREDICTION PredictFromModel(const RC_CBR_PICKER& picker, const RC_PICTURE& picture) {
    const int qp = picker.last_anchor_qp;
    const auto cached = [&](PictureType type, int cost) {
        return ratectrl_predict_size(picker.model, picture.is_field, type, cost, qp).value_or(0);
    };
    const auto from_ring = [&](PictureType type, int cost) {
        return ratectrl_predict_size_ring(picker.model, type, cost, qp).value_or(0);
    };
    const int last_p_cost = ratectrl_last_cost_of_type(picker.history, P);

    // After a cut without an estimate the cache still holds the old scene's pictures, so the
    // rougher ratios of the ring serve instead.
    if (picture.scene_cut)
        return {from_ring(I, picture.intra_cost), from_ring(P, picture.type == I ? last_p_cost : picture.cost), qp};
    const int i_bits = cached(I, picture.intra_cost);
    // The cached lookup halves the cost of a frame, which the multiplication by the field count
    // makes up for.
    if (IsPartOfIntraFrame(picture, picker.history)) return {i_bits, cached(P, last_p_cost * picture.Fields()), qp};
    if (picker.history.scene_distance > 0) return {i_bits, cached(P, picture.cost), qp};
    // No inter picture of this scene has been seen yet, so it is measured by the scene's I picture.
    return {i_bits > 0 ? i_bits : from_ring(I, picture.intra_cost), from_ring(I, picture.cost), qp};
}

RC_SIZE_PREDICTION ratectrl_cbr_predict_sizes(const RC_CBR_PICKER& picker, const RC_PICTURE& picture) {
    RC_SIZE_PREDICTION prediction =
        picture.scene ? RC_SIZE_PREDICTION{picture.scene->i_bits, picture.scene->p_bits, picture.scene->i_qp}
                      : PredictFromModel(picker, picture);
    // One missing value discards the whole prediction. last_anchor_qp is 0 until there was an
    // anchor, so a first picture without a scene estimate lands here whatever the model holds. The
    // recorded sizes are per field and are scaled up to the picture.
    if (std::min({prediction.i_bits, prediction.p_bits, prediction.qp}) < 1) {
        ratectrl_trace("\n !! FRAME size Predictor fallback to previous\n");
        const int64_t fields = picture.Fields();
        prediction = {Saturate(picker.last_field_bits.i * fields), Saturate(picker.last_field_bits.p * fields),
                      kRcDefaultQp};
    }
    ratectrl_trace("\n_________ Frame Size Predictor _________\n");
    ratectrl_trace("Pred Sizes I: %d, P: %d, QP: %d\n", prediction.i_bits, prediction.p_bits, prediction.qp);
    return prediction;
}

// Turns the target of one picture type into its QP.
class TypePicker {
public:
    TypePicker(RC_CBR_PICKER& picker, const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv, PictureType type)
        : picker_(picker), picture_(picture), vbv_(vbv), type_(type) {}

    int Pick(const RC_TARGET& target, const RC_SIZE_PREDICTION& prediction) const {
        ratectrl_trace("\nCBR QP Pickin for %d\n", type_);
        int qp = QpForTarget(target, prediction);
        if (type_ != I && !picture_.scene_cut) qp = std::max(qp, picker_.last_anchor_qp - LargestDrop());
        if (type_ == B) {
            // With two anchors known, the B picture's own target no longer counts: anchors of 28
            // and 31 give 59 / 2 = 29, plus the offset. Before that, the QP is kept from falling
            // below the anchor's.
            const bool has_both_anchors = picker_.last_anchor_qp != 0 && picker_.previous_anchor_qp != 0;
            qp = has_both_anchors ? (picker_.last_anchor_qp + picker_.previous_anchor_qp) / 2 + kRcBFrameQpOffset
                                  : std::max(qp, AnchorQp());
        }
        // std::clamp requires that min_qp is not above kMaxQp.
        return std::clamp(qp, picture_.min_qp, kMaxQp);
    }

private:
    int QpForTarget(const RC_TARGET& target, const RC_SIZE_PREDICTION& prediction) const {
        const int predicted = PredictedBits(prediction);
        const int bits = ratectrl_buffer_target(vbv_, target.bits);
        ratectrl_trace("PREDICT: %d bits at qp %d\n", predicted, prediction.qp);
        ratectrl_trace("TARGET: %d bits, jit up / down: %d / %d\n", bits, target.jitter_up, target.jitter_down);
        // With no bits to spend there is no ratio to derive a QP from, so the coarsest one is
        // taken.
        if (bits < 1) return kMaxQp;

        const Fixed growth = fx_div(bits, predicted);
        const int qp = CorrectGuess(bits, prediction.qp - (type_ == I ? scale_to_qp(growth) : scale12_to_qp(growth)));
        // After a cut the anchor's QP comes from the old scene, so there is no steady quality to
        // preserve.
        return picture_.scene_cut ? qp : ratectrl_cbr_adjust_qp(target, qp);
    }

    int PredictedBits(const RC_SIZE_PREDICTION& prediction) const {
        const int64_t all = picture_.frame_mb_count;
        const int64_t intra = type_ == I ? all : type_ == P ? picture_.refresh_mb_count : 0;
        return Saturate((prediction.i_bits * intra + prediction.p_bits * (all - intra)) / all);
    }

    int CorrectGuess(int target_bits, int guess) const {
        // False once less than a twentieth of the buffer is free: with a size of 1000000 and an
        // occupancy of 960000, 40000 is below 50000. Halves are then rounded to the lower QP,
        // which spends more bits.
        const bool has_room = int64_t{vbv_.size} - vbv_.occupancy >= vbv_.size / 20;
        return ratectrl_pick_qp(picker_.model, picture_.is_field, type_,
                                {picture_.cost, picture_.intra_cost, target_bits, guess, has_room});
    }

    // Steady quality matters more than exact sizes: the anchor's QP stays unless it would miss the target's tolerance.
    int ratectrl_cbr_adjust_qp(const RC_TARGET& target, int picked) const {
        const int anchor = AnchorQp();
        // Asks what the picture would take at the anchor's QP, first from similar pictures, then
        // from the ring. If neither knows, the higher QP is the cautious choice.
        std::optional<int> bits = ratectrl_predict_size(picker_.model, picture_.is_field, type_, picture_.cost, anchor);
        if (!bits) bits = ratectrl_predict_size_ring(picker_.model, type_, picture_.cost, anchor);
        if (!bits) {
            ratectrl_trace("## No target size. Select MAX( Target %d, Picker %d ), Actual Qp: %d\n", anchor, picked,
                           std::max(anchor, picked));
            return std::max(anchor, picked);
        }
        // A target of 10000 with a jitter_up of a quarter tolerates up to 12500 bits. The floor of
        // 1 keeps both limits usable as targets of their own.
        const int most = std::max(fx_add(target.bits, fx_mul(target.bits, target.jitter_up)), 1);
        const int least = std::max(fx_add(target.bits, -fx_mul(target.bits, target.jitter_down)), 1);
        int qp = anchor;
        // Outside the range the nearer limit becomes the new target, not the middle. The anchor
        // bounds the result, so a picture that is too small can't raise the QP and one that is too
        // large can't lower it.
        if (*bits < least) {
            ratectrl_trace("Target QP outside minimum bitrate clamp range, resetting target QP\n");
            qp = std::min(anchor, CorrectGuess(least, picked));
        } else if (*bits > most) {
            ratectrl_trace("Target QP outside maximum bitrate clamp range, resetting target QP\n");
            qp = std::max(anchor, CorrectGuess(most, picked));
        }
        ratectrl_trace("## Picked Qp: %d, Target Qp: %d, Adjusted Target Qp: %d, Actual Qp: %d\n", picked, anchor, qp,
                       qp);
        return qp;
    }

    int AnchorQp() const {
        return type_ == B ? std::max(picker_.last_anchor_qp, picker_.previous_anchor_qp) : picker_.last_anchor_qp;
    }

    // How far the QP may fall from one anchor to the next: 1 to 4, the further the fuller the buffer is.
    int LargestDrop() const {
        int drop = 1;
        // Each threshold reached adds one step. An occupancy of 600 in a size of 1000 reaches
        // three and five tenths but not seven, so the drop is 3.
        for (const int64_t tenths : {3, 5, 7}) drop += int64_t{vbv_.occupancy} * 10 >= tenths * vbv_.size;
        return drop;
    }

    // Not const, because picking a QP resets the lru counters of the cache entries that it used.
    RC_CBR_PICKER& picker_;
    const RC_PICTURE& picture_;
    const RC_BUFFER_MODEL& vbv_;
    PictureType type_;
};

PerPictureType<int> ratectrl_cbr_pick_qps(RC_CBR_PICKER& picker, const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv,
                                          const RC_SIZE_PREDICTION& prediction) {
    const PerPictureType<RC_TARGET> targets = PlanTargets(picture, vbv, picker.history, prediction);
    PerPictureType<int> qps;
    // The types do not influence one another here: each works on its own cache, and the anchors'
    // QPs stay as they are during the loop.
    for (const PictureType type : {I, P, B})
        qps[type] = TypePicker(picker, picture, vbv, type).Pick(targets[type], prediction);
    return qps;
}

}  // namespace

RC_CBR_PICKER::RC_CBR_PICKER(int frame_mb_count) {
    // Pessimistic on purpose: the first pictures must not empty the buffer.
    constexpr int kAssumedBitsPerMb = 3200;
    // Multiplied in 64 bits, as an int would overflow from 671089 macroblocks on.
    const int bits = Saturate(int64_t{kAssumedBitsPerMb} * frame_mb_count);
    last_field_bits = {bits, bits, bits};
}

void ratectrl_seed_costs(RC_CBR_PICKER& picker, const RC_PICTURE& picture) {
    if (!picture.scene) return;
    const SceneEstimate& scene = *picture.scene;
    // These also feed the fallback of ratectrl_cbr_predict_sizes, so they are replaced even when
    // the caches are left alone below.
    picker.last_field_bits.i = scene.i_bits;
    picker.last_field_bits.p = scene.p_bits;
    // The second field repeats the estimate, but by now the first field has shown better.
    if (picture.type == P && IsPartOfIntraFrame(picture, picker.history)) return;

    // The floor leaves one unit per macroblock even after a frame's cost is halved, because the
    // ring divides by the cost.
    const auto cost = [&](int estimate) { return std::max(estimate, 2 * picture.frame_mb_count); };
    // Must come before the insertions, which would be wiped otherwise. The B cache stays empty
    // until a B picture is coded.
    ratectrl_clear_costs(picker.model);
    ratectrl_insert_cost(picker.model, picture.is_field, I,
                         {cost(scene.i_cost), cost(scene.i_cost), scene.i_bits, scene.i_qp});
    ratectrl_insert_cost(picker.model, picture.is_field, P,
                         {cost(scene.p_cost), cost(scene.p_intra_cost), scene.p_bits, scene.p_qp});
}

PerPictureType<int> ratectrl_cbr_pick(RC_CBR_PICKER& picker, const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv) {
    return ratectrl_cbr_pick_qps(picker, picture, vbv, ratectrl_cbr_predict_sizes(picker, picture));
}

void ratectrl_record_actual(RC_CBR_PICKER& picker, const RC_PICTURE& picture, const RC_OUTCOME& outcome) {
    constexpr PerPictureType<const char*> kTraces{
        "IACTUAL: %d ( qp %d, cost %d )\n", "PACTUAL: %d ( qp %d, cost %d )\n", "BACTUAL: %d ( qp %d, cost %d )\n"};
    // Kept per field, so that a field and a frame can each scale it to their own size.
    picker.last_field_bits[picture.type] = outcome.bits / picture.Fields();
    ratectrl_trace(kTraces[picture.type], picker.last_field_bits[picture.type], outcome.qp,
                   ratectrl_field_cost(picture.is_field, picture.cost));
}

void ratectrl_update_costs(RC_CBR_PICKER& picker, const RC_PICTURE& picture, const RC_OUTCOME& outcome) {
    // Whole-picture values are handed over as they are; the model itself halves those of a frame.
    ratectrl_insert_cost(picker.model, picture.is_field, picture.type,
                         {picture.cost, picture.intra_cost, outcome.bits, outcome.qp});
    AddToHistory(picker.history, picture, outcome);
}

void ratectrl_shift_anchor_qp(RC_CBR_PICKER& picker, int anchor_qp) {
    // The old value has to move before it is overwritten. The picture type is not checked, so
    // calling this for a B picture would push out a real anchor.
    picker.previous_anchor_qp = picker.last_anchor_qp;
    picker.last_anchor_qp = anchor_qp;
}

}  // namespace encoder
