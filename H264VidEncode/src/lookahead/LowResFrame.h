// The look-ahead: it codes a half-width, half-height sketch of every picture ahead of the real coding, to learn what
// the picture will cost, how it moves, and whether it opens a new scene. It keeps its own references.
//
// Pictures are added in display order, each followed by its scene-cut test. Once the types of a run are fixed, its
// anchor is coded, and then the B pictures before it. At most three pictures may wait for their anchor.
#pragma once

#include <cstddef>
#include <memory>

#include "H264VidEncode/src/core/EncoderSettings.h"
#include "H264VidEncode/src/lookahead/LowResResult.h"
#include "common/Memory.h"

namespace encoder {

struct LOWRES_ENCODER;

void destroy_lowres_encoder(LOWRES_ENCODER* encoder, const CallbackDeleter<LOWRES_ENCODER>& release);

struct LowResEncoderDeleter {
    CallbackDeleter<LOWRES_ENCODER> release;
    void operator()(LOWRES_ENCODER* encoder) const { destroy_lowres_encoder(encoder, release); }
};
using LowResEncoderPtr = std::unique_ptr<LOWRES_ENCODER, LowResEncoderDeleter>;

// Throws std::bad_alloc; no other operation allocates.
LowResEncoderPtr create_lowres_encoder(const H264_ENC_PARAMS& params, const Allocator& allocator);

// The number of macroblock records that a result must have.
size_t lowres_result_size(const LOWRES_ENCODER& encoder);

// What is expected of a picture when it arrives. A picture of kind NonReference may still become an anchor.
struct LOWRES_PICTURE_REQUEST {
    int32_t poc = 0;
    ReferenceKind kind = ReferenceKind::Reference;
    PictureType type = PictureType::P;                     // I when there is nothing to predict from
    PictureStructure structure = PictureStructure::Frame;  // of the first field, if the picture is a pair
    uint32_t tool_mask = 0;
};

// Costs the picture against the references before it.
void lowres_add_picture(LOWRES_ENCODER& encoder, const LOWRES_PICTURE_REQUEST& request, const SOURCE_PICTURE& source,
                        LOWRES_RESULT& result);

// A cut is a picture that is mostly intra, or much more so than the one before. The answer also goes into the result.
bool lowres_scene_cut_test(LOWRES_ENCODER& encoder, LOWRES_RESULT& result);

// Each gives an added picture its final type. `kind` is Reference or Idr.
void lowres_code_i(LOWRES_ENCODER& encoder, LOWRES_RESULT& result, ReferenceKind kind);
void lowres_code_p(LOWRES_ENCODER& encoder, LOWRES_RESULT& result);
void lowres_code_b(LOWRES_ENCODER& encoder, uint32_t tool_mask, LOWRES_RESULT& result);

inline const LOWRES_FRAME_INFO& lowres_get_frame_info(const LOWRES_RESULT& result) { return result.frame; }
inline const LOWRES_GOP_INFO& lowres_get_gop_info(const LOWRES_RESULT& result) { return result.gop; }

}  // namespace encoder
