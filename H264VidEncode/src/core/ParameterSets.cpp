/*
 * Turns the encoder settings into records of the sequence and picture parameter sets, and writes
 * such records as bits. make_sequence_parameter_set derives level, numbering, size and cropping
 * once, and the writers only read the result. Each write helper emits one consecutive run of
 * syntax elements, so the order of the calls is the order in the stream. Writing the picture
 * parameter set also takes the sequence record, because the profile decides whether the High
 * profile's closing elements follow.
 */
#include "H264VidEncode/src/core/ParameterSets.h"

#include <algorithm>

#include "H264VidEncode/src/core/PictureTypes.h"
#include "common/LevelLimits.h"

namespace encoder {
namespace {

constexpr int kLevel11 = 11;
constexpr int kLevel1bInHighProfile = 9;
constexpr int kMaxChromaQpOffset = 12;
constexpr uint32_t kTimeScale = 180000;  // two ticks make a frame, whose duration is counted at 90 kHz
constexpr int kChromaFormat420 = 1;
constexpr int kLog2MaxMvLength = 16;

// MaxVmvR (H.264 Table A-1).
int vertical_mv_range(int level) {
    // Level numbers are ten times the level: 1b and those below 1.1 get 64, 1.1 to 2.0 get 128,
    // 2.1 to 3.0 get 256, and the rest 512.
    if (level < kLevel11 || level == kLevel1b) return 64;
    if (level < 21) return 128;
    return level < 31 ? 256 : 512;
}

// MaxMvsPer2Mb and MinLumaBiPredSize of the level_idc written (H.264 Table A-1, A.3.3). Levels 1b and 1.1 set
// neither.
void set_motion_limits(SEQUENCE_PARAMETER_SET& sps) {
    // A level without an entry leaves the defaults of the record: no limit on the vectors and no
    // restriction of bi-prediction.
    if (const h264::LevelLimits* limits = h264::FindLevelLimits(sps.level_idc)) {
        sps.max_mvs_per_2mb = limits->maxMvsPer2Mb;
        sps.bipred_8x8_only = limits->minLumaBiPred8x8;
    }
}

// Level 1b is level 1.1 with constraint_set3_flag, except in the High profile: there the flag would promise a stream
// of intra pictures (H.264 7.4.2.1.1).
void set_level(SEQUENCE_PARAMETER_SET& sps, int level) {
    sps.level_idc = level;
    // Taken from the level asked for: once 1b has become level_idc 11, the same function would
    // give 128 instead of 64.
    sps.vertical_mv_range = vertical_mv_range(level);
    if (level == kLevel1b) {
        sps.constraint_set3_flag = sps.profile_idc != kProfileHigh;
        sps.level_idc = sps.constraint_set3_flag ? kLevel11 : kLevel1bInHighProfile;
    }
    // Comes last, because it looks up level_idc, which the branch above may have rewritten.
    set_motion_limits(sps);
}

// A crop unit is two samples of a frame, or vertically two samples of each field.
FrameCropOffsets crop_offsets(const PictureGeometry& geometry, bool frame_mbs_only) {
    // 1080 rows coded as 1088 leave 8 to crop at the bottom: 8 / 2 = 4 units in a frame-only
    // stream, 8 / 4 = 2 otherwise. The divisions drop a remainder, so offsets that are not
    // multiples of the unit lose it.
    const int row_unit = frame_mbs_only ? 2 : 4;
    return {geometry.crop_left / 2, (geometry.coded_width - geometry.crop_left - geometry.crop_width) / 2,
            geometry.crop_top / row_unit,
            (geometry.coded_height - geometry.crop_top - geometry.crop_height) / row_unit};
}

void write_aspect_ratio(const VuiSettings& vui, BIT_WRITER& bs) {
    bs_write_flag(bs, true);  // aspect_ratio_info_present_flag
    bs_write(bs, static_cast<uint8_t>(vui.aspect_ratio_idc), 8);
    if (vui.aspect_ratio_idc != kExtendedSar) return;
    bs_write(bs, vui.sar_width, 16);
    bs_write(bs, vui.sar_height, 16);
}

void write_video_signal_type(const SEQUENCE_PARAMETER_SET& sps, BIT_WRITER& bs) {
    bs_write_flag(bs, sps.video_signal_type_present_flag);
    if (!sps.video_signal_type_present_flag) return;
    bs_write(bs, sps.vui.video_format & 7, 3);
    bs_write_flag(bs, false);  // video_full_range_flag
    bs_write_flag(bs, false);  // colour_description_present_flag
}

void write_timing_info(const VuiSettings& vui, BIT_WRITER& bs) {
    bs_write_flag(bs, vui.timing_info_present);
    if (!vui.timing_info_present) return;
    // A duration of 3003 gives 180000 / (2 * 3003), about 29.97 frames per second.
    bs_write(bs, vui.picture_duration, 32);  // num_units_in_tick
    bs_write(bs, kTimeScale, 32);
    bs_write_flag(bs, vui.fixed_frame_rate);
}

void write_bitstream_restriction(const SEQUENCE_PARAMETER_SET& sps, BIT_WRITER& bs) {
    bs_write_flag(bs, sps.bitstream_restriction_flag);
    if (!sps.bitstream_restriction_flag) return;
    bs_write_flag(bs, true);            // motion_vectors_over_pic_boundaries_flag
    bs_write_ue(bs, 0);                 // max_bytes_per_pic_denom
    bs_write_ue(bs, 0);                 // max_bits_per_mb_denom
    bs_write_ue(bs, kLog2MaxMvLength);  // horizontal
    bs_write_ue(bs, kLog2MaxMvLength);  // vertical
    // Without these two numbers a decoder has to assume the reordering and buffering that the
    // level permits, and so may delay its output.
    bs_write_ue(bs, sps.num_reorder_frames);
    bs_write_ue(bs, sps.num_ref_frames);  // max_dec_frame_buffering
}

void write_vui_parameters(const SEQUENCE_PARAMETER_SET& sps, BIT_WRITER& bs) {
    write_aspect_ratio(sps.vui, bs);
    bs_write_flag(bs, false);  // overscan_info_present_flag
    write_video_signal_type(sps, bs);
    bs_write_flag(bs, false);  // chroma_loc_info_present_flag
    write_timing_info(sps.vui, bs);
    bs_write_flag(bs, false);  // nal_hrd_parameters_present_flag
    bs_write_flag(bs, false);  // vcl_hrd_parameters_present_flag
    bs_write_flag(bs, sps.vui.pic_struct_present);
    write_bitstream_restriction(sps, bs);
}

void write_profile_and_level(const SEQUENCE_PARAMETER_SET& sps, BIT_WRITER& bs) {
    bs_write(bs, static_cast<uint8_t>(sps.profile_idc), 8);
    bs_write_flag(bs, sps.profile_idc == kProfileBaseline);  // constraint_set0_flag
    // Baseline and Main are 66 and 77 in the standard, so both set the flag, and High with 100
    // does not.
    bs_write_flag(bs, sps.profile_idc <= kProfileMain);      // constraint_set1_flag
    bs_write_flag(bs, sps.constraint_set2_flag);
    bs_write_flag(bs, sps.constraint_set3_flag);
    // Eight bits and four flags are written, so the alignment adds the four zero bits that
    // complete the byte of constraint flags.
    bs_align_zero(bs);
    bs_write(bs, static_cast<uint8_t>(sps.level_idc), 8);
}

void write_sample_format(BIT_WRITER& bs) {
    bs_write_ue(bs, kChromaFormat420);
    bs_write_ue(bs, 0);        // bit_depth_luma_minus8
    bs_write_ue(bs, 0);        // bit_depth_chroma_minus8
    bs_write_flag(bs, false);  // qpprime_y_zero_transform_bypass_flag
    bs_write_flag(bs, false);  // seq_scaling_matrix_present_flag
}

void write_frame_size(const SEQUENCE_PARAMETER_SET& sps, BIT_WRITER& bs) {
    bs_write_ue(bs, sps.width_in_mbs - 1);
    // Once fields are allowed, the height is counted in pairs of macroblock rows: 68 rows are
    // written as 68 / 2 - 1 = 33, but as 67 in a frame-only stream.
    bs_write_ue(bs, sps.height_in_mbs / (sps.frame_mbs_only_flag ? 1 : 2) - 1);
    bs_write_flag(bs, sps.frame_mbs_only_flag);
    if (!sps.frame_mbs_only_flag) bs_write_flag(bs, sps.mb_adaptive_frame_field_flag);
    bs_write_flag(bs, true);  // direct_8x8_inference_flag
    bs_write_flag(bs, sps.frame_cropping_flag);
    if (!sps.frame_cropping_flag) return;
    for (int offset : {sps.crop.left, sps.crop.right, sps.crop.top, sps.crop.bottom}) bs_write_ue(bs, offset);
}

}  // namespace

SEQUENCE_PARAMETER_SET make_sequence_parameter_set(const H264_ENCODER_CONFIG& config, bool simple_headers) {
    const PictureGeometry& geometry = config.geometry;
    SEQUENCE_PARAMETER_SET sps;
    sps.profile_idc = config.profile_idc;
    // Needs profile_idc, which decides how level 1b is expressed.
    set_level(sps, config.level_idc);
    // The flag claims the Extended profile's constraints, which only a Baseline stream meets.
    sps.constraint_set2_flag = simple_headers && config.profile_idc == kProfileBaseline;

    sps.num_reorder_frames = config.bframes_present ? 1 : 0;
    sps.num_ref_frames = config.num_ref_frames();
    // Order count type 2 cannot reorder, and a frame_num of four bits cannot tell sixteen references from the current
    // picture.
    sps.explicit_poc = !simple_headers || config.bframes_present;
    sps.log2_max_frame_num = simple_headers && sps.num_ref_frames < kMaxRefFrames ? 4 : 8;

    sps.width_in_mbs = geometry.coded_width / kMbSize;
    sps.height_in_mbs = geometry.coded_height / kMbSize;
    sps.frame_mbs_only_flag = !config.interlaced();
    sps.mb_adaptive_frame_field_flag = config.mbaff;
    sps.frame_cropping_flag = geometry.crop_left != 0 || geometry.crop_top != 0 ||
                              geometry.crop_width != geometry.coded_width ||
                              geometry.crop_height != geometry.coded_height;
    sps.crop = crop_offsets(geometry, sps.frame_mbs_only_flag);

    sps.vui = config.vui;
    // Simple headers can switch this on but not off, and it reaches the stream only if vui.present
    // is set.
    sps.vui.pic_struct_present |= simple_headers;
    sps.video_signal_type_present_flag = !simple_headers && config.vui.video_format != kVideoFormatUnspecified;
    sps.bitstream_restriction_flag = !simple_headers;
    return sps;
}

// A chroma offset beyond the standard's range is clipped, so 15 becomes 12; the coder's quantiser
// is built from the clipped value too.
PICTURE_PARAMETER_SET make_picture_parameter_set(const H264_ENCODER_CONFIG& config) {
    return {.entropy_coding_mode_flag = config.entropy_mode == EntropyMode::Cabac,
            .weighted_bipred_idc = config.weighted_bipred_idc,
            .chroma_qp_index_offset = std::clamp(config.chroma_qp_offset, -kMaxChromaQpOffset, kMaxChromaQpOffset),
            .constrained_intra_pred_flag = config.constrained_intra_pred,
            // Only the High profile has a place for the flag.
            .transform_8x8_mode_flag = config.transform_8x8 && config.profile_idc == kProfileHigh};
}

void write_seq_parameter_set(const SEQUENCE_PARAMETER_SET& sps, BIT_WRITER& bs) {
    write_profile_and_level(sps, bs);
    bs_write_ue(bs, 0);  // seq_parameter_set_id
    if (sps.profile_idc == kProfileHigh) write_sample_format(bs);
    // The element counts from 4: a record value of 4 is written as 0 and 8 as 4, and smaller
    // values have no code.
    bs_write_ue(bs, sps.log2_max_frame_num - 4);
    // Type 0 puts the low kLog2MaxPocLsb bits of the order count into slice headers; type 2
    // derives the count from frame_num and costs nothing there.
    bs_write_ue(bs, sps.explicit_poc ? 0 : 2);  // pic_order_cnt_type
    if (sps.explicit_poc) bs_write_ue(bs, kLog2MaxPocLsb - 4);
    bs_write_ue(bs, sps.num_ref_frames);
    bs_write_flag(bs, false);  // gaps_in_frame_num_value_allowed_flag
    write_frame_size(sps, bs);
    bs_write_flag(bs, sps.vui.present);
    if (sps.vui.present) write_vui_parameters(sps, bs);
    bs_write_trailing_bits(bs);
}

void write_pic_parameter_set(const PICTURE_PARAMETER_SET& pps, const SEQUENCE_PARAMETER_SET& sps, BIT_WRITER& bs) {
    bs_write_ue(bs, 0);  // pic_parameter_set_id
    bs_write_ue(bs, 0);  // seq_parameter_set_id
    bs_write_flag(bs, pps.entropy_coding_mode_flag);
    bs_write_flag(bs, true);   // bottom_field_pic_order_in_frame_present_flag
    bs_write_ue(bs, 0);        // num_slice_groups_minus1
    // One reference per list is the default, so a slice that uses another number has to override
    // it in its header.
    bs_write_ue(bs, 0);        // num_ref_idx_l0_default_active_minus1
    bs_write_ue(bs, 0);        // num_ref_idx_l1_default_active_minus1
    bs_write_flag(bs, false);  // weighted_pred_flag
    bs_write(bs, static_cast<uint32_t>(pps.weighted_bipred_idc), 2);
    bs_write_se(bs, kPicInitQp - 26);
    bs_write_se(bs, 0);  // pic_init_qs_minus26
    bs_write_se(bs, pps.chroma_qp_index_offset);
    bs_write_flag(bs, true);  // deblocking_filter_control_present_flag
    bs_write_flag(bs, pps.constrained_intra_pred_flag);
    bs_write_flag(bs, false);  // redundant_pic_cnt_present_flag
    // A decoder recognises these elements by finding data before the trailing bits, so they have
    // to be the last ones written.
    if (sps.profile_idc == kProfileHigh) {
        bs_write_flag(bs, pps.transform_8x8_mode_flag);
        bs_write_flag(bs, false);                     // pic_scaling_matrix_present_flag
        bs_write_se(bs, pps.chroma_qp_index_offset);  // the second one, for Cr
    }
    bs_write_trailing_bits(bs);
}

}  // namespace encoder
