#include "Decoder/syntax/ParameterSets.h"

#include <utility>

#include "common/ErrorCodes.h"

namespace decoder {

int ParseSeqParameterSet(BITSTREAM_READER bits, DECODER_SPS_STRUCTURE& sps, DECODER_VUI_STRUCTURE& vui) {
    if (int error = ReadSeqParameterSetData(bits, sps)) return error;
    if (!sps.vui_parameters_present_flag) return kSuccessful;
    if (int error = ReadVUIParameters(bits, vui)) return error;
    if (vui.parameters.bitstream_restriction_flag) {
        sps.max_dec_frame_buffering = vui.parameters.max_dec_frame_buffering;
        sps.max_num_reorder_frames = vui.parameters.max_num_reorder_frames;
    }
    return kSuccessful;
}

int ParameterSets::ReadSeqParameterSet(BITSTREAM_READER bits) {
    DECODER_SPS_STRUCTURE sps;
    DECODER_VUI_STRUCTURE vui = vui_;
    if (int error = ParseSeqParameterSet(bits, sps, vui)) return error;
    Store(sps, vui);
    return kSuccessful;
}

int ParameterSets::ReadPicParameterSet(BITSTREAM_READER bits) {
    DECODER_PPS_STRUCTURE pps;
    if (int error = ReadPicParameterSetData(bits, allocator_, pps)) return error;
    Owned<DECODER_PPS_STRUCTURE>& slot = pps_[pps.pic_parameter_set_id];
    if (!slot) slot = allocator_.New<DECODER_PPS_STRUCTURE>("DECODER_PPS_STRUCTURE");
    *slot = std::move(pps);
    return kSuccessful;
}

void ParameterSets::Reset(const DECODER_SPS_STRUCTURE& sps, const DECODER_VUI_STRUCTURE& vui) {
    for (auto& slot : sps_) slot.reset();
    for (auto& slot : pps_) slot.reset();
    Store(sps, vui);
}

void ParameterSets::Store(const DECODER_SPS_STRUCTURE& sps, const DECODER_VUI_STRUCTURE& vui) {
    Owned<DECODER_SPS_STRUCTURE>& slot = sps_[sps.seq_parameter_set_id];
    if (!slot) slot = allocator_.New<DECODER_SPS_STRUCTURE>("DECODER_SPS_STRUCTURE");
    *slot = sps;
    vui_ = vui;
}

}  // namespace decoder
