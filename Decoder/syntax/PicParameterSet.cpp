/*
 * Parses a picture parameter set in bitstream order, which fixes the order of the reads. The
 * helpers share one reader and return false to refuse the set, which ReadPicParameterSetData turns
 * into an error code. Reads past the end yield zeros, so truncation is tested once, after the last
 * field. On failure the structure may be partly filled.
 */
#include "Decoder/syntax/PicParameterSet.h"

#include <bit>

#include "Decoder/syntax/SeqParameterSet.h"
#include "common/ErrorCodes.h"
#include "common/H264Tables.h"

namespace decoder {
namespace {

constexpr int kMidQp = 26;
constexpr int kMaxChromaQpOffset = 12;
constexpr int kMaxDefaultReferences = 32;

bool ReadExplicitMap(BITSTREAM_READER& bits, const Allocator& allocator, SliceGroups& groups) {
    const uint32_t pic_size_in_map_units_minus1 = bits.ReadExpGolombUE();
    // Bounds the allocation that follows, since the size comes from the bitstream.
    if (pic_size_in_map_units_minus1 >= kMaxFrameSizeInMbs) return false;
    groups.slice_group_id = allocator.NewArray<uint8_t>(pic_size_in_map_units_minus1 + 1, "slice_group_id");
    // The width is that of the highest id: 1 bit for two groups, 2 for three or four, 3 for eight.
    // `count` is at least 2 here, as a single group returns earlier.
    const auto idBits = static_cast<int>(std::bit_width(static_cast<unsigned>(groups.count - 1)));
    for (uint8_t& id : groups.slice_group_id) id = static_cast<uint8_t>(bits.ReadBits(idBits));
    return true;
}

bool ReadSliceGroups(BITSTREAM_READER& bits, const Allocator& allocator, SliceGroups& groups) {
    const uint32_t num_slice_groups_minus1 = bits.ReadExpGolombUE();
    if (num_slice_groups_minus1 == 0) return true;
    if (num_slice_groups_minus1 >= SliceGroups::kMaxCount) return false;
    groups.count = static_cast<int>(num_slice_groups_minus1) + 1;
    groups.slice_group_map_type = static_cast<SliceGroupMapType>(bits.ReadExpGolombUE());

    if (groups.slice_group_map_type == SliceGroupMapType::Interleaved) {
        for (int group = 0; group < groups.count; ++group) groups.run_length_minus1[group] = bits.ReadExpGolombUE();
    } else if (groups.slice_group_map_type == SliceGroupMapType::Foreground) {
        // The last group is the background, which takes what no rectangle covers, so no corners
        // are sent for it.
        for (int group = 0; group < groups.count - 1; ++group) {
            groups.top_left[group] = bits.ReadExpGolombUE();
            groups.bottom_right[group] = bits.ReadExpGolombUE();
        }
    } else if (groups.Evolves()) {
        groups.slice_group_change_direction_flag = bits.ReadFlag();
        // The code can reach 4294967294, so the rate needs more than an `int`.
        groups.SliceGroupChangeRate = int64_t{bits.ReadExpGolombUE()} + 1;
    } else if (groups.slice_group_map_type == SliceGroupMapType::Explicit) {
        return ReadExplicitMap(bits, allocator, groups);
    }
    return true;
}

bool ReadInitialQp(BITSTREAM_READER& bits, int& qp) {
    if (!bits.ReadExpGolombSEWithin(-kMidQp, h264::kMaxQp - kMidQp, qp)) return false;
    // The code is relative to 26: 0 gives a QP of 26, and -26 gives 0.
    qp += kMidQp;
    return true;
}

bool ReadChromaQpOffset(BITSTREAM_READER& bits, int& offset) {
    return bits.ReadExpGolombSEWithin(-kMaxChromaQpOffset, kMaxChromaQpOffset, offset);
}

// The fields that only the High profiles send.
bool ReadOptionalTail(BITSTREAM_READER& bits, DECODER_PPS_STRUCTURE& pps) {
    // Stands when the tail is absent: Cr then uses the offset of Cb.
    pps.chroma_qp_index_offset[1] = pps.chroma_qp_index_offset[0];
    if (!bits.MoreRBSPData()) return true;
    pps.transform_8x8_mode_flag = bits.ReadFlag();
    // The flag just read decides whether lists for 8x8 blocks follow the 4x4 ones, so it sets how
    // many are read.
    pps.scaling = ReadScalingMatrix(bits, pps.transform_8x8_mode_flag ? kScalingLists : kScalingLists4x4);
    return ReadChromaQpOffset(bits, pps.chroma_qp_index_offset[1]);
}

}  // namespace

int ReadPicParameterSetData(BITSTREAM_READER& bits, const Allocator& allocator, DECODER_PPS_STRUCTURE& pps) {
    pps = {};
    if (!bits.ReadExpGolombUEUpTo(kPpsCount - 1, pps.pic_parameter_set_id) ||
        !bits.ReadExpGolombUEUpTo(kSpsCount - 1, pps.seq_parameter_set_id))
        return kErrorInvalidPicParamSet;
    pps.entropy_coding_mode_flag = bits.ReadFlag();
    pps.bottom_field_pic_order_in_frame_present_flag = bits.ReadFlag();
    if (!ReadSliceGroups(bits, allocator, pps.slice_groups)) return kErrorInvalidPicParamSet;

    for (int& count : pps.num_ref_idx_default_active) {
        if (!bits.ReadExpGolombUEUpTo(kMaxDefaultReferences - 1, count)) return kErrorInBitstream;
        ++count;
    }
    pps.weighted_pred_flag = bits.ReadFlag();
    pps.weighted_bipred_idc = static_cast<int>(bits.ReadBits(2));

    // Read to move past it and to check its range; the value is not kept.
    int pic_init_qs = 0;
    if (!ReadInitialQp(bits, pps.pic_init_qp) || !ReadInitialQp(bits, pic_init_qs) ||
        !ReadChromaQpOffset(bits, pps.chroma_qp_index_offset[0]))
        return kErrorInvalidPicParamSet;
    pps.deblocking_filter_control_present_flag = bits.ReadFlag();
    pps.constrained_intra_pred_flag = bits.ReadFlag();
    pps.redundant_pic_cnt_present_flag = bits.ReadFlag();
    // Two bits can hold 3, which is refused here. Overran is asked after the tail so that it
    // covers every field, including zeros read beyond the end.
    if (!ReadOptionalTail(bits, pps) || pps.weighted_bipred_idc > 2 || bits.Overran()) return kErrorInvalidPicParamSet;
    return kSuccessful;
}

}  // namespace decoder
