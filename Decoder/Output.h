// Hands pictures to the caller.
#pragma once

#include "Decoder/DecoderStructure.h"

namespace decoder {

void ClearOutputPictureInfo(H264_OUTPUT_PICTURE_INFO& info);

// After a slice has been accepted: hands out a picture if it is the current frame's turn and one is due.
void OutputFinishedPicture(H264_DECODER_STRUCTURE& decoder, const FrameModeBuffers* frameMode,
                           H264_OUTPUT_PICTURE_INFO& info);

// Hands out the next of the finished pictures, due or not.
void OutputPreviousPicture(H264_DECODER_STRUCTURE& decoder, H264_OUTPUT_PICTURE_INFO& info);

// Native mode: takes the caller's empty block at the start of a call, and at its end hands out the block that was
// sealed, or else one that is not needed.
void AcceptNativeBlock(H264_DECODER_STRUCTURE& decoder, H264_OUTPUT_PICTURE_INFO& info);
void ReturnNativeBlock(H264_DECODER_STRUCTURE& decoder, H264_OUTPUT_PICTURE_INFO& info);

// Native mode at the end of a stream. A call without a block only gets back one of those that the decoder holds.
void FlushNative(H264_DECODER_STRUCTURE& decoder, H264_OUTPUT_PICTURE_INFO& info);

}  // namespace decoder
