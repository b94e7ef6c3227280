#include "Decoder/syntax/ParameterSets.h"

#include <utility>

#include "common/ErrorCodes.h"

namespace decoder {

int ReadSeqParameterSet(BITSTREAM_READER bits, DECODER_SPS_STRUCTURE& sps, DECODER_VUI_STRUCTURE& vui) {
    if (int error = ReadSeqParameterSetData(bits, sps)) return error;
    if (!sps.vui_parameters_present_flag) return kSuccessful;
    if (int error = ReadVUIParameters(bits, vui)) return error;
    if (vui.parameters.bitstream_restriction_flag) sps.max_dec_frame_buffering = vui.parameters.max_dec_frame_buffering;
    return kSuccessful;
}

void ParameterSets::Clear() {
    for (auto& set : sps) set.reset();
    for (auto& set : pps) set.reset();
    vui = {};
}

int ParameterSets::ReadSeqParameterSet(BITSTREAM_READER bits) {
    DECODER_SPS_STRUCTURE newSet;
    DECODER_VUI_STRUCTURE newVui = vui;
    if (int error = decoder::ReadSeqParameterSet(bits, newSet, newVui)) return error;
    sps[newSet.seq_parameter_set_id] = newSet;
    vui = newVui;
    return kSuccessful;
}

int ParameterSets::ReadPicParameterSet(BITSTREAM_READER bits, const Allocator& allocator) {
    DECODER_PPS_STRUCTURE newSet;
    if (int error = ReadPicParameterSetData(bits, allocator, newSet)) return error;
    auto& slot = pps[newSet.pic_parameter_set_id];
    slot = std::move(newSet);
    return kSuccessful;
}

}  // namespace decoder
