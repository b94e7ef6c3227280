// The assignment of macroblocks to slice groups (H.264 8.2.2). Only Baseline streams may have one, so map units are
// macroblocks.
#pragma once

#include <cstdint>
#include <span>

#include "Decoder/syntax/PicParameterSet.h"
#include "Decoder/syntax/SeqParameterSet.h"

namespace decoder {

// Writes the group of each macroblock of a frame into `map`. Returns 0, or kErrorFmo when the groups do not fit the
// picture or the profile.
int BuildSliceGroupMap(const SliceGroups& groups, const DECODER_SPS_STRUCTURE& sps, uint32_t slice_group_change_cycle,
                       std::span<uint8_t> map);

}  // namespace decoder
