/*
 * Runs one prepared slice through the macroblock layer and passes on its macroblock count, to the
 * native record even on failure but to the picture's shared atomic counter only on success.
 */
#include "Decoder/SliceContext.h"

#include "Decoder/macroblock/SliceData.h"
#include "Decoder/native/NativePictureBlock.h"
#include "common/ErrorCodes.h"

namespace decoder {

int DecodeSliceTask(DECODER_SLICE_CONTEXT& slice) {
    const SliceResult result = DecodeSliceData(slice.parameters, slice.bits, slice.neighbour_buffer.span());
    if (slice.native_record) slice.native_record->mbs_decoded = result.mbs_decoded;
    if (result.code == kSuccessful) *slice.picture_mbs_decoded += result.mbs_decoded;
    return result.code;
}

}  // namespace decoder
