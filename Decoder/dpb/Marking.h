// Decoded reference picture marking (H.264 8.2.5).
#pragma once

#include "Decoder/dpb/DecodedPictureBuffer.h"
#include "Decoder/dpb/PicOrderCount.h"
#include "Decoder/dpb/PictureNumbers.h"
#include "Decoder/syntax/SliceHeader.h"

namespace decoder {

// Makes the picture just decoded into `store` a reference, and retires others. An operation that names a picture which
// does not exist does nothing.
void MarkReferencePictures(DecodedPictureBuffer& dpb, DECODER_FRAME_STORE& store, const PictureNumbers& numbers,
                           const DecRefPicMarking& marking);

// If `frame_num` skips some numbers, inserts reference frames for them that are never output (8.2.5.2).
void FillFrameNumGap(DecodedPictureBuffer& dpb, PictureNumberHistory& history, const DECODER_SPS_STRUCTURE& sps,
                     uint32_t frame_num);

}  // namespace decoder
