// Everything that decoding the macroblocks of one slice depends on. The values are trusted: the header parser has
// checked their ranges.
#pragma once

#include <array>
#include <cstdint>

#include "Decoder/macroblock/CodedPicture.h"

namespace decoder {

struct DspTable;
struct LumaKernelSet;

enum class SliceType : uint8_t { P = 0, B = 1, I = 2 };

inline constexpr int kMaxReferences = 32;

struct PredictionWeight {
    int16_t weight = 0;
    int16_t offset = 0;
};

// A frame or field that a reference index selects.
struct ReferencePicture {
    std::array<const uint8_t*, 3> planes{};  // Its first sample of Y, Cb, Cr; a bottom field starts one frame row down.
    int32_t picture_id = 0;                  // 2 * (number of the frame), plus 1 for a bottom field.
    int32_t PicOrderCnt = 0;                 // A field has its own count, not that of its frame.
    int8_t chroma_mv_offset = 0;             // Table 8-9, in eighth chroma samples.
    bool long_term = false;
    std::array<PredictionWeight, 3> weights{};  // Y, Cb, Cr; explicit weighting only.
    bool missing = false;  // Frame mode: its lines are at hand neither in the caller's buffers nor in a store.
};

// The two lists as macroblocks of one structure see them.
struct ReferenceLists {
    // 1 to 32 for each list that the slice type uses. Entries beyond the count are never read.
    std::array<int, 2> count{};
    std::array<std::array<ReferencePicture, kMaxReferences>, 2> entries;
};

// The frame that holds the first entry of list 1.
struct ColocatedFrame {
    const DECODER_MB_MOTION_STRUCTURE* frame_motion = nullptr;
    bool coded_as_fields = false;
    bool entry_is_bottom_field = false;  // Field slices only.
    std::array<int32_t, 2> field_order_cnt{};
};

enum class Weighting : uint8_t { Default = 0, Explicit = 1, Implicit = 2 };

// LevelScale of 8.5.9 by [list][qP % 6][raster position].
struct alignas(16) ScalingTables {
    uint16_t LevelScale4x4[6][6][16];  // Intra Y, Cb, Cr, then inter Y, Cb, Cr.
    uint16_t LevelScale8x8[2][6][64];  // Intra Y, inter Y.
};

// What turns parsed macroblocks into samples. Kernels are not needed in native mode.
struct ReconstructionParameters {
    const DspTable* dsp = nullptr;
    const LumaKernelSet* single_list_kernels = nullptr;
    const LumaKernelSet* bi_predictive_kernels = nullptr;
    const ScalingTables* scaling = nullptr;
    std::array<int, 2> chroma_qp_index_offset{};  // Cb, Cr.
    Weighting weighting = Weighting::Default;
    int luma_log2_weight_denom = 0;
    int chroma_log2_weight_denom = 0;
    // By `MbStructure`: that of the picture, or all three in an MBAFF frame, whose field lists are twice as long.
    std::array<ReferenceLists, 3> references;
};

struct SliceParameters {
    CodedPicture picture;
    SliceType slice_type = SliceType::I;
    int slice_index = 0;
    int first_mb_in_slice = 0;                 // As in the header: it counts pairs in an MBAFF frame.
    const uint8_t* slice_group_map = nullptr;  // Group by macroblock address; null without slice groups.
    bool concurrent = false;                   // Other slices of the picture may be in progress on other threads.
    bool has_missing_references = false;       // Some entry of the lists is `missing`.

    bool entropy_coding_mode_flag = false;
    int cabac_init_idc = 0;
    int SliceQPY = 0;
    bool transform_8x8_mode_flag = false;
    bool constrained_intra_pred_flag = false;
    DeblockSettings deblocking;

    // B slices only.
    bool direct_spatial_mv_pred_flag = false;
    bool direct_8x8_inference_flag = false;
    std::array<int32_t, 3> PicOrderCnt{};  // Of the current frame and of its fields, by `MbStructure`.
    ColocatedFrame colocated;

    ReconstructionParameters reconstruction;
};

}  // namespace decoder
