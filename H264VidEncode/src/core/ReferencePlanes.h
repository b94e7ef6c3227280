// Turns a reconstructed picture into a reference for motion compensation.
#pragma once

#include "H264VidEncode/src/core/H264Threads.h"
#include "H264VidEncode/src/core/RefPictureBuffer.h"
#include "H264VidEncode/src/dsp/DspTables.h"

namespace encoder {

// Pads the frame or one of its fields and computes its three half-sample planes, margins included.
void pad_and_interpolate_reference(const EncoderDspTables& dsp, H264_THREADS& threads, REF_PLANE_SET& planes,
                                   PictureStructure part, bool coded_as_fields);

}  // namespace encoder
