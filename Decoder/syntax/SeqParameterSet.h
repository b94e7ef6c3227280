// The sequence parameter set (H.264 7.3.2.1).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "Decoder/syntax/BitstrmReader.h"
#include "Decoder/syntax/FrameGeometry.h"
#include "Decoder/syntax/ScalingMatrix.h"
#include "Decoder/syntax/Vui.h"

namespace decoder {

inline constexpr int kSpsCount = 32;
inline constexpr int kMaxNumRefFrames = 16;
inline constexpr int kMaxFrameSizeInMbs = 36864;  // Level 5.1.

inline constexpr int kProfileBaseline = 66;
inline constexpr int kProfileHigh = 100;

// How picture order counts are coded.
struct PicOrderCoding {
    static constexpr int kMaxCycleLength = 255;

    int pic_order_cnt_type = 0;
    int log2_max_pic_order_cnt_lsb = 0;             // Type 0.
    bool delta_pic_order_always_zero_flag = false;  // This and the rest: type 1.
    int32_t offset_for_non_ref_pic = 0;
    int32_t offset_for_top_to_bottom_field = 0;
    int num_ref_frames_in_pic_order_cnt_cycle = 0;
    std::array<int32_t, kMaxCycleLength> offset_for_ref_frame{};
};

struct DECODER_SPS_STRUCTURE {
    int profile_idc = 0;
    int level_idc = 0;
    int seq_parameter_set_id = 0;

    uint32_t chroma_format_idc = 1;
    bool deeper_than_8_bits = false;
    bool qpprime_y_zero_transform_bypass_flag = false;
    ScalingMatrix scaling;

    int log2_max_frame_num = 0;
    PicOrderCoding order;
    int num_ref_frames = 0;
    bool gaps_in_frame_num_value_allowed_flag = false;

    FrameGeometry geometry;  // At most kMaxFrameSizeInMbs.
    CropWindow crop;         // Leaves at least one sample each way.
    bool frame_mbs_only_flag = true;
    bool mb_adaptive_frame_field_flag = false;
    bool direct_8x8_inference_flag = false;

    bool vui_parameters_present_flag = false;
    // Of the bits that its slices are read and decoded by: all of seq_parameter_set_data but the constraint_set flags
    // and level_idc, which a stream may change at an IDR picture without coding otherwise. The VUI does not change how
    // a slice is read.
    uint32_t coding_hash = 0;
    std::optional<uint32_t> max_dec_frame_buffering;
    uint32_t max_num_reorder_frames = 0;  // Only what the stream declares.

    uint32_t MaxFrameNum() const { return uint32_t{1} << log2_max_frame_num; }
    int PicSizeInMapUnits() const { return geometry.FrameSizeInMbs() / (frame_mbs_only_flag ? 1 : 2); }
};

// Reads the set up to its VUI. Returns 0, kErrorInvalidSeqParamSet, kErrorInvalidPocNumber or
// kErrorInvalidNumRefFrames.
int ReadSeqParameterSetData(BITSTREAM_READER& bits, DECODER_SPS_STRUCTURE& sps);

// 0 when this decoder can decode slices under `sps`, else kErrorInvalidChromaFormat or kErrorInvalidSeqParamSet.
int CheckDecodable(const DECODER_SPS_STRUCTURE& sps);

}  // namespace decoder
