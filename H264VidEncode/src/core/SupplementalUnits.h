// The payloads of the units that no decoder needs: delimiter and SEI messages (H.264 7.3.2.3, 7.3.2.4, D.1).
//
// Each writer produces a whole RBSP, trailing bits included.
#pragma once

#include <cstdint>
#include <span>

#include "H264VidEncode/src/bitstream/BitWriter.h"
#include "H264VidEncode/src/core/ParameterSets.h"
#include "H264VidEncode/src/core/PictureTypes.h"

namespace encoder {

inline constexpr size_t kMaxUserDataBytes = 255;

void write_access_unit_delimiter(PictureType type, BIT_WRITER& bs);

// Both write nothing for a sequence without VUI.
void write_buffering_period_sei(const SEQUENCE_PARAMETER_SET& sps, BIT_WRITER& bs);
void write_picture_timing_sei(const SEQUENCE_PARAMETER_SET& sps, PictureStructure structure, BIT_WRITER& bs);

// An unregistered message. Behind its UUID come the length of the user data, the data, and a byte that tells the
// entropy coder.
void write_user_data_sei(std::span<const uint8_t> user_data, const PICTURE_PARAMETER_SET& pps, BIT_WRITER& bs);

}  // namespace encoder
