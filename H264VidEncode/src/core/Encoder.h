// The core encoder: turns pictures whose types and order are already decided into NAL units.
//
//   H264EncOpen { H264EncBeginPicture H264EncPutNalUnit... H264EncEndPicture [filler unit] }... H264EncClose
//
// Each field of a pair is a picture of its own. Parameter sets may be requested at any time. One thread at a time uses
// an instance. Every function returns 0 or a code of common/ErrorCodes.h, kErrorNoInitialization for a null instance,
// and none throws. After an error inside a picture the references no longer match those of a decoder: the stream
// cannot be continued.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "H264VidEncode/src/core/EncoderSettings.h"
#include "H264VidEncode/src/core/NalUnit.h"
#include "H264VidEncode/src/core/PictureRequest.h"
#include "common/Memory.h"

namespace encoder {

struct H264_ENCODER_INSTANCE;
struct LOWRES_RESULT;

// The codes of H264EncSetParameter, each with the record that its value points to.
enum EncoderParameter : int {
    kParamRateControl = 100,        // RateControlParameter
    kParamDeblockingOffsets = 110,  // DeblockingOffsets; null for zeros
    kParamUserData = 120,           // std::span<const uint8_t>, whose first 255 bytes are copied; null for none
    kParamBufferingPeriod = 140,    // BufferingPeriod
    kParamPictureTiming = 150,      // PictureTiming
    kParamReferenceMark = 160,      // ReferenceMark
};

struct RateControlParameter {
    enum class Action : uint8_t { SetRate, SwitchOn, SwitchOff };

    Action action = Action::SetRate;
    ENC_RATE_RECORD rate;
};

// The SEI messages carry these two records only beside HRD parameters, which this encoder's streams never have.
struct BufferingPeriod {
    uint32_t initial_cpb_removal_delay = 0;
};
struct PictureTiming {
    uint32_t cpb_removal_delay = 0;
    uint32_t dpb_output_delay = 0;
};

// Gives the reference picture that was begun with this key a selection mark. P frames put references with a negative
// mark last; see also PICTURE_REQUEST::select_references.
struct ReferenceMark {
    int64_t picture_key = 0;
    int8_t mark = 0;
};

// Null callbacks select the default pair. The coded size is rounded down to whole macroblocks. When no instance can be
// made, `instance` is null and the result is kErrorUndefined.
int H264EncOpen(MemAllocCallback allocate, MemFreeCallback release, const H264_ENC_PARAMS& params,
                H264_ENCODER_INSTANCE*& instance, bool simple_headers);
int H264EncClose(H264_ENCODER_INSTANCE* instance);

int H264EncSetParameter(int code, const void* value, H264_ENCODER_INSTANCE* instance);

// `source` is the whole frame, also for a field. Its samples and `lookahead` must live until the picture ends.
int H264EncBeginPicture(const PICTURE_REQUEST& request, const SOURCE_PICTURE& source, H264_ENCODER_INSTANCE* instance,
                        const LOWRES_RESULT& lookahead);

// Request slices until one reports `ends_picture`. That may take more than the picture's slice count when slices are
// cut by size, and fewer when the picture has fewer macroblock rows.
int H264EncPutNalUnit(const NAL_UNIT_REQUEST& request, NAL_UNIT_BUFFER& unit, H264_ENCODER_INSTANCE* instance);

// `access_unit_bits` is the size of all units written for this picture.
int H264EncEndPicture(H264_ENCODER_INSTANCE* instance, const PICTURE_REQUEST& request, PICTURE_RESULT& result,
                      int64_t access_unit_bits);

struct EncoderCloser {
    void operator()(H264_ENCODER_INSTANCE* instance) const { H264EncClose(instance); }
};
using EncoderPtr = std::unique_ptr<H264_ENCODER_INSTANCE, EncoderCloser>;

}  // namespace encoder
