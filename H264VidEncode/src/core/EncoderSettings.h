// The settings with which a core encoder is opened. They hold for the whole stream.
#pragma once

#include <algorithm>
#include <cstdint>

namespace encoder {

inline constexpr int kProfileBaseline = 66;
inline constexpr int kProfileMain = 77;
inline constexpr int kProfileHigh = 100;
inline constexpr int kLevel1b = 16;  // has no level_idc of its own in the Baseline and Main profiles
inline constexpr int kMaxRefFrames = 16;

enum class EntropyMode : uint8_t { Cavlc, Cabac };

// The values of weighted_bipred_idc. B slices cannot be coded with explicit weights.
enum class WeightedBipred : uint8_t { Off, Explicit, Implicit };

enum class PassMode : uint8_t {
    SinglePass,
    FirstPass,
    SecondPass,
    BothPasses,  // only the encoder object knows this one: it opens a core encoder for each pass
};

// Delivers the next first-pass record. `length` holds the room in `data` on entry and the bytes delivered on return;
// a negative length ends the data.
using FirstPassRead = void (*)(void* reader, int32_t* length, uint8_t* data);

// Rates in bits per second, sizes in bits.
struct ENC_RATE_RECORD {
    int32_t bit_rate = 0;  // 0 for a constant quantiser
    int32_t peak_bit_rate = 0;
    int32_t vbv_size = 0;
    int32_t initial_fullness = 0;
    // The bits that a picture's access unit is kept below; 0 for no bound but the buffer's.
    int32_t largest_picture = 0;
};

// slice_alpha_c0_offset_div2 and slice_beta_offset_div2, -6..6. They take effect with the next picture.
struct DeblockingOffsets {
    int alpha = 0;
    int beta = 0;
};

// In luma samples. The crop is even, and in an interlaced stream its top and height are multiples of 4.
struct PictureGeometry {
    int coded_width = -1;
    int coded_height = -1;
    int crop_left = 0;
    int crop_top = 0;
    int crop_width = 0;
    int crop_height = 0;
};

inline constexpr int kExtendedSar = 255;           // the aspect_ratio_idc that is followed by the ratio itself
inline constexpr int kVideoFormatUnspecified = 5;  // H.264 Table E-2

struct VuiSettings {
    bool present = false;
    int aspect_ratio_idc = 0;
    uint16_t sar_width = 0;
    uint16_t sar_height = 0;
    int video_format = 0;
    bool timing_info_present = false;
    uint32_t picture_duration = 3600;  // in ticks of 90 kHz
    bool fixed_frame_rate = true;
    bool pic_struct_present = false;
};

struct H264_ENCODER_CONFIG {
    PictureGeometry geometry;
    VuiSettings vui;
    int profile_idc = kProfileMain;
    int level_idc = 0;

    EntropyMode entropy_mode = EntropyMode::Cavlc;
    bool mbaff = false;
    bool field_coding = false;  // pictures may be fields
    bool transform_8x8 = false;
    bool constrained_intra_pred = false;
    WeightedBipred weighted_bipred_idc = WeightedBipred::Off;
    int chroma_qp_offset = 0;
    // Added to the pictures counted in idr_pic_id, so that a stream that follows another one of the same instance
    // does not repeat the last idr_pic_id before it (H.264 7.4.3).
    uint32_t idr_pic_id_base = 0;
    int intra_refresh_period = 0;  // every macroblock is intra once in so many P pictures; 0 for never
    int slice_size = 0;            // the most bytes in a slice; 0 cuts slices by count

    int ref_frame_count = 1;
    int ref_store_limit = -1;  // the most long-term frames; negative for all reference frames but one
    bool bframes_present = false;

    PassMode pass_mode = PassMode::SinglePass;
    FirstPassRead first_pass_read = nullptr;
    void* first_pass_reader = nullptr;
    int second_pass_window = 0;

    int32_t cpu_mask = -1;  // an EncoderCpuMask
    bool multi_threading = false;
    int worker_count = 0;  // 0 for one worker per processor

    bool interlaced() const { return mbaff || field_coding; }

    // What a decoder has to store: B pictures need their future reference on top of the others.
    int num_ref_frames() const { return std::min(ref_frame_count + (bframes_present ? 1 : 0), kMaxRefFrames); }
};

// The settings as the encoder object keeps them: those of the core, and a few that only the object reads.
struct H264_ENC_PARAMS : H264_ENCODER_CONFIG {
    bool cbr = false;
    uint32_t output_reserve = 0;
};

}  // namespace encoder
