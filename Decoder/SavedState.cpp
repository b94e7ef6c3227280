// The picture buffer's bookkeeping as plain words, and the motion of a reference frame as plain records, for the caller
// to keep beside a picture. The caller's memory may hold anything, so the words name no address, and no value of
// theirs can lead outside the decoder's arrays: any vector and reference that a saved record holds is one that a
// damaged stream could have given too, and its field flag counts only in frames of macroblock pairs.

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "Decoder/DecoderStructure.h"
#include "Decoder/Fnv.h"
#include "Decoder/H264VidDecode.h"
#include "Decoder/Picture.h"
#include "Decoder/macroblock/Macroblock.h"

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
    uint32_t checksum;   // Of the whole record, with this word 0.
    uint32_t motion_of;  // The decode_index of the frame whose motion is saved beside, or kNoFrame.
    uint32_t motion_coded_as_fields;
    uint32_t continued_from;  // The decode_index of the reference frame whose bookkeeping the picture went on from.
    uint32_t zero;            // Fills what would be padding, which the checksum would read.
    // The fingerprints of the parameter sets that the decoder held.
    uint32_t sequence_sets;
    uint32_t picture_sets;
    PictureNumberHistory history;
    std::array<SavedFrame, kMaxFrameStores> frames;  // Unmarked beyond the stores that existed.
};
static_assert(sizeof(SavedState) <= kDecoderStateBytes && std::has_unique_object_representations_v<SavedState>);

// A macroblock as the direct prediction of a later B picture reads it (Colocated.h): each quadrant in the list that it
// predicted from, list 0 if it used that.
struct SavedMotion {
    uint32_t flags;  // Bit 0 field_flag; bit 1 + quadrant: the quadrant uses reference index 0 of its list.
    std::array<int32_t, 4> ref_pic_id;
    std::array<MotionVector, 16> mv;
};
static_assert(sizeof(SavedMotion) == SavedMotionBytes(1) && std::has_unique_object_representations_v<SavedMotion>);

uint32_t ChecksumOf(SavedState state) {
    state.checksum = 0;
    return Fnv1a(std::as_bytes(std::span(&state, 1)));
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

SavedMotion SaveMotion(const DECODER_MB_MOTION_STRUCTURE& record) {
    std::array<int, 4> lists{};
    SavedMotion saved{record.field_flag != 0 ? 1U : 0U, {}, {}};
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const int list = lists[quadrant] = record.ref_pic_id[0][quadrant] == NoRefPicId ? 1 : 0;
        saved.ref_pic_id[quadrant] = record.ref_pic_id[list][quadrant];
        saved.flags |= (record.ref0_mask >> (4 * list + quadrant) & 1) << (1 + quadrant);
    }
    for (int block = 0; block < 16; ++block)
        saved.mv[block] = record.mv[lists[QuadrantAt(block % 4, block / 4)]][block];
    return saved;
}

// Reads as the record that was saved: list 1 of a quadrant is unused unless it is intra, and then zero in both. A
// frame of an odd number of macroblock rows has no pairs, and a field macroblock in its last row would have its pair
// looked for beyond the frame.
DECODER_MB_MOTION_STRUCTURE RestoreMotion(const SavedMotion& saved, bool inPairs) {
    DECODER_MB_MOTION_STRUCTURE record = kIntraMotion;
    record.field_flag = inPairs ? saved.flags & 1 : 0;
    record.ref0_mask = saved.flags >> 1 & 0xF;
    std::ranges::copy(saved.ref_pic_id, record.ref_pic_id[0]);
    std::ranges::copy(saved.mv, record.mv[0]);
    return record;
}

// The words are any that the caller handed in.
bool IsOwn(const H264_DECODER_STRUCTURE& decoder, const SavedState& saved) {
    return saved.instance_id == decoder.instance_id && saved.checksum == ChecksumOf(saved);
}

SavedState Read(std::span<const uint8_t, kDecoderStateBytes> state) {
    SavedState saved;
    std::memcpy(&saved, state.data(), sizeof saved);
    return saved;
}

// Gives the frame whose motion `source` saved that motion back, when it is a reference frame whose store now holds
// another's.
void RecallMotion(H264_DECODER_STRUCTURE& decoder, const SavedPictureState& source) {
    if (source.state.size() < kDecoderStateBytes) return;
    const SavedState saved = Read(source.state.first<kDecoderStateBytes>());
    if (!IsOwn(decoder, saved)) return;
    auto& stores = decoder.dpb.stores();
    const auto store = std::ranges::find_if(stores, [&](const DECODER_FRAME_STORE& candidate) {
        return candidate.decode_index == saved.motion_of && candidate.IsReferenced();
    });
    // The instance fixes the size of the frames.
    if (store == stores.end() || store->motion_of == store->decode_index ||
        source.motion.size() < SavedMotionBytes(store->motion.size()))
        return;
    const bool inPairs = decoder.geometry().FrameHeightInMbs % 2 == 0;
    for (size_t mb = 0; mb < store->motion.size(); ++mb) {
        SavedMotion record;
        std::memcpy(&record, source.motion.data() + SavedMotionBytes(mb), sizeof record);
        store->motion[mb] = RestoreMotion(record, inPairs);
    }
    store->coded_as_fields = saved.motion_coded_as_fields != 0;
    store->motion_of = store->decode_index;
}

