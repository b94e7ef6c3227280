// Codes a clip through the core's function interface alone, with fixed picture types and arbitrary look-ahead hints.
// That reaches the settings which the encoder object never chooses, and mixes modes more wildly than good hints would.
#pragma once

#include <functional>
#include <vector>

#include "H264VidEncode/src/core/Encoder.h"
#include "H264VidEncode/src/core/EncoderInstance.h"
#include "tests/H264VidEncode/roundtrip/RoundTrip.h"

namespace encoder::test {

struct CoreSetup {
    H264_ENC_PARAMS params;  // the geometry comes from the clip
    bool simple_headers = false;
    ENC_RATE_RECORD rate;
    int qp = 24;
    int b_run = 0;
    int idr_period = 25;
    PICTURE_REQUEST request;  // type, kind, order count and key are filled in; a field structure names the first field

    // Called with the frame's place in display order before it is coded.
    std::function<void(int index, PICTURE_REQUEST&, H264_ENCODER_INSTANCE*)> before_frame;
    // Called for every slice, while its macroblock records can be inspected.
    std::function<void(const NAL_UNIT_BUFFER&, const PICTURE_CODER&)> after_slice;
};

// Reports every error of the core as a test failure.
CodedClip EncodeWithCore(const CoreSetup& setup, const std::vector<Frame>& clip);

}  // namespace encoder::test
