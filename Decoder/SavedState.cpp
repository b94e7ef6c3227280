// The picture buffer's bookkeeping as plain words, for the caller to keep beside a picture. The caller's memory may
// hold anything, so the words name no address, and no value of theirs can lead outside the decoder's arrays.

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "Decoder/DecoderStructure.h"
#include "Decoder/H264VidDecode.h"
#include "Decoder/Picture.h"

namespace decoder {
namespace {

struct SavedFrame {
    uint32_t decode_index;
    uint32_t FrameNum;
    uint32_t LongTermFrameIdx;
    std::array<int32_t, 2> order;
    uint16_t has_order_count;
    FieldMask short_term_marks;
    FieldMask long_term_marks;
};

struct SavedState {
    uint64_t instance_id;
    uint32_t checksum;  // Of the whole record, with this word 0.
    PictureNumberHistory history;
    std::array<SavedFrame, kMaxFrameStores> frames;  // Unmarked beyond the stores that existed.
};
static_assert(sizeof(SavedState) <= kDecoderStateBytes && std::has_unique_object_representations_v<SavedState>);

// FNV-1a.
uint32_t ChecksumOf(SavedState state) {
    state.checksum = 0;
    uint32_t hash = 2166136261;
    for (std::byte byte : std::as_bytes(std::span(&state, 1))) hash = (hash ^ static_cast<uint8_t>(byte)) * 16777619;
    return hash;
}

SavedFrame Save(const ReferenceState& frame) {
    return {frame.decode_index,    frame.FrameNum,         frame.LongTermFrameIdx, frame.order.field,
            frame.has_order_count, frame.short_term_marks, frame.long_term_marks};
}

void Restore(const SavedFrame& saved, ReferenceState& frame) {
    frame = {saved.decode_index,         saved.FrameNum,         saved.LongTermFrameIdx, {saved.order},
             saved.has_order_count != 0, saved.short_term_marks, saved.long_term_marks};
}

bool IsInRange(const SavedFrame& frame) {
    return frame.decode_index < kDecodeIndexLimit && (frame.short_term_marks | frame.long_term_marks) <= kBothFields;
}

}  // namespace

void H264DecodeSaveState(H264_DECODER_STRUCTURE& decoder, std::span<uint8_t, kDecoderStateBytes> state) {
    FinishCurrentPicture(decoder);
    SavedState saved{decoder.instance_id, 0, decoder.history, {}};
    std::transform(decoder.dpb.stores().begin(), decoder.dpb.stores().end(), saved.frames.begin(), Save);
    saved.checksum = ChecksumOf(saved);
    std::fill(state.begin(), state.end(), 0);
    std::memcpy(state.data(), &saved, sizeof saved);
}

bool H264DecodeRestoreState(H264_DECODER_STRUCTURE& decoder, std::span<const uint8_t, kDecoderStateBytes> state) {
    FinishCurrentPicture(decoder);
    SavedState saved;
    std::memcpy(&saved, state.data(), sizeof saved);
    if (saved.instance_id != decoder.instance_id || saved.checksum != ChecksumOf(saved) ||
        !std::all_of(saved.frames.begin(), saved.frames.end(), IsInRange))
        return false;

    decoder.history = saved.history;
    for (DECODER_FRAME_STORE& store : decoder.dpb.stores()) {
        Restore(saved.frames[store.index], store);
        if (store.IsReferenced()) decoder.motion_history.Recall(store);
    }
    return true;
}

}  // namespace decoder