// The picture after which `saved` was written, if it ended as a reference frame.
const SavedFrame* LastReference(const SavedState& saved) {
    if (saved.motion_of == kNoFrame) return nullptr;
    const auto frame = std::ranges::find(saved.frames, saved.motion_of, &SavedFrame::decode_index);
    return frame == saved.frames.end() ? nullptr : &*frame;
}

// The reference frame that the bookkeeping now gives the frame_num and order counts of `frame`: a frame decoded again
// is the same picture under another decode_index.
const DECODER_FRAME_STORE* StoreOf(const H264_DECODER_STRUCTURE& decoder, const SavedFrame& frame) {
    const auto& stores = decoder.dpb.stores();
    const auto store = std::ranges::find_if(stores, [&](const DECODER_FRAME_STORE& candidate) {
        return candidate.IsReferenced() && candidate.FrameNum == frame.FrameNum && candidate.order.field == frame.order;
    });
    return store == stores.end() ? nullptr : &*store;
}

}  // namespace

void H264DecodeSaveState(H264_DECODER_STRUCTURE& decoder, std::span<uint8_t, kDecoderStateBytes> state,
                         std::span<uint8_t> motion) {
    FinishCurrentPicture(decoder);
    SavedState saved{decoder.instance_id,
                     0,
                     kNoFrame,
                     0,
                     decoder.continued_from,
                     0,
                     decoder.parameter_sets.SequenceFingerprint(),
                     decoder.parameter_sets.PictureFingerprint(),
                     decoder.history,
                     {}};
    std::transform(decoder.dpb.stores().begin(), decoder.dpb.stores().end(), saved.frames.begin(), Save);

    const auto& stores = decoder.dpb.stores();
    const auto frame = std::ranges::find(stores, decoder.finished_reference, &DECODER_FRAME_STORE::decode_index);
    if (frame != stores.end() && frame->motion_of == frame->decode_index && frame->motion &&
        motion.size() >= SavedMotionBytes(frame->motion.size())) {
        saved.motion_of = frame->decode_index;
        saved.motion_coded_as_fields = frame->coded_as_fields ? 1 : 0;
        for (size_t mb = 0; mb < frame->motion.size(); ++mb) {
            const SavedMotion record = SaveMotion(frame->motion[mb]);
            std::memcpy(motion.data() + SavedMotionBytes(mb), &record, sizeof record);
        }
    }

    saved.checksum = ChecksumOf(saved);
    std::fill(state.begin(), state.end(), 0);
    std::memcpy(state.data(), &saved, sizeof saved);
}

bool H264DecodeRestoreState(H264_DECODER_STRUCTURE& decoder, std::span<const uint8_t, kDecoderStateBytes> state,
                            std::span<const SavedPictureState> motionOf) {
    FinishCurrentPicture(decoder);
    const SavedState saved = Read(state);
    if (!IsOwn(decoder, saved) || !std::all_of(saved.frames.begin(), saved.frames.end(), IsInRange)) return false;

    decoder.history = saved.history;
    for (DECODER_FRAME_STORE& store : decoder.dpb.stores()) Restore(saved.frames[store.index], store);
    for (const SavedPictureState& source : motionOf) RecallMotion(decoder, source);
    decoder.restored = true;
    const SavedFrame* last = LastReference(saved);
    decoder.continued_from = last ? last->decode_index : kNoFrame;
    return true;
}

bool H264DecodeHoldsReference(const H264_DECODER_STRUCTURE& decoder,
                              std::span<const uint8_t, kDecoderStateBytes> state) {
    const SavedState saved = Read(state);
    if (!IsOwn(decoder, saved)) return false;
    const SavedFrame* frame = LastReference(saved);
    return !frame || StoreOf(decoder, *frame);
}

bool H264DecodeContinues(const H264_DECODER_STRUCTURE& decoder, std::span<const uint8_t, kDecoderStateBytes> later,
                         std::span<const uint8_t, kDecoderStateBytes> earlier) {
    const SavedState savedLater = Read(later), savedEarlier = Read(earlier);
    if (!IsOwn(decoder, savedLater) || !IsOwn(decoder, savedEarlier)) return false;
    const SavedFrame* frame = LastReference(savedEarlier);
    return frame && savedLater.continued_from == frame->decode_index;
}

bool H264DecodeKeepsSingleReferenceFrame(const H264_DECODER_STRUCTURE& decoder) {
    return decoder.dpb.size().num_ref_frames <= 1;
}

int H264DecodeFindReference(const H264_DECODER_STRUCTURE& decoder, std::span<const uint8_t, kDecoderStateBytes> state) {
    const SavedState saved = Read(state);
    const SavedFrame* frame = IsOwn(decoder, saved) ? LastReference(saved) : nullptr;
    const DECODER_FRAME_STORE* store = frame ? StoreOf(decoder, *frame) : nullptr;
    return store ? store->index : -1;
}

bool H264DecodeHasParameterSetsOf(const H264_DECODER_STRUCTURE& decoder,
                                  std::span<const uint8_t, kDecoderStateBytes> state, bool sequenceSets,
                                  bool pictureSets) {
    const SavedState saved = Read(state);
    const ParameterSets& sets = decoder.parameter_sets;
    return !IsOwn(decoder, saved) || ((!sequenceSets || saved.sequence_sets == sets.SequenceFingerprint()) &&
                                      (!pictureSets || saved.picture_sets == sets.PictureFingerprint()));
}

}  // namespace decoder
