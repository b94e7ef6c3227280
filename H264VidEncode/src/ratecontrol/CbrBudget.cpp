#include "H264VidEncode/src/ratecontrol/CbrBudget.h"

#include "H264VidEncode/src/ratecontrol/Trace.h"

namespace encoder {
namespace {

// How pictures of each type follow each other, in 8.8.
struct Distribution {
    Fixed inter_per_intra;
    Fixed b_per_anchor;
};

// How the bits between two I pictures are best shared out.
struct TypeSizes {
    int i_bits;
    int p_bits;
    Fixed correlation = kOne;      // the size of a P picture over that of an I picture at the same QP
    Fixed intra_vbv_scale = kOne;  // below 1 when the I picture had to be cut down
};

// Only traces call it, and they are never evaluated.
[[maybe_unused]] constexpr double AsDouble(Fixed value) { return static_cast<double>(value) / kOne; }

// The peak rate, and up to a twentieth more as the buffer fills from 80% to the brim.
int ratectrl_cbr_target_rate(const RC_BUFFER_MODEL& vbv) {
    constexpr Fixed kNearlyFull = kOne * 4 / 5;
    const Fixed surplus = std::max(fx_div(vbv.occupancy, vbv.size) - kNearlyFull, 0);
    const int rate = fx_add(vbv.peak_rate, fx_mul(fx_div(surplus, kOne - kNearlyFull), vbv.peak_rate / 20));
    ratectrl_trace("\n____ CBR BITRATE BLOCK ____\n");
    ratectrl_trace("\nTarget Bitrate: %d\n", rate);
    return rate;
}

// The next I picture comes with the key-frame period, or sooner where scenes have been short.
Distribution ratectrl_cbr_distribution(const RC_PICTURE& picture, const RC_HISTORY& history) {
    constexpr int kLongestRun = 49;
    int run = picture.key_frame_period > 0 ? picture.key_frame_period - 1 : kLongestRun;
    const int usual_scene = history.average_scene_distance;
    ratectrl_trace("!! distri %d, scenecut dist %d\n", fx_from_int(run), usual_scene);
    if (usual_scene > 0 && usual_scene / 2 < run) run = std::max(usual_scene, history.scene_distance) / 2;

    const Distribution distribution{fx_from_int(std::min(run, kLongestRun)), fx_from_int(picture.bframe_count)};
    ratectrl_trace("\n___SLICE TYPE DISTRO BLOCK___\n");
    ratectrl_trace("Distribution: %f\n", AsDouble(distribution.inter_per_intra));
    ratectrl_trace("Inter Sub Distribution: %f\n", AsDouble(distribution.b_per_anchor));
    return distribution;
}

// The bits of one picture at `rate`; no picture gets more than a second's worth.
int PictureShare(int rate, int duration) { return Saturate(BitsInDuration(rate, std::min(duration, kTicksPerSecond))); }

// Gives the I picture and the P pictures of a run the sizes that they would have at one QP.
TypeSizes ShareBetweenIAndP(const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv, int target_rate, Fixed run,
                            const RC_SIZE_PREDICTION& prediction) {
    if (run < 1 || prediction.i_bits == 0 || prediction.p_bits == 0) {
        const int share = target_rate / (kTicksPerSecond / std::min(picture.duration, kTicksPerSecond));
        return {share, share};
    }
    const int saving = std::clamp(-pct_diff(prediction.p_bits, prediction.i_bits), 0, 100);
    const Fixed correlation = fx_div(fx_from_int(100 - saving), fx_from_int(100));
    int64_t total = fx64_mul(run + kOne, PictureShare(target_rate, picture.duration));
    int64_t i_bits = fx64_div(total, kOne + fx64_mul(run, correlation));

    Fixed scale = kOne;
    const int64_t largest_i = std::min<int64_t>(fx64_mul(vbv.peak_rate, kOne * 5 / 8), target_rate);
    if (i_bits > largest_i) {
        scale = Saturate(fx64_div(largest_i, i_bits));
        i_bits = largest_i;
        total = fx64_mul(total, scale);
    }
    return {Saturate(i_bits), Saturate(fx64_div(total - i_bits, run)), correlation, scale};
}

TypeSizes ratectrl_cbr_type_sizes(const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv, const RC_HISTORY& history,
                                  Distribution distribution, const RC_SIZE_PREDICTION& prediction) {
    TypeSizes sizes =
        ShareBetweenIAndP(picture, vbv, ratectrl_cbr_target_rate(vbv), distribution.inter_per_intra, prediction);

    // What the B pictures of this scene have been saving goes to their anchors.
    constexpr int kRecentFields = 10;
    const int fields = history.scene_distance > 1 ? std::min(history.scene_distance, kRecentFields) : 0;
    const int usual_p = ratectrl_avg_bits_of_type(history, fields, PictureType::P);
    const int usual_b = ratectrl_avg_bits_of_type(history, fields, PictureType::B);
    Fixed b_ratio = kOne;
    if (usual_p > 0 && usual_b > 0) {
        b_ratio = std::min(fx_div(usual_b, usual_p), kOne);
        const int64_t total = fx64_mul(distribution.b_per_anchor + kOne, sizes.p_bits);
        sizes.p_bits = Saturate(fx64_div(total, kOne + fx64_mul(distribution.b_per_anchor, b_ratio)));
    }
    ratectrl_trace("\n___FRAME TYPE SIZES BLOCK___\n");
    ratectrl_trace("Correlation: %f\n", AsDouble(sizes.correlation));
    ratectrl_trace("Intra VBV Scale %f\n", AsDouble(sizes.intra_vbv_scale));
    ratectrl_trace("Optm Sizes I: %d, P: %d, B: %d\n", sizes.i_bits, sizes.p_bits, fx_mul(sizes.p_bits, b_ratio));
    return sizes;
}

// The fraction by which pictures of `bits` may grow if `pictures` of them share `surplus`; at most 1.
Fixed GrowthFrom(int surplus, int bits, Fixed pictures) {
    if (bits < 1) return 0;
    const Fixed growth = fx_div(surplus, bits);
    return growth > pictures ? kOne : fx_div(growth, pictures);
}

// Gives each size its tolerance: upwards while the buffer holds more than is comfortable, downwards as it empties. A
// buffer that is nearly dry shrinks the sizes themselves.
PerPictureType<RC_TARGET> ratectrl_cbr_jitter(const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv, Fixed run,
                                              const TypeSizes& sizes) {
    const int64_t twenty_pictures = 20 * int64_t{PictureShare(vbv.peak_rate, picture.duration)};
    const int comfortable = std::min(vbv.size - vbv.size / 10, Saturate(twenty_pictures));
    const int surplus = Saturate(int64_t{vbv.occupancy} - comfortable);
    const int headroom = vbv.size - comfortable;
    const Fixed emptiness = fx_div(Saturate(int64_t{vbv.size} - vbv.occupancy), vbv.size);

    RC_TARGET intra{sizes.i_bits, 0, emptiness};
    RC_TARGET inter{sizes.p_bits, 0, emptiness};
    if (surplus > 0 && headroom > 0 && fx_div(surplus, headroom) > 0) {
        intra.jitter_up = run < 1 ? 0 : GrowthFrom(surplus, sizes.i_bits, fx_div(kOne, run));
        intra.jitter_down = 0;
        inter.jitter_up = GrowthFrom(surplus, sizes.p_bits, run);
        // Nearly still pictures stay small whatever their QP, so falling short is no reason to lower it.
        constexpr Fixed kNearlyStill = 24;
        inter.jitter_down += fx_mul(std::max(kNearlyStill - sizes.correlation, 0), fx_from_int(10));
    }
    if (sizes.intra_vbv_scale < kOne) {
        // The inter pictures may spend what the I picture was denied.
        const int uncut_i = fx_mul(fx_div(kOne, sizes.intra_vbv_scale), std::max(sizes.i_bits, 0));
        const int share = fx_div(fx_mul(kOne - sizes.intra_vbv_scale, uncut_i), run);
        inter.jitter_up = fx_add(inter.jitter_up, fx_div(share, std::max(sizes.p_bits, 1)));
        inter.jitter_down = fx_add(inter.jitter_down, kOne);
    }
    if (const int low = comfortable / 3; vbv.occupancy <= low)
        for (RC_TARGET* target : {&intra, &inter}) target->bits = fx_mul(target->bits, fx_div(vbv.occupancy, low));

    ratectrl_trace("Jitter UP: I:%d, P:%d, B:%d\n", intra.jitter_up, inter.jitter_up, inter.jitter_up);
    ratectrl_trace("Jitter DOWN: I:%d, P:%d, B:%d\n", intra.jitter_down, inter.jitter_down, inter.jitter_down);
    ratectrl_trace("POSTSCALE: TargetI: %d, TargetP: %d, TargetB: %d\n", intra.bits, inter.bits, inter.bits);
    return {.i = intra, .p = inter, .b = inter};
}

}  // namespace

PerPictureType<RC_TARGET> PlanTargets(const RC_PICTURE& picture, const RC_BUFFER_MODEL& vbv, const RC_HISTORY& history,
                                      const RC_SIZE_PREDICTION& prediction) {
    const Distribution distribution = ratectrl_cbr_distribution(picture, history);
    const TypeSizes sizes = ratectrl_cbr_type_sizes(picture, vbv, history, distribution, prediction);
    return ratectrl_cbr_jitter(picture, vbv, distribution.inter_per_intra, sizes);
}

int ratectrl_buffer_target(const RC_BUFFER_MODEL& vbv, int target) {
    int64_t reserve = int64_t{vbv.bit_rate} * 120 / 1000;  // 120 ms
    int64_t floor = vbv.bit_rate / 25;                     // 40 ms
    if (vbv.size <= 2 * reserve) {
        reserve = vbv.size / 2;
        floor = vbv.size / 6;
    }
    const int64_t available = std::min(vbv.occupancy, target);
    if (vbv.occupancy - available >= reserve) return Saturate(available);
    if (vbv.occupancy >= 4 * reserve - 3 * floor) return Saturate(vbv.occupancy - reserve);
    // Too low to keep the whole reserve: take three quarters of what lies above the floor.
    return Saturate(std::max<int64_t>(std::min(available, (vbv.occupancy - floor) * 3 / 4), 0));
}

}  // namespace encoder
