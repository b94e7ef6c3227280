// The judge of the encoder: a decoder that shares no code with it must arrive at the encoder's own reconstruction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/H264VidEncode/roundtrip/StressClip.h"

namespace encoder::test {

struct CodedClip {
    std::vector<uint8_t> stream;        // Annex B
    std::vector<Frame> reconstruction;  // cropped, in display order
};

Frame Cropped(const FramePlanes<const uint8_t>& planes, int width, int height);

// Names the first sample that differs. With H264_KEEP_STREAMS=DIR in the environment it also leaves the stream in
// DIR/<name>.264 and the reconstruction in DIR/<name>.yuv.
void ExpectRoundTrip(const std::string& name, const CodedClip& clip);

}  // namespace encoder::test
