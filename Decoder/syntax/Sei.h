// Supplemental enhancement information, of which only picture timing is understood (H.264 D.1.3).
// Decoding does not depend on it, so H264DecodeNAL does not read it.
#pragma once

#include <array>
#include <cstdint>

#include "Decoder/syntax/BitstrmReader.h"
#include "Decoder/syntax/Vui.h"

namespace decoder {

struct ClockTimestamp {
    bool clock_timestamp_flag = false;
    uint32_t ct_type = 0;
    bool nuit_field_based_flag = false;
    uint32_t counting_type = 0;
    bool full_timestamp_flag = false;
    bool discontinuity_flag = false;
    bool cnt_dropped_flag = false;
    uint32_t n_frames = 0;
    uint32_t seconds_value = 0;
    uint32_t minutes_value = 0;
    uint32_t hours_value = 0;
    uint32_t time_offset = 0;  // The bits as coded.
};

struct DECODER_PIC_TIMING_STRUCTURE {
    bool seen = false;
    bool CpbDpbDelaysPresentFlag = false;
    uint32_t cpb_removal_delay = 0;
    uint32_t dpb_output_delay = 0;
    bool pic_struct_valid = false;
    uint32_t pic_struct = 0;
    int NumClockTS = 0;
    std::array<ClockTimestamp, 3> timestamps;
};

// Reads all messages of an SEI unit; a picture timing message replaces `timing`. Returns 0, or kErrorInBitstream when a
// message runs past the end of the unit.
int ReadSEIMessage(BITSTREAM_READER bits, const DECODER_VUI_STRUCTURE& vui, DECODER_PIC_TIMING_STRUCTURE& timing);

}  // namespace decoder
