// Intra prediction (H.264 8.3), in place: a block is predicted from the samples around it in the same plane.
//
// Only neighbours named in `available` are read. A mode that needs others, which no conforming stream selects, sees
// mid-grey in their place. Modes must be in range.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Decoder/dsp/DecoderDsp.h"

namespace decoder {

enum IntraNeighbour : unsigned {
    kIntraLeft = 1,
    kIntraTop = 2,
    kIntraTopRight = 4,
    kIntraTopLeft = 8,
    // Chroma only, where `kIntraLeft` stands for the upper half: beside an MBAFF pair the halves may differ.
    kIntraLowerLeft = 16,
};

inline constexpr int kIntraNxNModes = 9;
inline constexpr int kIntra16x16Modes = 4;
inline constexpr int kIntraChromaModes = 4;

void IntraPredict4x4(uint8_t* block, ptrdiff_t stride, int mode, unsigned available);
// The plain form that defines the vector one above.
void PlainIntraPredict4x4(uint8_t* block, ptrdiff_t stride, int mode, unsigned available);
// Predicts and adds a rounded residual whose rows lie kMbResidualStride values apart, storing the block once.
void IntraPredict4x4AndAdd(uint8_t* block, ptrdiff_t stride, int mode, unsigned available, const int16_t* residual);
void IntraPredict8x8(uint8_t* block, ptrdiff_t stride, int mode, unsigned available);
void IntraPredict16x16(uint8_t* block, ptrdiff_t stride, int mode, unsigned available);
void IntraPredictChroma(uint8_t* block, ptrdiff_t stride, int mode, unsigned available);
// The plain form that defines the vector one above.
void PlainIntraPredictChroma(uint8_t* block, ptrdiff_t stride, int mode, unsigned available);

}  // namespace decoder
