// The frame or field being decoded, from its first slice until the next picture begins.
#pragma once

#include <atomic>
#include <cstdint>

#include "Decoder/dpb/FrameStore.h"
#include "Decoder/dpb/PictureNumbers.h"
#include "Decoder/macroblock/CodedPicture.h"
#include "Decoder/syntax/SliceHeader.h"

namespace decoder {

// Native picture blocks carry these values.
enum class FieldPairing : int8_t { Frame = -1, FirstField = 0, SecondField = 1, Unpaired = 2 };

struct DECODER_PICTURE_CONTEXT {
    PictureKey key;
    PictureNumbers numbers;
    DecRefPicMarking marking;
    int first_mb_in_slice = 0;  // Of the slice that came first.
    FieldPairing field_pairing = FieldPairing::Frame;
    PictureKey first_field_key;  // Of the pair's first field; for a frame or a first field, its own.
    bool frame_mode = false;

    DECODER_FRAME_STORE* frame_store = nullptr;
    CodedPicture coded;
    NATIVE_PICTURE_BLOCK* native_block = nullptr;

    int slice_count = 0;
    bool filtered = false;             // Some slice has the deblocking filter on.
    std::atomic<int> mbs_decoded = 0;  // The only member that workers touch.
    bool complete = false;             // Deblocked, or its native block sealed: it takes no more slices.

    bool HasAllMacroblocks() const { return mbs_decoded == coded.MbCount(); }
};

}  // namespace decoder
