// The deblocking filter (H.264 8.7), run once over a picture whose slices have all been decoded.
#pragma once

#include "Decoder/macroblock/CodedPicture.h"

namespace decoder {

struct DspTable;

// Derives the boundary strengths and filters the picture in place.
void DeblockPicture(const CodedPicture& picture, const DspTable& dsp);

// Native mode: derives the strengths and edge flags into the picture's native records, and filters nothing.
void RecomputePictureBS(const CodedPicture& picture);

}  // namespace decoder
