/*
 * Takes each picture from its description to a QP and feeds the result back for the next one.
 * ratectrl_picture_start describes the picture, begins it in the buffer model and chooses a QP per
 * picture type. The slice calls turn that into a base QP and collect bits and macroblock counts in
 * accounts. ratectrl_picture_end sums these up, and only if the buffer held the picture do the
 * picker and the pass controllers learn from it.
 */
#include "H264VidEncode/src/ratecontrol/RateControl.h"

#include "H264VidEncode/src/core/CodingTools.h"
#include "H264VidEncode/src/ratecontrol/CbrPicker.h"
#include "H264VidEncode/src/ratecontrol/FirstPass.h"
#include "H264VidEncode/src/ratecontrol/SecondPass.h"
#include "H264VidEncode/src/ratecontrol/SliceAccount.h"
#include "common/ErrorCodes.h"

namespace encoder {

struct RATE_CONTROL {
    RATE_CONTROL(int mb_count, PassMode mode) : frame_mb_count(mb_count), pass_mode(mode), picker(mb_count) {}

    const int frame_mb_count;
    const PassMode pass_mode;
    bool active = false;

    RC_BUFFER_MODEL vbv;
    RC_CBR_PICKER picker;  // runs in every pass mode
    RC_FIRST_PASS first_pass;
    RC_SECOND_PASS second_pass;

