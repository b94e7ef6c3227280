// Fills everything of a native block but its macroblock records.
#pragma once

#include "Decoder/PictureContext.h"
#include "Decoder/dpb/RefPicLists.h"
#include "Decoder/native/NativePictureBlock.h"

namespace decoder {

inline int8_t NativeStoreIndex(const DECODER_FRAME_STORE* store) {
    return store ? static_cast<int8_t>(store->index) : kNoNativeStore;
}

// Begins the block of `picture`; `header` is that of its first slice.
void WriteNativePictureHeader(const DECODER_PICTURE_CONTEXT& picture, const SliceHeader& header);

// Appends a slice, for which there must be room. Its macroblock count is left for the parser to set.
NativeSliceRecord& WriteNativeSlice(NATIVE_PICTURE_BLOCK& block, const SliceHeader& header, const RefPicLists& lists);

// `toShow` may be null.
void SealNativeBlock(const DECODER_PICTURE_CONTEXT& picture, int storeCount, const DECODER_FRAME_STORE* toShow);

void WriteHeaderOnlyBlock(NATIVE_PICTURE_BLOCK& block, const FrameGeometry& geometry,
                          const DECODER_FRAME_STORE& toShow);

}  // namespace decoder
