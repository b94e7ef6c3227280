// The life of a picture: begun by its first slice, completed when its samples are final, finished when the next begins.
#pragma once

#include "Decoder/DecoderStructure.h"

namespace decoder {

// Finishes the current picture and makes `header`'s the current one. Returns 0, kErrorNoFreeImage, or in native mode
// kErrorNoFreeBuffer; after a failure there is no current picture.
int BeginPicture(H264_DECODER_STRUCTURE& decoder, const SliceHeader& header, bool frameMode);

// Deblocks the current picture, or seals its native block, unless that has been done. No slice of it may be running.
void CompletePicture(H264_DECODER_STRUCTURE& decoder);

// Completes the current picture, if any, with the macroblocks it has, marks it and releases its frame for output.
void FinishCurrentPicture(H264_DECODER_STRUCTURE& decoder);

}  // namespace decoder
