// The picture parameter set (H.264 7.3.2.2).
#pragma once

#include <array>
#include <cstdint>

#include "Decoder/syntax/BitstrmReader.h"
#include "Decoder/syntax/ScalingMatrix.h"
#include "common/Memory.h"

namespace decoder {

inline constexpr int kPpsCount = 256;

enum class SliceGroupMapType : uint32_t { Interleaved, Dispersed, Foreground, BoxOut, RasterScan, Wipe, Explicit };

// Positions and lengths are as coded: whether they fit the picture shows only when a slice uses them.
struct SliceGroups {
    static constexpr int kMaxCount = 8;

    int count = 1;
    SliceGroupMapType slice_group_map_type = SliceGroupMapType::Interleaved;
    std::array<uint32_t, kMaxCount> run_length_minus1{};
    std::array<uint32_t, kMaxCount> top_left{};
    std::array<uint32_t, kMaxCount> bottom_right{};
    bool slice_group_change_direction_flag = false;
    int64_t SliceGroupChangeRate = 1;
    Buffer<uint8_t> slice_group_id;

    // Whether the map depends on each slice's slice_group_change_cycle.
    bool Evolves() const {
        return slice_group_map_type >= SliceGroupMapType::BoxOut && slice_group_map_type <= SliceGroupMapType::Wipe;
    }
};

struct DECODER_PPS_STRUCTURE {
    int pic_parameter_set_id = 0;
    int seq_parameter_set_id = 0;
    bool entropy_coding_mode_flag = false;
    bool bottom_field_pic_order_in_frame_present_flag = false;
    SliceGroups slice_groups;
    std::array<int, 2> num_ref_idx_default_active{};
    bool weighted_pred_flag = false;
    int weighted_bipred_idc = 0;
    int pic_init_qp = 0;
    std::array<int, 2> chroma_qp_index_offset{};  // Cb, Cr.
    bool deblocking_filter_control_present_flag = false;
    bool constrained_intra_pred_flag = false;
    bool redundant_pic_cnt_present_flag = false;
    bool transform_8x8_mode_flag = false;
    ScalingMatrix scaling;
};

// Returns 0, kErrorInvalidPicParamSet, or kErrorInBitstream for too many references. Throws std::bad_alloc.
int ReadPicParameterSetData(BITSTREAM_READER& bits, const Allocator& allocator, DECODER_PPS_STRUCTURE& pps);

}  // namespace decoder
