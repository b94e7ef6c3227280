#include "Decoder/Picture.h"

#include <utility>

#include "Decoder/deblock/Deblock.h"
#include "Decoder/dpb/Marking.h"
#include "Decoder/native/NativeWriter.h"
#include "common/ErrorCodes.h"

namespace decoder {
namespace {

// A field with memory_management_control_operation 5 completes no pair (by H.264's definition of a complementary
// reference field pair): it begins the numbering anew. In frame mode a sample brings the pair, whatever the second
// field's marking, and hands it out as one frame.
bool IsSecondFieldOf(const DECODER_PICTURE_CONTEXT& first, const SliceHeader& header, bool frameMode) {
    const PictureKey& key = header.key;
    if (first.field_pairing != FieldPairing::FirstField || key.structure != OppositeField(first.key.structure))
        return false;
    const bool sameFrameNum = key.frame_num == first.key.frame_num || (key.frame_num == 0 && first.marking.HasMmco5());
    const bool startsSequence = key.IdrPicFlag && !(first.key.IdrPicFlag && key.idr_pic_id == first.key.idr_pic_id);
    const bool restarts = header.marking.HasMmco5() && !frameMode;
    return sameFrameNum && !startsSequence && !restarts && key.is_reference == first.key.is_reference;
}

// The next picture may predict from this one, so it is deblocked first.
void CompleteAndMark(H264_DECODER_STRUCTURE& decoder) {
    decoder.threads.WaitDecoderTasksIdle();
    CompletePicture(decoder);

    const DECODER_PICTURE_CONTEXT& picture = *decoder.current_picture;
    DECODER_FRAME_STORE& store = *picture.frame_store;
    if (!picture.HasAllMacroblocks()) decoder.frame_damaged = true;
    if (picture.key.is_reference) MarkReferencePictures(decoder.dpb, store, picture.numbers, picture.marking);
    if (picture.marking.HasMmco5()) {
        store.FrameNum = 0;
        decoder.history.RestartAt(store.order);
    }
}

void ReleasePictureInUse(H264_DECODER_STRUCTURE& decoder) {
    const DECODER_PICTURE_CONTEXT& picture = *decoder.current_picture;
    DECODER_FRAME_STORE& store = *picture.frame_store;
    if (picture.key.IsField() && picture.field_pairing != FieldPairing::SecondField) {
        decoder.dpb.stores().ClearField(store, OppositeField(picture.key.structure));
        decoder.pacing.lone_field_seen = true;
    }
    // Each damaged frame costs a turn of output. Rather than let the backlog grow until no store is left for sound
    // frames, damaged ones are given up. The consumer of native blocks, though, counts on every frame being shown.
    const bool givenUp = decoder.frame_damaged && decoder.dpb.IsBacklogged() && !decoder.native_mode;
    store.output = picture.frame_mode || givenUp ? OutputState::Done : OutputState::Waiting;
    decoder.current_picture.reset();
}

// Null when there is no room.
DECODER_FRAME_STORE* BeginFrame(H264_DECODER_STRUCTURE& decoder, const SliceHeader& header, bool frameMode) {
    const DECODER_SPS_STRUCTURE& sps = *header.sps;
    DecodedPictureBuffer& dpb = decoder.dpb;
    dpb.Activate(sps);
    // A frame_num that is neither PrevRefFrameNum nor the one after it, where the stream may leave no gaps, means that
    // pictures were lost (8.2.5.2), an IDR picture perhaps: the pictures decoded before them go out first, as they
    // would have before that IDR.
    const uint32_t previous = decoder.history.PrevRefFrameNum(), frameNum = header.key.frame_num;
    const bool lost = !sps.gaps_in_frame_num_value_allowed_flag && frameNum != previous &&
                      frameNum != (previous + 1) % sps.MaxFrameNum();
    if (header.key.IdrPicFlag || header.marking.HasMmco5() || (lost && !frameMode)) dpb.QueueWaitingFrames();
    if (header.key.IdrPicFlag) {
        dpb.UnmarkAllReferences();
    } else if (sps.gaps_in_frame_num_value_allowed_flag) {
        FillFrameNumGap(dpb, decoder.history, sps, header.key.frame_num);
    }

    DECODER_FRAME_STORE* store = dpb.ClaimFrameStore();
    if (!store) return nullptr;
    store->output = OutputState::Decoding;
    store->FrameNum = header.key.frame_num;
    store->order = decoder.history.BeginPicture(sps, header.key);
    store->motion_of = store->samples_of = store->decode_index;
    store->coded_as_fields = header.key.IsField();
    store->crop = sps.crop;
    decoder.frame_damaged = false;
    decoder.pacing.turn_open = true;
    return store;
}

DECODER_FRAME_STORE* BeginSecondField(H264_DECODER_STRUCTURE& decoder, const SliceHeader& header) {
    CompleteAndMark(decoder);
    DECODER_FRAME_STORE* store = decoder.current_picture->frame_store;
    const int parity = Parity(header.key.structure);
    store->order.field[parity] = decoder.history.BeginPicture(*header.sps, header.key).field[parity];
    return store;
}

FieldPairing PairingOf(const H264_DECODER_STRUCTURE& decoder, const SliceHeader& header, bool frameMode) {
    if (!header.key.IsField()) return FieldPairing::Frame;
    if (!decoder.frame_start && decoder.current_picture && IsSecondFieldOf(*decoder.current_picture, header, frameMode))
        return FieldPairing::SecondField;
    return decoder.decode_flags.PairsFields() ? FieldPairing::FirstField : FieldPairing::Unpaired;
}

CodedPicture DescribePicture(const H264_DECODER_STRUCTURE& decoder, const SliceHeader& header,
                             const DECODER_FRAME_STORE& store) {
    CodedPicture coded = decoder.geometry().Picture(header.key.structure, header.MbaffFrameFlag, store.samples.data());
    coded.deblock_records = decoder.deblock_records.data();
    coded.frame_motion = store.motion.data();
    return coded;
}

}  // namespace

int BeginPicture(H264_DECODER_STRUCTURE& decoder, const SliceHeader& header, bool frameMode) {
    const FieldPairing pairing = PairingOf(decoder, header, frameMode);
    decoder.frame_start = false;
    const bool restored = std::exchange(decoder.restored, false);
    const bool lacksBlock = decoder.native_mode && decoder.output_stack.empty();
    if (pairing != FieldPairing::SecondField || lacksBlock) FinishCurrentPicture(decoder);
    if (lacksBlock) return kErrorNoFreeBuffer;
    if (!restored && pairing != FieldPairing::SecondField) decoder.continued_from = kNoFrame;
    if (frameMode && pairing != FieldPairing::SecondField && !header.key.IdrPicFlag &&
        !header.sps->gaps_in_frame_num_value_allowed_flag) {
        // Where frame_num does not follow on from the last reference picture of the bookkeeping (7.4.3), the host
        // decoded another picture than the stream's reference before this one: the references that the bookkeeping
        // holds are not those that the picture predicts from. An I picture begins afresh from there; any other is
        // refused, when the bookkeeping is that of the host's reference. Without it, as with the state of another
        // instance, a picture predicts from the host's picture all the same. The pictures that follow an I picture that
        // began afresh but precede it in output order predict from the pictures before it too, and are refused.
        const uint32_t previous = decoder.history.PrevRefFrameNum(), frameNum = header.key.frame_num;
        const int32_t order = PictureNumberHistory(decoder.history).BeginPicture(*header.sps, header.key).PicOrderCnt();
        // A picture follows on with the next frame_num, or with the same where it is a reference or an I picture. One
        // that is not a reference comes after its reference with the next, so an equal one shows that the host gave a
        // later reference than the picture's own.
        const bool mayRepeat = header.nal_ref_idc != 0 || header.slice_type == SliceType::I;
        const bool followsOn =
            frameNum == (previous + 1) % header.sps->MaxFrameNum() || (frameNum == previous && mayRepeat);
        if (!followsOn) {
            if (header.slice_type != SliceType::I) {
                if (restored) return kErrorPictureNotFound;
            } else {
                decoder.dpb.UnmarkAllReferences();
                decoder.history.BeginAfresh(order);
            }
        }
        if (header.slice_type != SliceType::I && decoder.history.PrecedesAfreshStart(order))
            return kErrorPictureNotFound;
    }

    DECODER_FRAME_STORE* store = pairing == FieldPairing::SecondField ? BeginSecondField(decoder, header)
                                                                      : BeginFrame(decoder, header, frameMode);
    if (!store) return kErrorNoFreeImage;

    if (decoder.current_picture) decoder.one_slice_pictures = decoder.current_picture->slice_count <= 1;
    const PictureKey firstFieldKey = pairing == FieldPairing::SecondField ? decoder.current_picture->key : header.key;
    DECODER_PICTURE_CONTEXT& picture = decoder.current_picture.emplace();
    picture.key = header.key;
    picture.first_field_key = firstFieldKey;
    picture.numbers = {header.key.structure, header.key.frame_num, header.sps->MaxFrameNum()};
    picture.marking = header.marking;
    picture.first_mb_in_slice = header.first_mb_in_slice;
    picture.field_pairing = pairing;
    picture.frame_mode = frameMode;
    picture.frame_store = store;
    picture.coded = DescribePicture(decoder, header, *store);
    if (decoder.native_mode) {
        picture.native_block = decoder.output_stack.TakeOldest();
        picture.coded.native_records = picture.native_block->Records();
        WriteNativePictureHeader(picture, header);
    }
    MarkMacroblocksUndecoded(picture.coded);
    return kSuccessful;
}

void CompletePicture(H264_DECODER_STRUCTURE& decoder) {
    DECODER_PICTURE_CONTEXT& picture = *decoder.current_picture;
    if (std::exchange(picture.complete, true)) return;
    if (!decoder.native_mode) {
        // Every macroblock that no slice filters keeps its samples, so a picture of such slices needs no walk.
        if (picture.filtered) DeblockPicture(picture.coded, decoder.dsp);
        return;
    }
    RecomputePictureBS(picture.coded);
    const bool hasTurn = std::exchange(decoder.pacing.turn_open, false);
    SealNativeBlock(picture, decoder.dpb.stores().size(), hasTurn ? decoder.dpb.SelectOutputPicture() : nullptr);
    decoder.sealed_block = picture.native_block;
}

void FinishCurrentPicture(H264_DECODER_STRUCTURE& decoder) {
    if (!decoder.current_picture) return;
    CompleteAndMark(decoder);
    const DECODER_FRAME_STORE* frame = decoder.current_picture->frame_store;
    decoder.finished_reference = frame && frame->IsReferenced() ? frame->decode_index : kNoFrame;
    ReleasePictureInUse(decoder);
}

}  // namespace decoder
