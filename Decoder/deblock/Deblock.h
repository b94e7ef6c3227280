// The deblocking filter (H.264 8.7), run once over a picture whose slices have all been decoded.
#pragma once

#include <array>

#include "Decoder/macroblock/CodedPicture.h"

namespace decoder {

struct DspTable;

// Derives the boundary strengths and filters the picture in place.
void DeblockPicture(const CodedPicture& picture, const DspTable& dsp);

// Native mode: derives the strengths and edge flags into the picture's native records, and filters nothing.
void RecomputePictureBS(const CodedPicture& picture);

// Filters a picture that was reconstructed from its native records, by the strengths in those. Overwrites
// `deblock_records`, and needs no motion.
void DeblockPictureRecon(const CodedPicture& picture, const std::array<int, 2>& chroma_qp_index_offset,
                         const DspTable& dsp);

}  // namespace decoder
