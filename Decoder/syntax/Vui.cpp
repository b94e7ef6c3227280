/*
 * Reads the VUI section of a sequence parameter set into the words and HRD field lengths of a
 * DECODER_VUI_STRUCTURE. A stored flag decides whether the fields of an optional section follow,
 * so the reads must keep to the order of the syntax: one bit too many or too few shifts everything
 * behind it. `valid` is set at the very end, and the earlier returns leave it untouched.
 */
#include "Decoder/syntax/Vui.h"

#include "common/ErrorCodes.h"

namespace decoder {
namespace {

constexpr uint32_t kExtendedSar = 255;
constexpr uint32_t kMaxCpbCount = 32;

// Reads a flag that announces a section.
bool ReadPresence(BITSTREAM_READER& bits, uint32_t& flag) {
    flag = bits.ReadBits(1);
    return flag != 0;
}

void ReadPictureDescription(BITSTREAM_READER& bits, VuiParameters& vui) {
    if (ReadPresence(bits, vui.aspect_ratio_info_present_flag)) {
        vui.aspect_ratio_idc = bits.ReadBits(8);
        if (vui.aspect_ratio_idc == kExtendedSar) {
            vui.sar_width = bits.ReadBits(16);
            vui.sar_height = bits.ReadBits(16);
        }
    }
    if (ReadPresence(bits, vui.overscan_info_present_flag)) vui.overscan_appropriate_flag = bits.ReadBits(1);
    if (ReadPresence(bits, vui.video_signal_type_present_flag)) {
        vui.video_format = bits.ReadBits(3);
        vui.video_full_range_flag = bits.ReadBits(1);
        if (ReadPresence(bits, vui.colour_description_present_flag)) {
            vui.colour_primaries = bits.ReadBits(8);
            vui.transfer_characteristics = bits.ReadBits(8);
            vui.matrix_coefficients = bits.ReadBits(8);
        }
    }
    if (ReadPresence(bits, vui.chroma_loc_info_present_flag)) {
        vui.chroma_sample_loc_type_top_field = bits.ReadExpGolombUE();
        vui.chroma_sample_loc_type_bottom_field = bits.ReadExpGolombUE();
    }
}

bool ReadHrdParameters(BITSTREAM_READER& bits, HrdFieldLengths& hrd) {
    const uint32_t cpb_cnt_minus1 = bits.ReadExpGolombUE();
    // Tested before the loop, so a corrupt count cannot keep it running. Values 0..31 pass and
    // give 1 to 32 entries, whose contents are read only to get past them.
    if (cpb_cnt_minus1 >= kMaxCpbCount) return false;
    bits.SkipBits(8);  // bit_rate_scale, cpb_size_scale
    for (uint32_t cpb = 0; cpb <= cpb_cnt_minus1; ++cpb) {
        bits.ReadExpGolombUE();  // bit_rate_value_minus1
        bits.ReadExpGolombUE();  // cpb_size_value_minus1
        bits.SkipBits(1);        // cbr_flag
    }
    bits.SkipBits(5);  // initial_cpb_removal_delay_length_minus1
    // The two delay lengths are coded minus one, so five bits give 1..32. The time offset length
    // is coded as it is, 0..31.
    hrd.cpb_removal_delay_length = bits.ReadBits(5) + 1;
    hrd.dpb_output_delay_length = bits.ReadBits(5) + 1;
    hrd.time_offset_length = bits.ReadBits(5);
    return true;
}

void ReadBitstreamRestriction(BITSTREAM_READER& bits, VuiParameters& vui) {
    vui.motion_vectors_over_pic_boundaries_flag = bits.ReadBits(1);
    vui.max_bytes_per_pic_denom = bits.ReadExpGolombUE();
    vui.max_bits_per_mb_denom = bits.ReadExpGolombUE();
    vui.log2_max_mv_length_horizontal = bits.ReadExpGolombUE();
    vui.log2_max_mv_length_vertical = bits.ReadExpGolombUE();
    vui.max_num_reorder_frames = bits.ReadExpGolombUE();
    vui.max_dec_frame_buffering = bits.ReadExpGolombUE();
}

}  // namespace

int ReadVUIParameters(BITSTREAM_READER& bits, DECODER_VUI_STRUCTURE& vui) {
    VuiParameters& parameters = vui.parameters;
    ReadPictureDescription(bits, parameters);
    if (ReadPresence(bits, parameters.timing_info_present_flag)) {
        parameters.num_units_in_tick = bits.ReadBits(32);
        parameters.time_scale = bits.ReadBits(32);
        parameters.fixed_frame_rate_flag = bits.ReadBits(1);
        // The timing flag is cleared again, so the section counts as absent although the words
        // just read stay in place.
        if (!bits.MoreRBSPData()) {
            parameters.timing_info_present_flag = 0;
            parameters.bitstream_restriction_flag = 0;
            return kSuccessful;
        }
    }
    // Both sections fill the same `vui.hrd`, so if both are present the VCL lengths, read second,
    // remain. ReadPresence() has stored both flags by the time HasHrd() looks at them.
    for (uint32_t* flag : {&parameters.nal_hrd_parameters_present_flag, &parameters.vcl_hrd_parameters_present_flag})
        if (ReadPresence(bits, *flag) && !ReadHrdParameters(bits, vui.hrd)) return kErrorInvalidSeqParamSet;
    if (vui.HasHrd()) parameters.low_delay_hrd_flag = bits.ReadBits(1);
    parameters.pic_struct_present_flag = bits.ReadBits(1);
    if (ReadPresence(bits, parameters.bitstream_restriction_flag)) ReadBitstreamRestriction(bits, parameters);
    // One test covers all the reads above, so on this error some words may already have been
    // overwritten.
    if (bits.Overran()) return kErrorInvalidSeqParamSet;
    vui.valid = true;
    return kSuccessful;
}

}  // namespace decoder
