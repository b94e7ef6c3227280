// Rate control: chooses the quantiser of every picture, slice and macroblock so that the stream follows a bit rate and
// stays inside its video buffering verifier (VBV).
//
// While it is active, each picture or field goes through
//
//   picture_start { slice_start slice_qp { mb_qp mb_end }... slice_end }... picture_end [add_filler]
//
// Sizes are in bits. `slice` picks one of kMaxSlices accounts; slices that are cut by size all share account 0,
// and only the first of them calls slice_start and slice_qp.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "H264VidEncode/src/core/EncoderSettings.h"
#include "H264VidEncode/src/core/NalUnit.h"
#include "H264VidEncode/src/core/PictureRequest.h"
#include "H264VidEncode/src/lookahead/LowResResult.h"

namespace encoder {

// The answer of ratectrl_mb_qp when the buffer is nearly empty: QP 51 with nothing but DC coefficients.
inline constexpr int kEmergencyQp = 54;

struct RATE_CONTROL;

void ratectrl_destroy(RATE_CONTROL* rc);

struct RateControlDeleter {
    void operator()(RATE_CONTROL* rc) const { ratectrl_destroy(rc); }
};
using RateControlPtr = std::unique_ptr<RATE_CONTROL, RateControlDeleter>;

// Starts inactive. Throws std::bad_alloc.
RateControlPtr ratectrl_create(int frame_mb_count, PassMode pass_mode);

// Where a second pass reads the records of the first, and how many pictures it plans ahead (0: all of them).
void ratectrl_set_source(RATE_CONTROL& rc, int window, FirstPassRead read, void* context);

// A bit rate of 0 switches rate control off; any other switches it on and restarts the buffer.
void ratectrl_set_bitrate(RATE_CONTROL& rc, ENC_RATE_RECORD rate);

// Switches without touching the buffer. Rate control that was never given a bit rate stays off.
void ratectrl_set_active(RATE_CONTROL& rc, bool active);
bool ratectrl_is_active(const RATE_CONTROL& rc);

// `lookahead` and the request's QP offsets must live until the picture ends. `refresh_mb_count` macroblocks will be
// forced to intra. A second pass may throw std::bad_alloc.
void ratectrl_picture_start(RATE_CONTROL& rc, const PICTURE_REQUEST& request, const LOWRES_RESULT& lookahead,
                            int refresh_mb_count);

// `first_mb` and `last_mb` are inclusive addresses within the picture or field.
void ratectrl_slice_start(RATE_CONTROL& rc, int slice, int first_mb, int last_mb);

// Opens the slice's account and returns its QP.
int ratectrl_slice_qp(RATE_CONTROL& rc, int slice, SliceType type, uint32_t tool_mask);

// The QP that ratectrl_slice_qp returned for the account.
int ratectrl_base_qp(const RATE_CONTROL& rc, int slice);

// A QP of at most 51, or kEmergencyQp.
int ratectrl_mb_qp(RATE_CONTROL& rc, int slice, int mb_address, const LOWRES_MACROBLOCK& lookahead);
void ratectrl_mb_end(RATE_CONTROL& rc, int slice, int bits);

void ratectrl_slice_end(RATE_CONTROL& rc, int slice, int bits, const SLICE_STATISTICS& statistics);

// `bits` counts every unit of the picture. Returns 0, or kErrorVbvUnderflow when the buffer did not hold that many.
int ratectrl_picture_end(RATE_CONTROL& rc, int64_t bits);

// What a first pass has to say about the picture that just ended; empty after a first field and in the other passes.
std::span<const uint8_t> ratectrl_first_pass_record(const RATE_CONTROL& rc);

// The bits by which the buffer would have overflowed; a constant-rate stream sends them as filler data and reports
// that.
int ratectrl_get_stuffing_bits(const RATE_CONTROL& rc);
void ratectrl_add_filler(RATE_CONTROL& rc, int bits);

}  // namespace encoder
