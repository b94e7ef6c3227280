#include "H264VidEncode/src/ratecontrol/SecondPass.h"

#include <utility>

#include "H264VidEncode/src/ratecontrol/QpScale.h"
#include "H264VidEncode/src/ratecontrol/Trace.h"

// Throughout, a picture's size is taken to be inversely proportional to its qscale.

namespace encoder {
namespace {

constexpr int64_t kFinestQscale = qp_to_scale(1);
constexpr int64_t kCoarsestQscale = qp_to_scale(kMaxQp);

// B pictures are coded at 9/7 of their anchors' qscale.
constexpr int64_t kBScaleNumerator = 9;
constexpr int64_t kBScaleDenominator = 7;

int64_t Complexity(const RC_SCENE_SAMPLE& sample) { return sample.bits * qp_to_scale(sample.qp); }

// `a` and `b` mixed, with `weight_of_a` in 8.8.
int64_t Blend(int64_t a, int64_t b, Fixed weight_of_a) { return (a * weight_of_a + b * (kOne - weight_of_a)) / kOne; }

// The qscale of the current scene: mostly what gives it its share of the budget by time, partly what would give the
// whole window one quality.
int64_t ratectrl_base_qscale(const RC_SAMPLE_WINDOW& window, int bit_rate) {
    const auto usable = [](int64_t qscale) { return qscale <= kOne ? kFinestQscale : qscale; };
    const RC_SAMPLE_SUMS& all = window.sums;
    const RC_SAMPLE_SUMS& scene = window.scene;

    const int64_t budget = std::clamp(window.budget, muldiv64(bit_rate / 4, all.duration, kTicksPerSecond),
                                      muldiv64(4 * int64_t{bit_rate}, all.duration, kTicksPerSecond));
    const int64_t even_qscale = usable(muldiv64(all.bits, all.MeanQscale(), budget));
    const int64_t bits_by_quality = muldiv64(scene.bits, scene.MeanQscale(), even_qscale);
    const int64_t bits_by_time = muldiv64(budget, scene.duration, all.duration);
    constexpr int64_t kTooLargeToBlend = (int64_t{1} << 54) - 1;
    if (std::max(bits_by_quality, bits_by_time) >= kTooLargeToBlend) return kFinestQscale;

    constexpr Fixed kWeightOfTime = 200;
    const int64_t bits = Blend(bits_by_time, bits_by_quality, kWeightOfTime);
    const int64_t qscale = bits < 1
                               ? kCoarsestQscale
                               : Saturate(std::max(even_qscale / 4, muldiv64(scene.bits, scene.MeanQscale(), bits)));
    ratectrl_trace("SECOND PASS\n");
    ratectrl_trace("sum bits: %I64d, sum qscale: %d, duration: %I64d, samples: %I64d, qscale: %d\n", scene.bits,
                   scene.qscale, scene.duration, scene.count, qscale);
    return usable(qscale);
}

// The scene's qscale, pulled a little towards giving the anchor the mean size of its type.
int64_t AnchorQscale(const RC_SAMPLE_WINDOW& window, int64_t base) {
    const RC_SCENE_SAMPLE& sample = window.samples.front();
    const RC_SAMPLE_SUMS& alike = window.scene_by_type[sample.type];
    const int64_t own_bits = Complexity(sample) / base;
    const int64_t usual_bits =
        alike.count > 0 ? muldiv64(alike.bits / alike.count, alike.MeanQscale(), base) : own_bits;
    constexpr Fixed kWeightOfOwnSize = 230;
    const int64_t bits = Blend(own_bits, usual_bits, kWeightOfOwnSize);
    return std::max(base / 2, bits >= 1 ? Complexity(sample) / bits : base);
}

// The size of `sample` when a picture of `coded_type` gets `qscale`, and the other types get theirs in proportion.
int64_t ratectrl_sample_size(const RC_SCENE_SAMPLE& sample, PictureType coded_type, int64_t qscale) {
    const auto scale_of = [](PictureType type) {
        return type == PictureType::B ? kBScaleNumerator : kBScaleDenominator;
    };
    return Saturate(Complexity(sample) / qscale * scale_of(coded_type) / scale_of(sample.type));
}

// Plays the rest of the scene through the buffer, and moves the QP wherever the buffer would leave its bounds.
class BufferSimulation {
public:
    BufferSimulation(const RC_SAMPLE_WINDOW& window, const RC_BUFFER_MODEL& vbv, PictureType coded_type, int qp)
        : samples_(window.samples), vbv_(vbv), coded_type_(coded_type), qp_(qp) {
        constexpr size_t kReach = 100;
        while (end_ < std::min(samples_.size(), kReach) && !samples_[end_].scene_cut) ++end_;
    }

    int qp() const { return qp_; }

    // Bits that would overflow are better spent on quality. Nothing beyond the last overflow can then run dry because
    // of this picture.
    void AvoidOverflow() {
        Restart(vbv_.occupancy);
        const size_t end = end_;
        for (size_t i = 0; i < end; ++i) {
            occupancy_ += Arrival(i);
            Take(i);
            if (occupancy_ < vbv_.size) continue;
            ChangeQp(std::max(std::min(QpToLeave(vbv_.size), qp_ - 1), 1));
            end_ = i + 1;
        }
    }

