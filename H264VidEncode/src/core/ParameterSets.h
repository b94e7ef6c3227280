// The one sequence parameter set and the one picture parameter set of a stream (H.264 7.3.2.1, 7.3.2.2).
//
// The records hold the elements that depend on the settings; the writers supply the constant ones.
#pragma once

#include "H264VidEncode/src/bitstream/BitWriter.h"
#include "H264VidEncode/src/core/EncoderSettings.h"

namespace encoder {

inline constexpr int kLog2MaxPocLsb = 10;
inline constexpr int kPicInitQp = 26;

struct FrameCropOffsets {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

struct SEQUENCE_PARAMETER_SET {
    int profile_idc = 0;
    int level_idc = 0;
    bool constraint_set2_flag = false;
    bool constraint_set3_flag = false;
    int log2_max_frame_num = 0;
    bool explicit_poc = true;  // pic_order_cnt_type 0; otherwise 2, where output order is decoding order
    int num_ref_frames = 0;
    int width_in_mbs = 0;
    int height_in_mbs = 0;  // of a frame
    bool frame_mbs_only_flag = true;
    bool mb_adaptive_frame_field_flag = false;
    bool frame_cropping_flag = false;
    FrameCropOffsets crop;

    VuiSettings vui;
    bool video_signal_type_present_flag = false;
    bool bitstream_restriction_flag = false;
    int num_reorder_frames = 0;

    int vertical_mv_range = 0;     // of the level, in luma samples of a frame; a field has half of it
    int max_mvs_per_2mb = 0;       // of the level, for two consecutive macroblocks; 0 for no limit
    bool bipred_8x8_only = false;  // the level bi-predicts no partition smaller than 8x8

    int max_frame_num() const { return 1 << log2_max_frame_num; }
};

struct PICTURE_PARAMETER_SET {
    bool entropy_coding_mode_flag = false;
    WeightedBipred weighted_bipred_idc = WeightedBipred::Off;
    int chroma_qp_index_offset = 0;
    bool constrained_intra_pred_flag = false;
    bool transform_8x8_mode_flag = false;
};

// `simple_headers` asks for the shortest slice headers and the smallest VUI.
SEQUENCE_PARAMETER_SET make_sequence_parameter_set(const H264_ENCODER_CONFIG& config, bool simple_headers);
PICTURE_PARAMETER_SET make_picture_parameter_set(const H264_ENCODER_CONFIG& config);

// Each writes a whole RBSP, trailing bits included.
void write_seq_parameter_set(const SEQUENCE_PARAMETER_SET& sps, BIT_WRITER& bs);
void write_pic_parameter_set(const PICTURE_PARAMETER_SET& pps, const SEQUENCE_PARAMETER_SET& sps, BIT_WRITER& bs);

}  // namespace encoder
