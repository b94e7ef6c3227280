// What the caller says about one frame or field before it is coded, and what it learns afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "H264VidEncode/src/core/PictureTypes.h"

namespace encoder {

// The look-ahead's estimate for the two pictures that follow a scene cut. Sizes of 0 mean that there is none.
struct SceneEstimate {
    int32_t i_bits = 0;
    int32_t i_cost = 0;
    int32_t i_qp = 0;
    int32_t p_bits = 0;
    int32_t p_cost = 0;
    int32_t p_intra_cost = 0;
    int32_t p_qp = 0;
};

// The part of a request that only rate control reads.
struct RateInputs {
    int32_t duration = 3600;  // in ticks of 90 kHz
    bool scene_cut = false;
    SceneEstimate estimate;
    int key_frame_period = 0;
    int bframe_count = 0;
    std::span<const int8_t> qp_offsets;  // by macroblock address, or empty; read until the picture ends
};

struct PICTURE_REQUEST {
    PictureType type = PictureType::P;
    PictureStructure structure = PictureStructure::Frame;
    int32_t poc = 0;

    ReferenceKind kind = ReferenceKind::Idr;
    bool long_term = false;          // a second field follows its first field instead
    bool select_references = false;  // afterwards only references with a selection mark other than 0 and -1 remain
    int64_t picture_key = 0;         // names the picture in a ReferenceMark; P frames prefer larger keys
    int reference_limit = 0;         // the most frames in a reference list; below 1 for no limit

    int slice_count = 1;
    uint32_t tool_mask = 0;  // CodingTool bits
    DeblockingMode deblocking = DeblockingMode::Filter;
    bool deblock_non_reference = false;  // worth its time only to a caller that looks at the reconstruction
    bool noise_reduction_on = false;
    int32_t noise_reduction_strength = 1000;
    std::span<const uint16_t> refresh_periods;  // by macroblock address, copied; empty keeps the last ones

    bool measure_ssd = false;
    bool measure_quality = false;
    RateInputs rate;
};

// How far a reconstructed frame lies from its source.
struct PictureDistortion {
    std::array<uint64_t, 3> ssd{};  // Y, Cb, Cr
    double quality = 0;             // SSIM of the luma
};

// The reconstruction and the first-pass record stay valid until the next picture begins.
struct PICTURE_RESULT {
    uint32_t picture_counter = 0;
    FramePlanes<const uint8_t> reconstruction;  // the whole frame, also after a field
    int32_t intra_cost = 0;                     // as the look-ahead found them
    int32_t picture_cost = 0;
    int32_t stuffing_bits = 0;  // above 0 when a constant bit rate needs a filler unit
    std::span<const uint8_t> first_pass_record;
    PictureDistortion distortion;  // measured after a frame or a second field, as far as the request asks
};

}  // namespace encoder