    void AvoidUnderflow() {
        const int64_t reserve = vbv_.size / 5;
        const auto raise_qp = [&] { ChangeQp(std::min(std::max(QpToLeave(reserve), qp_ + 1), kMaxQp)); };
        Restart(vbv_.occupancy - Arrival(0));
        for (size_t i = 0; i < end_; ++i) {
            occupancy_ = std::min<int64_t>(occupancy_ + Arrival(i), vbv_.size);
            Take(i);
            if (occupancy_ < reserve) raise_qp();
        }
        // The picture that opens the next scene must find room too.
        if (end_ < samples_.size() && samples_[end_].scene_cut) {
            occupancy_ -= samples_[end_].bits;
            if (occupancy_ < reserve) raise_qp();
        }
    }

private:
    void Restart(int64_t occupancy) {
        occupancy_ = occupancy;
        spent_ = 0;
    }

    int64_t Arrival(size_t i) const { return BitsInDuration(vbv_.peak_rate, samples_[i].duration); }

    void Take(size_t i) {
        const int64_t bits = ratectrl_sample_size(samples_[i], coded_type_, qp_to_scale(qp_));
        spent_ += bits;
        occupancy_ -= bits;
    }

    // The QP at which the pictures played so far would have left the buffer at `occupancy`.
    int QpToLeave(int64_t occupancy) const {
        const int64_t allowed = spent_ + occupancy_ - occupancy;
        return scale_to_qp(allowed > 0 ? std::max<int64_t>(qp_to_scale(qp_) * spent_ / allowed, kOne)
                                       : kCoarsestQscale);
    }

    void ChangeQp(int qp) {
        const int64_t spent = muldiv64(spent_, qp_to_scale(qp_), qp_to_scale(qp));
        occupancy_ += spent_ - spent;
        spent_ = spent;
        qp_ = qp;
    }

    const std::deque<RC_SCENE_SAMPLE>& samples_;
    const RC_BUFFER_MODEL& vbv_;
    PictureType coded_type_;
    int qp_;
    size_t end_ = 1;
    int64_t occupancy_ = 0;
    int64_t spent_ = 0;
};

int ratectrl_simulate_buffer(const RC_SAMPLE_WINDOW& window, const RC_BUFFER_MODEL& vbv, PictureType type, int qp) {
    BufferSimulation simulation(window, vbv, type, qp);
    if (vbv.peak_rate <= vbv.bit_rate) simulation.AvoidOverflow();
    simulation.AvoidUnderflow();
    return simulation.qp();
}

// Without a higher peak rate to draw on, an inter picture takes at most 4/3 of its share, and the emptier the buffer
// is, the less a picture may improve on its first pass.
int LimitForConstantRate(const RC_SCENE_SAMPLE& sample, const RC_BUFFER_MODEL& vbv, int qp) {
    int64_t qscale = qp_to_scale(qp);
    const int64_t most_bits = BitsInDuration(vbv.bit_rate, sample.duration) * 4 / 3;
    if (sample.type != PictureType::I && Complexity(sample) / qscale > most_bits)
        qscale = Complexity(sample) / NonZero(most_bits);
    const int64_t first_qscale = qp_to_scale(sample.qp);
    return scale_to_qp(std::max(qscale, first_qscale - vbv.occupancy * first_qscale / vbv.size));
}

}  // namespace

int ratectrl_second_pass_qp(RC_SECOND_PASS& pass, const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv) {
    RC_SAMPLE_WINDOW& window = pass.window;
    ratectrl_read_samples(window, vbv.bit_rate);
    if (!window.sums.IsUsable()) return kRcDefaultQp;
    const RC_SCENE_SAMPLE& sample = window.samples.front();
    if (sample.scene_cut) StartScene(window);
    if (!window.scene.IsUsable()) return kRcDefaultQp;

    const bool is_anchor = sample.type != PictureType::B;
    const int64_t qscale =
        is_anchor ? AnchorQscale(window, ratectrl_base_qscale(window, vbv.bit_rate))
                  : (pass.last_anchor_qscale + pass.previous_anchor_qscale) / 2 * kBScaleNumerator / kBScaleDenominator;
    int qp = ratectrl_simulate_buffer(window, vbv, picture.type, scale_to_qp(std::max<int64_t>(qscale, kOne)));
    if (vbv.bit_rate == vbv.peak_rate) qp = LimitForConstantRate(sample, vbv, qp);
    if (is_anchor) pass.previous_anchor_qscale = std::exchange(pass.last_anchor_qscale, qp_to_scale(qp));
    return qp;
}

void ratectrl_second_pass_end(RC_SECOND_PASS& pass, const RC_PICTURE& picture, const RC_OUTCOME& outcome) {
    if (pass.window.samples.empty()) return;
    pass.window.budget -= outcome.bits;
    if (picture.ends_frame) DropFrontSample(pass.window);
}

}  // namespace encoder
