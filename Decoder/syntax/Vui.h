// Video usability information (H.264 E.1).
#pragma once

#include <array>
#include <cstdint>

#include "Decoder/syntax/BitstrmReader.h"

namespace decoder {

// The 32 words that H264DecodeGetParam hands out, in this order.
struct VuiParameters {
    uint32_t aspect_ratio_info_present_flag;
    uint32_t aspect_ratio_idc;
    uint32_t sar_width;
    uint32_t sar_height;
    uint32_t overscan_info_present_flag;
    uint32_t overscan_appropriate_flag;
    uint32_t video_signal_type_present_flag;
    uint32_t video_format;
    uint32_t video_full_range_flag;
    uint32_t colour_description_present_flag;
    uint32_t colour_primaries;
    uint32_t transfer_characteristics;
    uint32_t matrix_coefficients;
    uint32_t chroma_loc_info_present_flag;
    uint32_t chroma_sample_loc_type_top_field;
    uint32_t chroma_sample_loc_type_bottom_field;
    uint32_t timing_info_present_flag;
    uint32_t num_units_in_tick;
    uint32_t time_scale;
    uint32_t fixed_frame_rate_flag;
    uint32_t nal_hrd_parameters_present_flag;
    uint32_t vcl_hrd_parameters_present_flag;
    uint32_t low_delay_hrd_flag;
    uint32_t pic_struct_present_flag;
    uint32_t bitstream_restriction_flag;
    uint32_t motion_vectors_over_pic_boundaries_flag;
    uint32_t max_bytes_per_pic_denom;
    uint32_t max_bits_per_mb_denom;
    uint32_t log2_max_mv_length_horizontal;
    uint32_t log2_max_mv_length_vertical;
    uint32_t max_num_reorder_frames;
    uint32_t max_dec_frame_buffering;
};
static_assert(sizeof(VuiParameters) == 32 * sizeof(uint32_t));

// What hrd_parameters() say about the layout of picture timing messages, in bits.
struct HrdFieldLengths {
    int cpb_removal_delay_length = 0;
    int dpb_output_delay_length = 0;
    int time_offset_length = 0;
};

struct DECODER_VUI_STRUCTURE {
    bool valid = false;  // A complete VUI has been read.
    VuiParameters parameters{};
    HrdFieldLengths hrd;

    bool HasHrd() const {
        return parameters.nal_hrd_parameters_present_flag != 0 || parameters.vcl_hrd_parameters_present_flag != 0;
    }
};

// The fields of an absent section keep their values. A VUI that stops right after its timing information is
// tolerated, as one without timing that does not set `valid`. Returns 0 or kErrorInvalidSeqParamSet.
int ReadVUIParameters(BITSTREAM_READER& bits, DECODER_VUI_STRUCTURE& vui);

}  // namespace decoder
