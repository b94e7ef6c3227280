// What native mode hands out in place of samples: one parsed frame or field, with all that a consumer needs to
// reconstruct it into frame stores of its own (as H264Recon.h does). The layout is a format shared with the consumer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Decoder/macroblock/NativeRecord.h"
#include "Decoder/macroblock/SliceParameters.h"
#include "Decoder/syntax/FrameGeometry.h"

namespace decoder {

inline constexpr int kMaxNativeSlices = 40;
inline constexpr int kNativeReferenceRows = 33;
inline constexpr int8_t kNoNativeStore = -1;

enum class NativeStructure : uint32_t { Frame = 0, TopOfFrame = 1, TopField = 5, BottomField = 6 };

constexpr MbStructure ToMbStructure(NativeStructure structure) {
    if (structure == NativeStructure::TopField) return kTopFieldMb;
    return structure == NativeStructure::BottomField ? kBottomFieldMb : kFrameMb;
}

struct NativePictureCoding {
    NativeStructure picture_structure;
    int8_t frame_store_index;   // The store that receives the picture.
    int8_t field_pairing;       // A FieldPairing.
    int8_t output_store_index;  // The store to show afterwards, or kNoNativeStore.
    uint8_t slice_count;
    uint32_t constrained_intra_pred_flag;
    uint32_t MbaffFrameFlag;
    int32_t chroma_qp_index_offset[2];
};

struct NativeGeometry {
    uint32_t chroma_format_idc;
    uint32_t FrameHeightInMbs;
    uint32_t PicWidthInMbs;
    uint32_t PicSizeInMbs;  // Of the frame.
    uint32_t luma_width;
    uint32_t chroma_width;
    uint32_t luma_pitch;  // Those of the picture: the frame or the field pitches.
    uint32_t chroma_pitch;
    uint32_t frame_luma_pitch;
    uint32_t frame_chroma_pitch;
    uint32_t field_luma_pitch;
    uint32_t field_chroma_pitch;
    CropWindow crop;
};

struct NativeWeightTable {
    uint32_t luma_weight_flag[kNativeReferenceRows];
    int32_t luma_weight[kNativeReferenceRows];
    int32_t luma_offset[kNativeReferenceRows];
    uint32_t chroma_weight_flag[kNativeReferenceRows];
    int32_t chroma_weight[kNativeReferenceRows][2];
    int32_t chroma_offset[kNativeReferenceRows][2];
};

struct NativeReference {
    int32_t frame_store_index;
    NativeStructure structure;
    int32_t chroma_mv_offset;
    uint32_t long_term;
    int32_t luma_weight;
    int32_t luma_offset;
    int32_t chroma_weight[2];
    int32_t chroma_offset[2];
    uint32_t reserved;
};

struct NativeSliceRecord {
    uint32_t weighted_pred_flag;
    uint32_t weighted_bipred_idc;
    uint32_t luma_log2_weight_denom;
    uint32_t chroma_log2_weight_denom;
    NativeWeightTable weights[2];
    uint32_t slice_type;
    int32_t first_mb_raster;  // Record index of the first macroblock; `next_mb_addr` leads to the others.
    int32_t mbs_decoded;
    int32_t num_ref_idx_active[2];
    NativeReference references[kNativeReferenceRows][2];  // [ref_idx][list]
};
static_assert(sizeof(NativeSliceRecord) == 5052);

struct NativeFrameValues {
    uint32_t reference_fields;
    int32_t TopFieldOrderCnt;
    int32_t BottomFieldOrderCnt;
    int32_t PicOrderCnt;
    uint32_t frame_num;
    NativeStructure structure;
    uint32_t frame_store_word;  // Always 0.
    uint32_t header_only;       // 1: there is nothing to reconstruct, only a store to show.
    uint32_t store_count;       // How many stores the consumer must have.
};

// The macroblock records of a whole frame follow. The caller's memory must be aligned to 16 bytes.
struct NATIVE_PICTURE_BLOCK {
    ScalingTables scaling;  // Like the chroma QP offsets, those of the first slice.
    NativePictureCoding coding;
    NativeGeometry geometry;
    NativeSliceRecord slices[kMaxNativeSlices];
    uint8_t reserved[172];
    NativeFrameValues frame;

    DECODER_MB_STRUCTURE* Records() { return reinterpret_cast<DECODER_MB_STRUCTURE*>(this + 1); }
};
static_assert(offsetof(NATIVE_PICTURE_BLOCK, geometry) == 2712);
static_assert(offsetof(NATIVE_PICTURE_BLOCK, slices) == 2776);
static_assert(offsetof(NATIVE_PICTURE_BLOCK, frame) == 205028);
static_assert(sizeof(NATIVE_PICTURE_BLOCK) == 205072);

inline uint32_t NativeBlockSize(const FrameGeometry& geometry) {
    return sizeof(NATIVE_PICTURE_BLOCK) + geometry.FrameSizeInMbs() * sizeof(DECODER_MB_STRUCTURE);
}

}  // namespace decoder
