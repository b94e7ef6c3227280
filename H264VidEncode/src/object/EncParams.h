// Every setting of one encoder object.
#pragma once

#include <cstdint>

#include "H264VidEncode/src/core/EncoderSettings.h"
#include "H264VidEncode/src/core/NalUnit.h"
#include "H264VidEncode/src/core/PictureRequest.h"

namespace encoder {

inline constexpr int32_t kDetectCpuMask = -1;

enum class Profile : int { Automatic = -1, Baseline, Main, High };

// Any other level is a row of h264::kLevelLimits: 0 for level 1, 1 for 1b, 2 for 1.1, and so on to 15 for 5.1.
inline constexpr int kAutomaticLevel = -1;

// Presets that override the start-code, delimiter and header-repeat settings when the encoder is opened.
enum class OutputFormat : int {
    Custom,                   // none does; one element per NAL unit
    LengthPrefixed,           // one described element per picture, a 4-byte big-endian length before each unit
    LengthPrefixedAlternate,  // the same
    ByteStream,               // one element per unit, with start codes, delimiters and repeated parameter sets
    ByteStreamWithoutHeaders,
};

// Where the stream carries the sequence and picture parameter sets.
enum class HeaderRepeatMode : int { Never, BeforeIdr, BeforeEveryI };

enum class FieldCodingMode : int { Frames, Fields, Adaptive };

// From the fastest coding to the best.
inline constexpr int kMaxComplexityMode = 4;

// In luma samples.
struct FrameSize {
    int width = 0;
    int height = 0;
};

struct CropRectangle {
    int left = 0;
    int width = 0;
    int top = 0;
    int height = 0;
};

inline constexpr int kMaxBFrames = 3;  // in a row

// A period of 0 means never; a key-frame period of 0 leaves only the IDR pictures.
struct GopSettings {
    int key_frame_period = 0;
    int idr_frame_period = 0;
    int bframe_count = 0;
    bool adaptive_bframes = false;
    bool key_frame_on_scene_cut = true;

    // The distance between I pictures of either kind.
    int IntraPeriod() const { return key_frame_period != 0 ? key_frame_period : idr_frame_period; }
};

struct CH264VidEncParams {
    H264_ENC_PARAMS core;
    PICTURE_REQUEST picture;  // what each picture's request starts from
    NAL_UNIT_REQUEST unit;    // likewise
    ENC_RATE_RECORD rate;

    FrameSize frame_size;  // of the input pictures
    CropRectangle crop;    // empty for the whole frame
    Profile profile = Profile::Automatic;
    int level = kAutomaticLevel;
    GopSettings gop;
    // Reads as the best mode from the start, but only SetComplexityMode puts a mode's tools into effect.
    int complexity_mode = kMaxComplexityMode;
    FieldCodingMode field_coding_mode = FieldCodingMode::Frames;
    bool top_field_first = true;

    OutputFormat output_format = OutputFormat::ByteStreamWithoutHeaders;
    HeaderRepeatMode header_repeat_mode = HeaderRepeatMode::Never;
    bool access_unit_delimiters = false;
    bool user_data_sei = false;
    bool picture_output = false;  // reconstructed pictures are wanted

    // Uses the ratio's aspect_ratio_idc if it has one (H.264 Table E-1).
    void SetAspectRatioFromSar(uint16_t width, uint16_t height);

    // Replaces the tool mask by that of the mode.
    void SetComplexityMode(int mode);

    bool IsLengthPrefixed() const {
        return output_format == OutputFormat::LengthPrefixed || output_format == OutputFormat::LengthPrefixedAlternate;
    }
};

// Checks the settings against each other and derives what the core needs from them: coded size and crop, profile,
// level, the output format's presets and the processor mask. Returns 0 or the code of the first conflict.
int CompleteSettings(CH264VidEncParams& params);

}  // namespace encoder
