// The parameter sets that a decoder has received, by id.
#pragma once

#include <array>
#include <optional>

#include "Decoder/syntax/PicParameterSet.h"
#include "Decoder/syntax/SeqParameterSet.h"

namespace decoder {

struct ParameterSets {
    std::array<std::optional<DECODER_SPS_STRUCTURE>, kSpsCount> sps;
    std::array<std::optional<DECODER_PPS_STRUCTURE>, kPpsCount> pps;
    DECODER_VUI_STRUCTURE vui;  // Of the last sequence parameter set that had one.

    void Clear();

    // Each replaces the set with the same id. A set that is refused changes nothing.
    int ReadSeqParameterSet(BITSTREAM_READER bits);
    int ReadPicParameterSet(BITSTREAM_READER bits, const Allocator& allocator);
};

// Reads a whole sequence parameter set, its VUI on top of `vui`.
int ReadSeqParameterSet(BITSTREAM_READER bits, DECODER_SPS_STRUCTURE& sps, DECODER_VUI_STRUCTURE& vui);

}  // namespace decoder