    RC_PICTURE picture;
    std::span<const LOWRES_MACROBLOCK> macroblocks;
    PerPictureType<int> picture_qp;
    std::array<RC_SLICE_STATE, kMaxSlices> slices;
    std::optional<SceneSampleRecord> first_pass_record;
};

namespace {

constexpr int kLowestBitRate = 1000;
constexpr int kDefaultDuration = kTicksPerSecond / 25;

// From 22 where the peak rate leaves a macroblock 4 bits, down to 11 where it leaves 40.
int ratectrl_min_qp(const RC_PICTURE& picture, int peak_rate) {
    // A field's duration is doubled to get its frame's time. A frame of 3600 ticks lasts 10/256 s;
    // at a peak of 1,000,000 bits per second and 1620 macroblocks that leaves 24 bits each, and 22
    // - 220 / 36 gives QP 16.
    const Fixed frame_time = fx_div(Saturate(int64_t{picture.duration} * 2 / picture.Fields()), kTicksPerSecond);
    const int bits_per_mb = fx_to_int(fx_div(fx_mul(peak_rate, frame_time), picture.frame_mb_count));
    return 22 - 11 * (std::clamp(bits_per_mb, 4, 40) - 4) / 36;
}

void TakeCosts(RC_PICTURE& picture, const LOWRES_RESULT& lookahead, std::span<const LOWRES_MACROBLOCK> macroblocks) {
    const int pictures_in_frame = picture.is_field ? 2 : 1;
    // The look-ahead measures whole frames, so a field takes half. The floor of one per macroblock
    // of the frame keeps a flat picture from costing 0.
    picture.cost = std::max(lookahead.frame.picture_cost / pictures_in_frame, picture.frame_mb_count);
    picture.intra_cost = std::max(lookahead.frame.intra_cost / pictures_in_frame, picture.frame_mb_count);
    picture.average_activity = lookahead.activity / static_cast<int>(macroblocks.size());
    for (const LOWRES_MACROBLOCK& mb : macroblocks)
        picture.summed_mb_cost += picture.type == PictureType::I ? mb.intra_cost : mb.inter_cost;
}

RC_PICTURE DescribePicture(const RATE_CONTROL& rc, const PICTURE_REQUEST& request, int refresh_mb_count) {
    const RateInputs& inputs = request.rate;
    RC_PICTURE picture;
    picture.type = request.type;
    picture.is_field = is_field(request.structure);
    // `rc.picture` is still the previous picture here. A field that follows a frame or a second
    // field is a first one and gets false; the field after it gets true.
    picture.ends_frame = !picture.is_field || !rc.picture.ends_frame;
    picture.duration = inputs.duration < 0 ? kDefaultDuration : std::max(inputs.duration, 1);
    picture.key_frame_period = inputs.key_frame_period;
    picture.bframe_count = inputs.bframe_count;
    picture.frame_mb_count = rc.frame_mb_count;
    picture.refresh_mb_count = refresh_mb_count;
    picture.scene_cut = inputs.scene_cut;
    if (inputs.scene_cut && inputs.estimate.i_bits > 0 && inputs.estimate.p_bits > 0) picture.scene = inputs.estimate;
    picture.min_qp = ratectrl_min_qp(picture, rc.vbv.peak_rate);
    if (rc.vbv.largest_picture > 0) {
        // A field takes half of its frame's bound.
        const int64_t largest = int64_t{rc.vbv.largest_picture} * picture.Fields() / 2;
        // Keeps back 1/32: a bound of 320,000 bits leaves 310,000 for a frame and 155,000 for a
        // field.
        picture.ceiling_bits = largest - largest / 32;
    }
    picture.qp_offsets = inputs.qp_offsets;
    return picture;
}

PerPictureType<int> ChoosePictureQps(RATE_CONTROL& rc) {
    const auto for_every_type = [](int qp) { return PerPictureType<int>{qp, qp, qp}; };
    ratectrl_seed_costs(rc.picker, rc.picture);
    const PerPictureType<int> picked = ratectrl_cbr_pick(rc.picker, rc.picture, rc.vbv);
    switch (rc.pass_mode) {
        case PassMode::FirstPass:
            return for_every_type(ratectrl_abr_qp(rc.first_pass, rc.picture, rc.vbv, rc.picker.model, picked.i));
        case PassMode::SecondPass: return for_every_type(ratectrl_second_pass_qp(rc.second_pass, rc.picture, rc.vbv));
        default: return picked;
    }
}

RC_OUTCOME SumUpSlices(const RATE_CONTROL& rc, int bits) {
    int slices = 0, qp_sum = 0, intra_majority = 0;
    for (const RC_SLICE_STATE& slice : rc.slices) {
        if (!slice.coded) continue;
        ++slices;
        qp_sum += slice.base_qp;
        intra_majority += slice.intra_mbs - slice.inter_mbs;
    }
    // The mean rounds down: slices at 28, 28 and 30 give 28. Without a coded slice, the QP chosen
    // for the picture's type stands in.
    const int qp = slices > 0 ? qp_sum / slices : rc.picture_qp[rc.picture.type];
    // A tie between intra and inter macroblocks counts as intra, and so does a picture without a
    // coded slice.
    return {qp, bits, intra_majority >= 0 || rc.picture.scene_cut};
}

}  // namespace

RateControlPtr ratectrl_create(int frame_mb_count, PassMode pass_mode) {
    return RateControlPtr(new RATE_CONTROL(frame_mb_count, pass_mode));
}

void ratectrl_destroy(RATE_CONTROL* rc) { delete rc; }

void ratectrl_set_source(RATE_CONTROL& rc, int window, FirstPassRead read, void* context) {
    RC_SAMPLE_WINDOW& samples = rc.second_pass.window;
    samples.length = window > 0 ? window : RC_SAMPLE_WINDOW::kDefaultLength;
    samples.read = read;
    samples.read_context = context;
}

// A rate of 0 returns before the buffer model is touched, so ratectrl_set_active can resume with
// the earlier rate. Any other rate below 1000 is raised to 1000.
void ratectrl_set_bitrate(RATE_CONTROL& rc, ENC_RATE_RECORD rate) {
    rc.active = rate.bit_rate != 0;
    if (!rc.active) return;
    rate.bit_rate = std::max(rate.bit_rate, kLowestBitRate);
    ratectrl_vbv_set(rc.vbv, rate);
}

void ratectrl_set_active(RATE_CONTROL& rc, bool active) { rc.active = active && rc.vbv.bit_rate != 0; }

bool ratectrl_is_active(const RATE_CONTROL& rc) { return rc.active; }

// The order matters: the description reads the previous picture, the costs need the new type and
// field flag, and the QP choice needs the costs and the begun buffer model.
void ratectrl_picture_start(RATE_CONTROL& rc, const PICTURE_REQUEST& request, const LOWRES_RESULT& lookahead,
                            int refresh_mb_count) {
    rc.picture = DescribePicture(rc, request, refresh_mb_count);
    rc.macroblocks = lookahead.MacroblocksOf(request.structure);
    TakeCosts(rc.picture, lookahead, rc.macroblocks);
    ratectrl_vbv_begin(rc.vbv, rc.picture.duration);
    rc.picture_qp = ChoosePictureQps(rc);
    rc.slices = {};
    rc.first_pass_record.reset();
}

void ratectrl_slice_start(RATE_CONTROL& rc, int slice, int first_mb, int last_mb) {
    int cost = 0;
    for (int mb = first_mb; mb <= last_mb; ++mb) cost += ExpectedCost(rc.macroblocks[mb], rc.picture.type);
    // Replaces the whole account, so it must run before ratectrl_slice_qp stores the base QP
    // there. For macroblocks 0 to 98 the cost is at least 98.
    rc.slices[slice] = {.estimated_cost = std::max(cost, last_mb - first_mb)};
}

int ratectrl_slice_qp(RATE_CONTROL& rc, int slice, SliceType type, uint32_t tool_mask) {
    const PerPictureType<int>& qps = rc.picture_qp;
    const int qp = type == SliceType::I ? qps.i : type == SliceType::P ? qps.p : qps.b;
    RC_SLICE_STATE& account = rc.slices[slice];
    account.base_qp = std::clamp(qp, rc.picture.min_qp, kMaxQp);
    account.adapts_to_activity = !(tool_mask & kToolNoActivityAdaptation);
    return account.base_qp;
}

int ratectrl_base_qp(const RATE_CONTROL& rc, int slice) { return rc.slices[slice].base_qp; }

int ratectrl_mb_qp(RATE_CONTROL& rc, int slice, int mb_address, const LOWRES_MACROBLOCK& lookahead) {
    return ChooseMacroblockQp(rc.slices[slice], rc.picture, rc.vbv, mb_address, lookahead);
}

void ratectrl_mb_end(RATE_CONTROL& rc, int slice, int bits) {
    rc.slices[slice].bits_used += bits;
    ++rc.slices[slice].mbs_coded;
}

void ratectrl_slice_end(RATE_CONTROL& rc, int slice, int bits, const SLICE_STATISTICS& statistics) {
    RC_SLICE_STATE& account = rc.slices[slice];
    // Adds instead of assigning, since several slices may share the account; SumUpSlices then
    // weighs them as one.
    account.bits_used += bits;
    account.intra_mbs += statistics.intra_mbs;
    account.inter_mbs += statistics.inter_mbs + statistics.skipped_mbs + statistics.direct_mbs;
    account.coded = true;
}

int ratectrl_picture_end(RATE_CONTROL& rc, int64_t bits) {
    const RC_PICTURE& picture = rc.picture;
    const RC_OUTCOME outcome = SumUpSlices(rc, Saturate(bits));
    // After an underflow the models do not see this picture, and the first-pass record stays empty
    // as ratectrl_picture_start left it.
    if (!ratectrl_vbv_end(rc.vbv, outcome.bits)) return kErrorVbvUnderflow;

    ratectrl_record_actual(rc.picker, picture, outcome);
    ratectrl_update_costs(rc.picker, picture, outcome);
    if (picture.type != PictureType::B) ratectrl_shift_anchor_qp(rc.picker, rc.picture_qp[picture.type]);
    if (rc.pass_mode == PassMode::FirstPass)
        rc.first_pass_record = ratectrl_write_scene_sample(rc.first_pass, picture, outcome);
    if (rc.pass_mode == PassMode::SecondPass) ratectrl_second_pass_end(rc.second_pass, picture, outcome);
    return kSuccessful;
}

std::span<const uint8_t> ratectrl_first_pass_record(const RATE_CONTROL& rc) {
    if (!rc.active || !rc.first_pass_record) return {};
    // The span views the array inside `rc`, so it is valid only until the next
    // ratectrl_picture_start.
    return *rc.first_pass_record;
}

int ratectrl_get_stuffing_bits(const RATE_CONTROL& rc) { return rc.vbv.excess; }

void ratectrl_add_filler(RATE_CONTROL& rc, int bits) { ratectrl_vbv_stuff(rc.vbv, bits); }

}  // namespace encoder
