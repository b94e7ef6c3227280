/*
 * Checks the client's settings and stores them in params_. Apart from the rate and complexity
 * setters, the setters go through Set, which weighs the open state and an objection to the value
 * before it stores anything; those for the VUI get there by way of ChangeVui. The rate setters
 * write directly and raise rate_change_pending_, which has the new record handed to the coding
 * side later.
 */
#include "H264VidEncode/src/object/H264VidEncode.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "common/LevelLimits.h"

namespace encoder {
namespace {

constexpr int Unless(bool valid, int error) { return valid ? kSuccessful : error; }

template <typename T>
constexpr bool Within(T value, T lowest, T highest) {
    return value >= lowest && value <= highest;
}

}  // namespace

// The open state is judged before the value, so an illegal value on an open object gets the error
// of the state. T is deduced from both arguments: a plain value must have exactly the type of the
// setting, while a braced list takes its type from the setting.
template <typename T>
int CH264VidEncodeIf::Set(T& setting, const T& value, int objection, AfterOpen after_open) {
    if (open_ && after_open == AfterOpen::Initialized) return kErrorAlreadyInitialized;
    if (open_ && after_open == AfterOpen::NoChange) return Fail(kErrorNoChangeAfterInitialization);
    if (objection) return Fail(objection);
    setting = value;
    return kSuccessful;
}

// To set any part of the VUI is to ask for it in the stream.
template <typename Change>
int CH264VidEncodeIf::ChangeVui(int objection, const Change& change) {
    // The change is made on a copy, so that a refused value leaves even the present flag alone.
    VuiSettings vui = params_.core.vui;
    vui.present = true;
    change(vui);
    return Set(params_.core.vui, vui, objection);
}

int CH264VidEncodeIf::SetFrameSize(int width, int height) {
    const auto is_valid = [](int side) { return side % 2 == 0 && Within(side, kMbSize, 2048); };
    return Set(params_.frame_size, {width, height}, Unless(is_valid(width) && is_valid(height), kErrorWrongImageSize));
}

int CH264VidEncodeIf::SetCropRectangle(const CropRectangle& crop) {
    // One odd number gives the OR its low bit, as in 8 | 640 | 3 | 480, so a single test covers
    // all four.
    return Set(params_.crop, crop,
               Unless((crop.left | crop.width | crop.top | crop.height) % 2 == 0, kErrorWrongImageSize));
}

int CH264VidEncodeIf::SetAspectRatioIdc(int idc) {
    return ChangeVui(Unless(Within(idc, 0, kExtendedSar), kErrorIllegalAspectRatio),
                     [&](VuiSettings& vui) { vui.aspect_ratio_idc = idc; });
}

int CH264VidEncodeIf::SetSampleAspectRatio(int width, int height) {
    const bool fits = std::in_range<uint16_t>(width) && std::in_range<uint16_t>(height);
    return ChangeVui(Unless(fits, kErrorIllegalAspectRatio), [&](VuiSettings& vui) {
        vui.aspect_ratio_idc = kExtendedSar;
        vui.sar_width = static_cast<uint16_t>(width);
        vui.sar_height = static_cast<uint16_t>(height);
    });
}

int CH264VidEncodeIf::SetVideoFormat(int format) {
    return ChangeVui(Unless(Within(format, 0, 7), kErrorIllegalVideoFormat),
                     [&](VuiSettings& vui) { vui.video_format = format; });
}

int CH264VidEncodeIf::SetPictureDuration(int ticks, bool fixed_frame_rate) {
    // 90000 / 120 = 750 ticks, which is 120 pictures a second; 3600 ticks would be 25.
    constexpr int kShortest = kTicksPerSecond / 120;
    return ChangeVui(Unless(ticks >= kShortest, kErrorIllegalPictureDuration), [&](VuiSettings& vui) {
        vui.timing_info_present = true;
        vui.picture_duration = ticks;
        vui.fixed_frame_rate = fixed_frame_rate;
    });
}

int CH264VidEncodeIf::SetIdrPicIdBase(uint32_t base) { return Set(params_.core.idr_pic_id_base, base); }

int CH264VidEncodeIf::SetPicStructPresent(bool on) {
    // Switching off goes around ChangeVui, which would put a VUI into the stream just to say no.
    if (!on) return Set(params_.core.vui.pic_struct_present, false);
    return ChangeVui(kSuccessful, [](VuiSettings& vui) { vui.pic_struct_present = true; });
}

// Works on an open object too, as it does not go through Set. Defaults are filled in before the
// checks that use them: a rate of 4,000,000 with three zeros becomes a peak of 4,000,000 and a
// buffer and fullness of 8,000,000. Nothing is stored until the checks have passed.
int CH264VidEncodeIf::SetBitRate(int rate, int peak, int buffer, int initial_fullness, bool cbr) {
    constexpr int kHighestRate = 100'000'000;
    constexpr int kLargestBuffer = 23'500'000;
    if (peak == 0) peak = rate;
    if (!Within(rate, 0, peak) || peak > kHighestRate) return Fail(kErrorUnsupportedBitrate);
    // The peak is known to be at most 100,000,000 by now, so doubling it cannot overflow. A peak
    // of 20,000,000 asks for 40,000,000 and gets the limit of 23,500,000.
    if (buffer == 0) buffer = std::min(2 * peak, kLargestBuffer);
    if (!Within(buffer, 0, kLargestBuffer) || initial_fullness > buffer) return Fail(kErrorUnsupportedBitrate);

    // The whole record is replaced, so largest_picture, which SetLargestPicture sets on its own,
    // has to be carried over. A fullness below 0 counts as a full buffer too.
    params_.rate = {rate, peak, buffer, initial_fullness > 0 ? initial_fullness : buffer, params_.rate.largest_picture};
    params_.core.cbr = cbr;
    rate_change_pending_ = true;
    return kSuccessful;
}

int CH264VidEncodeIf::SetLargestPicture(uint32_t bytes) {
    // More than the rate record counts in bits is no bound that a picture could reach.
    constexpr uint32_t kMostBytes = std::numeric_limits<int32_t>::max() / 8;
    // The cap comes before the multiplication: 268,435,455 bytes give 2,147,483,640 bits, the
    // largest multiple of 8 that int32_t holds.
    params_.rate.largest_picture = 8 * static_cast<int32_t>(std::min(bytes, kMostBytes));
    rate_change_pending_ = true;
    return kSuccessful;
}

int CH264VidEncodeIf::SetQuant(int qp) {
    return Set(params_.unit.qp, qp, Unless(Within(qp, 0, kMaxQp), kErrorIllegalQuant));
}

int CH264VidEncodeIf::SetChromaQpOffset(int offset) {
    return Set(params_.core.chroma_qp_offset, std::clamp(offset, -12, 12), kSuccessful, AfterOpen::Initialized);
}

int CH264VidEncodeIf::SetMultipassMode(PassMode mode, CH264VidEncodeMultipassDataIf* store) {
    // The Set below has no objection and accepts any state, so store and mode change together. The
    // object does not own the store.
    multipass_store_ = store;
    return Set(params_.core.pass_mode, mode, kSuccessful, AfterOpen::Accepted);
}

int CH264VidEncodeIf::SetSecondPassWindow(int pictures) {
    return Set(params_.core.second_pass_window, pictures, kSuccessful, AfterOpen::Initialized);
}

int CH264VidEncodeIf::SetKeyFramePeriod(int period) {
    return Set(params_.gop.key_frame_period, period, Unless(period >= 0, kErrorIllegalKeyframePeriod));
}

int CH264VidEncodeIf::SetIdrFramePeriod(int period) {
    return Set(params_.gop.idr_frame_period, period, Unless(period >= 0, kErrorIllegalIdrFramePeriod));
}

int CH264VidEncodeIf::SetBFrameCount(int count) {
    return Set(params_.gop.bframe_count, count, Unless(Within(count, 0, kMaxBFrames), kErrorIllegalBFrameCount));
}

int CH264VidEncodeIf::SetAdaptiveBFrames(bool on) {
    return Set(params_.gop.adaptive_bframes, on, kSuccessful, AfterOpen::Accepted);
}

int CH264VidEncodeIf::SetKeyFrameOnSceneCut(bool on) {
    return Set(params_.gop.key_frame_on_scene_cut, on, kSuccessful, AfterOpen::Accepted);
}

int CH264VidEncodeIf::SetIntraRefreshPeriod(int period) {
    // constrained_intra_pred follows the period, so it may change only once Set has accepted that;
    // a later period of 0 turns it off again.
    if (const int error = Set(params_.core.intra_refresh_period, period, Unless(period >= 0, kErrorNegativeArgument)))
        return error;
    // A refreshed macroblock is no use if it inherits a damaged neighbour's samples.
    params_.core.constrained_intra_pred = period > 0;
    return kSuccessful;
}

int CH264VidEncodeIf::SetRefFrameCount(int count) {
    return Set(params_.core.ref_frame_count, count,
               Unless(Within(count, 1, kMaxRefFrames), kErrorInvalidNumberOfRefFrames), AfterOpen::Initialized);
}

int CH264VidEncodeIf::GetRefFrameCount(int& count) const {
    if (!open_) return kErrorNoInitialization;
    count = params_.core.ref_frame_count;
    return kSuccessful;
}

int CH264VidEncodeIf::SetProfile(Profile profile) {
    return Set(params_.profile, profile,
               Unless(Within(profile, Profile::Automatic, Profile::High), kErrorInvalidProfile));
}

int CH264VidEncodeIf::SetLevel(int level) {
    // The size of the table sets the highest level, so a new entry extends the range by itself.
    // std::ssize is signed, which keeps a negative level from being compared as a huge unsigned
    // number.
    const bool exists = level >= kAutomaticLevel && level < std::ssize(h264::kLevelLimits);
    return Set(params_.level, level, Unless(exists, kErrorInvalidLevel));
}

int CH264VidEncodeIf::SetEntropyMode(EntropyMode mode) {
    return Set(params_.core.entropy_mode, mode, Unless(mode <= EntropyMode::Cabac, kErrorIllegalEntropyMode));
}

int CH264VidEncodeIf::SetTransform8x8(bool on) { return Set(params_.core.transform_8x8, on); }

int CH264VidEncodeIf::SetDeblocking(bool on) {
    return Set(params_.picture.deblocking, on ? DeblockingMode::Filter : DeblockingMode::Off);
}

int CH264VidEncodeIf::SetBiPredictionMode(WeightedBipred mode) {
    const bool supported = mode == WeightedBipred::Off || mode == WeightedBipred::Implicit;
    return Set(params_.core.weighted_bipred_idc, mode, Unless(supported, kErrorUnsupportedBipredictionMode));
}

int CH264VidEncodeIf::SetMbaff(bool on) { return Set(params_.core.mbaff, on); }

int CH264VidEncodeIf::SetFieldCoding(FieldCodingMode mode) {
    // An unknown mode is replaced by the present one, so the call succeeds and changes nothing; on
    // an open object it is refused like any other.
    if (!Within(mode, FieldCodingMode::Frames, FieldCodingMode::Adaptive)) mode = params_.field_coding_mode;
    if (const int error = Set(params_.field_coding_mode, mode, kSuccessful, AfterOpen::Initialized)) return error;
    params_.core.field_coding = mode != FieldCodingMode::Frames;
    return kSuccessful;
}

int CH264VidEncodeIf::GetFieldCoding(FieldCodingMode& mode) const {
    if (open_) return kErrorAlreadyInitialized;
    mode = params_.field_coding_mode;
    return kSuccessful;
}

int CH264VidEncodeIf::SetFieldParity(bool top_field_first) {
    return Set(params_.top_field_first, top_field_first, kSuccessful, AfterOpen::Initialized);
}

int CH264VidEncodeIf::SetSliceCount(int count) {
    return Set(params_.picture.slice_count, count, Unless(Within(count, 1, kMaxSlices), kErrorIllegalSliceCount));
}

int CH264VidEncodeIf::SetSliceSize(int bytes) {
    return Set(params_.core.slice_size, bytes, Unless(bytes >= 0, kErrorInternalEncoding));
}

// Bypasses Set, so the open state does not matter. As the mode brings its own tool mask, a
// client's mask must be set after the mode, not before.
int CH264VidEncodeIf::SetComplexityMode(int mode) {
    if (!Within(mode, 0, kMaxComplexityMode)) return Fail(kErrorIllegalComplexityMode);
    params_.SetComplexityMode(mode);
    return kSuccessful;
}

int CH264VidEncodeIf::SetToolMask(uint32_t mask) {
    return Set(params_.picture.tool_mask, mask, kSuccessful, AfterOpen::Accepted);
}

int CH264VidEncodeIf::SetOutputFormat(OutputFormat format) {
    return Set(params_.output_format, format, kSuccessful, AfterOpen::Initialized);
}

int CH264VidEncodeIf::SetStartCodes(bool on) {
    return Set(params_.unit.start_code, on, kSuccessful, AfterOpen::Initialized);
}

int CH264VidEncodeIf::SetHeaderRepeatMode(HeaderRepeatMode mode) {
    return Set(params_.header_repeat_mode, mode, kSuccessful, AfterOpen::Initialized);
}

// Writes the same setting as SetHeaderRepeatMode, so the later call wins. On an open object the
// two differ: this refusal becomes the last error, the other one does not.
int CH264VidEncodeIf::SetRepeatHeaders(bool on) {
    return Set(params_.header_repeat_mode, on ? HeaderRepeatMode::BeforeEveryI : HeaderRepeatMode::Never);
}

int CH264VidEncodeIf::SetAccessUnitDelimiters(bool on) { return Set(params_.access_unit_delimiters, on); }

int CH264VidEncodeIf::SetUserDataSei(bool on) { return Set(params_.user_data_sei, on); }

int CH264VidEncodeIf::SetQualityReport(bool on) {
    if (const int error = Set(params_.picture.measure_quality, on)) return error;
    params_.picture.measure_ssd = on;
    // An OR, not an assignment: turning the report on asks for picture output, turning it off
    // leaves that flag as it is.
    params_.picture_output |= on;
    return kSuccessful;
}

int CH264VidEncodeIf::SetOutputReserve(uint32_t bytes) {
    return Set(params_.core.output_reserve, bytes, kSuccessful, AfterOpen::Accepted);
}

// GetUseCpuExtensions takes a mask other than 0 as on, so 0 has to stand for no extensions.
int CH264VidEncodeIf::SetUseCpuExtensions(bool on) { return Set(params_.core.cpu_mask, on ? kDetectCpuMask : 0); }

int CH264VidEncodeIf::SetMultiThreading(bool on) { return Set(params_.core.multi_threading, on); }

int CH264VidEncodeIf::SetWorkerCount(int count) {
    return Set(params_.core.worker_count, count, Unless(count >= 0, kErrorNegativeArgument));
}

}  // namespace encoder
