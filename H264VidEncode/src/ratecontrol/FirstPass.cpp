/*
 * Chooses QPs that hold an average bit rate and sums up each finished frame in a scene sample.
 * ratectrl_abr_qp drains the bit window, compares the picture's cost with its type's mean and
 * steers the qscale; ratectrl_write_scene_sample then adds what the picture really took. They have
 * to alternate, one pair per picture, because the second uses the cost ratio that the first left
 * in RC_FIRST_PASS.
 */
#include "H264VidEncode/src/ratecontrol/FirstPass.h"

#include <utility>

#include "H264VidEncode/src/ratecontrol/Trace.h"

namespace encoder {
namespace {

// The picture's cost against the mean of its type, averaged with the same ratio of the pictures just before.
Fixed SmoothedCostRatio(const RC_FIRST_PASS& pass, const RC_PICTURE& picture) {
    // With fewer than two fields on record there is no mean worth comparing, so the ratio stays at
    // one.
    const RC_RUNNING_MEAN& costs = pass.costs[picture.type];
    Fixed ratio = kOne;
    if (costs.count >= 2) {
        const int cost = ratectrl_field_cost(picture.is_field, picture.cost);
        ratio = std::clamp(Saturate(fx64_div(cost, costs.Mean())), kOne / 8, kOne * 8);
    }
    if (pass.smoothed_weight <= 1) return ratio;
    // Gives the past average and the new ratio equal weight: 1.0 before and 2.0 now make 1.5.
    return fx_div(pass.smoothed_ratio_sum + fx_mul(pass.smoothed_weight, ratio), 2 * pass.smoothed_weight);
}

// The mean qscale so far, moved towards the picture's cost and against the bits already overspent.
Fixed SteerQscale(const RC_FIRST_PASS& pass, const RC_BUFFER_MODEL& vbv, int predicted_bits) {
    // The nearer the bit rate is to the peak, the less a costly picture can be afforded.
    const Fixed load = fx_div(vbv.bit_rate, vbv.peak_rate);
    const Fixed follow = std::clamp(load, kOne / 4, kOne * 3 / 4);
    ratectrl_trace("\n ABR load %d, scale %d\n", load, follow);

    const Fixed mean = Saturate(pass.qscales.Mean());
    ratectrl_trace("\n ABR - QScale %d, Qp %d\n", mean, scale_to_qp(mean));
    // With a follow of a half, a mean of 10 and a cost ratio of 1.5, this is 5 + 7.5 = 12.5.
    const Fixed qscale = fx_mul(kOne - follow, mean) + fx_mul(pass.cost_ratio, fx_mul(follow, mean));
    const Fixed overspent = Saturate(fx64_div(predicted_bits + pass.window_fill, pass.window_capacity));
    // The bit balance can at most halve or double the qscale. An excess of a quarter of the window
    // turns 12.5 into about 15.6.
    return std::max(qscale + fx_mul(qscale, std::clamp(overspent, -kOne / 2, kOne)), kOne);
}

SceneSampleRecord ratectrl_flush_scene_sample(RC_FIRST_PASS& pass) {
    ratectrl_trace("ratectrl_write_scene_sample\n");
    RC_SCENE_SAMPLE sample = std::exchange(pass.open_sample, {});
    // Turns the sum of QPs into their mean, so at least one picture must have been added since the
    // last flush.
    sample.qp /= std::exchange(pass.open_pictures, 0);
    return PackSceneSample(sample);
}

}  // namespace

void RC_RUNNING_MEAN::Add(int64_t value, int fields) {
    sum += value * fields;
    count += fields;
    if (sum > (int64_t{1} << 48) || count > (1 << 16)) {
        ratectrl_trace("ABR Flush - ");
        // Halving both keeps the mean nearly the same, while later pictures gain weight against
        // the old ones.
        sum /= 2;
        count /= 2;
    }
}

int ratectrl_abr_qp(RC_FIRST_PASS& pass, const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv,
                    const RC_COST_MODEL& model, int lowest_qp) {
    if (pass.window_capacity == 0) {
        ratectrl_trace("\n ABR INIT - BR: %d, VBVR: %d\n", vbv.bit_rate, vbv.peak_rate);
        pass.window_capacity = vbv.peak_rate;
    }
    const int64_t drained = BitsInDuration(vbv.bit_rate, picture.duration);
    // The fill is the bits spent minus those the bit rate has granted, and goes negative when
    // pictures stay small.
    pass.window_fill -= drained;
    ratectrl_trace("ABR BITWINDOW FILL: %d, -%d\n", pass.window_fill, drained);
    pass.cost_ratio = SmoothedCostRatio(pass, picture);

    // The size is estimated at the previous picture's qscale, since the new one depends on it.
    const std::optional<int> bits =
        ratectrl_predict_size_ring(model, picture.type, picture.cost, scale_to_qp(pass.qscale));
    // Until a picture has been coded there is no mean qscale to steer from, so the lowest QP
    // allowed is the start.
    pass.qscale = bits && pass.qscales.count > 0 ? SteerQscale(pass, vbv, *bits) : qp_to_scale(lowest_qp);
    const int qp = std::max(scale_to_qp(pass.qscale), lowest_qp);
    ratectrl_trace("\n === ABR RATECTRL window size %d, fill %d, qp: %d, qscale %d\n\n", pass.window_capacity,
                   pass.window_fill, qp, pass.qscale);

    if (picture.type == PictureType::B)
        return std::min((pass.older_anchor_qp + pass.newer_anchor_qp) / 2 + kRcBFrameQpOffset, kMaxQp);
    pass.older_anchor_qp = std::exchange(pass.newer_anchor_qp, qp);
    return qp;
}

std::optional<SceneSampleRecord> ratectrl_write_scene_sample(RC_FIRST_PASS& pass, const RC_PICTURE& picture,
                                                             const RC_OUTCOME& outcome) {
    pass.window_fill += outcome.bits;
    // Takes the QP that was really used, which may differ from the one proposed.
    pass.qscales.Add(qp_to_scale(outcome.qp), picture.Fields());
    pass.costs[picture.type].Add(ratectrl_field_cost(picture.is_field, picture.cost), picture.Fields());
    // Halving sum and weight alike makes each older ratio count half as much as the next.
    pass.smoothed_ratio_sum = pass.smoothed_ratio_sum / 2 + pass.cost_ratio;
    pass.smoothed_weight = pass.smoothed_weight / 2 + kOne;

    RC_SCENE_SAMPLE& sample = pass.open_sample;
    // Type and scene cut are overwritten, so a frame of two fields reports those of its second,
    // while QP, bits and duration add up.
    sample.type = picture.type;
    sample.scene_cut = picture.scene_cut;
    sample.qp += outcome.qp;
    sample.bits += outcome.bits;
    sample.duration += picture.duration;
    ++pass.open_pictures;
    if (!picture.ends_frame) return std::nullopt;
    return ratectrl_flush_scene_sample(pass);
}

}  // namespace encoder
