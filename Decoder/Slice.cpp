#include "Decoder/Slice.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "Decoder/Picture.h"
#include "Decoder/dpb/RefPicLists.h"
#include "Decoder/native/NativeWriter.h"
#include "Decoder/syntax/SliceGroupMap.h"
#include "common/ErrorCodes.h"

namespace decoder {
namespace {

int PrepareSliceGroups(const Allocator& allocator, const SliceHeader& header, DECODER_SLICE_CONTEXT& slice) {
    slice.parameters.slice_group_map = nullptr;
    if (header.pps->slice_groups.count == 1) return kSuccessful;
    // A decoder that starts a stream of another height keeps its slice contexts, and the map follows the height.
    if (const size_t size = header.sps->geometry.FrameSizeInMbs(); slice.slice_group_map.size() != size)
        slice.slice_group_map = allocator.NewArray<uint8_t>(size, "slice_group_map");
    slice.parameters.slice_group_map = slice.slice_group_map.data();
    return BuildSliceGroupMap(header.pps->slice_groups, *header.sps, header.slice_group_change_cycle,
                              slice.slice_group_map.span());
}

// MMCO 5 restarts the numbering, so the picture after it can have the same key. Its slices are marked otherwise, or
// else begin over again.
bool FollowsMmco5(const DECODER_PICTURE_CONTEXT& picture, const SliceHeader& header) {
    return picture.marking.HasMmco5() &&
           (!header.marking.HasMmco5() || header.first_mb_in_slice == picture.first_mb_in_slice);
}

// After a loss or a splice, two IDR pictures in a row can have equal headers; the second is then known by the sequence
// parameter set that precedes it.
bool StartsNewPicture(H264_DECODER_STRUCTURE& decoder, const SliceHeader& header) {
    const bool followsSps = std::exchange(decoder.parameter_set_seen, false);
    if (decoder.frame_start || !decoder.current_picture) return true;
    const DECODER_PICTURE_CONTEXT& picture = *decoder.current_picture;
    return picture.key != header.key || FollowsMmco5(picture, header) ||
           (followsSps && header.key.IdrPicFlag && header.first_mb_in_slice == 0);
}

// The field pair just decoded, come again. Like a frame that comes twice, which continues its picture and finds it
// complete, it is no new picture (7.4.1.2.4), unless it is an IDR picture after a sequence set, as above. A pair whose
// first field has MMCO 5 restarts the numbering, so the next pair may begin with the same header.
bool RepeatsLastPair(const H264_DECODER_STRUCTURE& decoder, const SliceHeader& header, bool followsSps) {
    const std::optional<DECODER_PICTURE_CONTEXT>& last = decoder.current_picture;
    return !decoder.frame_start && last && last->field_pairing == FieldPairing::SecondField &&
           last->first_field_key == header.key && last->key.frame_num == last->first_field_key.frame_num &&
           !(followsSps && header.key.IdrPicFlag);
}

// Makes the slice's picture the current one, and checks that it has room for the slice.
int JoinPicture(H264_DECODER_STRUCTURE& decoder, const SliceHeader& header, bool frameMode) {
    const bool followsSps = decoder.parameter_set_seen;
    if (StartsNewPicture(decoder, header))
        return RepeatsLastPair(decoder, header, followsSps) ? kErrorInBitstream
                                                            : BeginPicture(decoder, header, frameMode);

    const DECODER_PICTURE_CONTEXT& picture = *decoder.current_picture;
    if (picture.complete || picture.slice_count == picture.coded.MbCount() ||
        picture.coded.MbaffFrameFlag != header.MbaffFrameFlag)
        return kErrorInBitstream;
    if (picture.native_block && picture.slice_count == kMaxNativeSlices) return kErrorMaxBufferSize;
    return kSuccessful;
}

void SetParsingParameters(const SliceHeader& header, SliceParameters& parameters) {
    parameters.slice_type = header.slice_type;
    parameters.first_mb_in_slice = header.first_mb_in_slice;
    parameters.entropy_coding_mode_flag = header.pps->entropy_coding_mode_flag;
    parameters.cabac_init_idc = header.cabac_init_idc;
    parameters.SliceQPY = header.SliceQPY;
    parameters.transform_8x8_mode_flag = header.pps->transform_8x8_mode_flag;
    parameters.constrained_intra_pred_flag = header.pps->constrained_intra_pred_flag;
    parameters.deblocking = header.deblocking;
    parameters.direct_spatial_mv_pred_flag = header.direct_spatial_mv_pred_flag;
    parameters.direct_8x8_inference_flag = header.sps->direct_8x8_inference_flag;
}

void SetReconstructionParameters(const H264_DECODER_STRUCTURE& decoder, const SliceHeader& header,
                                 DECODER_SLICE_CONTEXT& slice) {
    const LumaKernelSet& exact = decoder.dsp.prediction.LumaInterp;
    slice.single_list_kernels = SelectLumaInterpKernels(exact, decoder.decode_flags.SingleListLevel());
    slice.bi_predictive_kernels = SelectLumaInterpKernels(exact, decoder.decode_flags.BiPredictiveLevel());
    BuildScalingTables(header.sps->scaling, header.pps->scaling, slice.scaling);

    ReconstructionParameters& parameters = slice.parameters.reconstruction;
    parameters.dsp = &decoder.dsp;
    parameters.single_list_kernels = &slice.single_list_kernels;
    parameters.bi_predictive_kernels = &slice.bi_predictive_kernels;
    parameters.scaling = &slice.scaling;
    parameters.chroma_qp_index_offset = header.pps->chroma_qp_index_offset;
    parameters.weighting = header.weighting;
    parameters.luma_log2_weight_denom = header.luma_log2_weight_denom;
    parameters.chroma_log2_weight_denom = header.chroma_log2_weight_denom;
}

ColocatedFrame Colocated(const FrameStores& stores, StoredPicture picture) {
    const DECODER_FRAME_STORE& store = stores[picture.store];
    return {store.motion.data(), store.coded_as_fields, picture.structure == kBottomFieldMb, store.order.field};
}

RefPicLists SetReferences(H264_DECODER_STRUCTURE& decoder, const SliceHeader& header, const FrameModeBuffers* frameMode,
                          SliceParameters& parameters) {
    const FrameStores& stores = decoder.dpb.stores();
    const DECODER_FRAME_STORE& current = *decoder.current_picture->frame_store;
    RefPicLists lists = BuildRefPicLists(stores, current, header);
    const bool secondField = decoder.current_picture->field_pairing == FieldPairing::SecondField;
    const bool hasReference = frameMode && frameMode->references[0];
    const bool usesCaller = decoder.caller_references.UsesCallerReferences(header, secondField, hasReference);
    parameters.has_missing_references = frameMode && SetupSliceContext(*frameMode, usesCaller, stores, current.index,
                                                                       ListCount(header.slice_type), lists);

    ResolveRefPicLists(lists, stores, parameters.picture, parameters.reconstruction.references);
    for (MbStructure structure : {kFrameMb, kTopFieldMb, kBottomFieldMb})
        parameters.PicOrderCnt[structure] = current.order.PicOrderCnt(structure);
    // The co-located picture of direct prediction is the first entry of list 1 (8.4.1.2.1), whoever gives it.
    if (header.slice_type == SliceType::B) parameters.colocated = Colocated(stores, lists[1].entries[0].picture);
    return lists;
}

// The stand-in for a missing reference can be the very picture being decoded.
bool PredictsFromItself(const RefPicLists& lists, const DECODER_PICTURE_CONTEXT& picture) {
    const StoredPicture itself{picture.frame_store->index, picture.key.structure};
    const auto isItself = [&](const REF_LIST_ENTRY& entry) { return entry.picture == itself; };
    return std::any_of(lists[0].begin(), lists[0].end(), isItself) ||
           std::any_of(lists[1].begin(), lists[1].end(), isItself);
}

// Returns whether the slice may run beside the others of its picture.
bool PrepareSlice(H264_DECODER_STRUCTURE& decoder, const SliceHeader& header, const FrameModeBuffers* frameMode,
                  DECODER_SLICE_CONTEXT& slice) {
    DECODER_PICTURE_CONTEXT& picture = *decoder.current_picture;
    slice.parameters.picture = picture.coded;
    slice.parameters.slice_index = picture.slice_count++;
    picture.filtered = picture.filtered || header.deblocking.mode != DeblockMode::Off;
    slice.picture_mbs_decoded = &picture.mbs_decoded;
    SetParsingParameters(header, slice.parameters);
    SetReconstructionParameters(decoder, header, slice);
    const RefPicLists lists = SetReferences(decoder, header, frameMode, slice.parameters);
    if (picture.native_block) slice.native_record = &WriteNativeSlice(*picture.native_block, header, lists);
    return !frameMode && !PredictsFromItself(lists, picture);
}

// A slice that runs alone claims its macroblocks without a locked instruction, which stalls the worker at each of them
// until its earlier stores are out. The first slice of a picture runs alone when the last picture came in one slice,
// once the slices before it are done; the second slice then waits until the first is done.
bool WaitsForEarlierSlices(const H264_DECODER_STRUCTURE& decoder, const DECODER_SLICE_CONTEXT& slice) {
    return decoder.one_slice_pictures && slice.parameters.slice_index <= 1;
}

void EnqueueSlice(H264_DECODER_STRUCTURE& decoder, DECODER_SLICE_CONTEXT& slice) {
    if (WaitsForEarlierSlices(decoder, slice)) decoder.threads.WaitDecoderTasksIdle();
    slice.parameters.concurrent = !decoder.one_slice_pictures || slice.parameters.slice_index > 0;
    decoder.threads.EnqueueDecoderTask(slice);
}

// Waking a worker costs about as much as decoding a slice of this size, so a smaller one is decoded on the calling
// thread, beside the workers: a picture of thousands of such slices would otherwise wait on a wake-up for each.
constexpr size_t kSmallSliceBytes = 256;

int DecodeOnThisThread(H264_DECODER_STRUCTURE& decoder, DECODER_SLICE_CONTEXT& slice) {
    decoder.threads.WaitDecoderTasksIdle();
    if (int error = DecodeSliceTask(slice)) return error;
    // A call hands out one native block: if that of the previous picture is due, this one must wait.
    if (decoder.current_picture->HasAllMacroblocks() && !decoder.sealed_block) CompletePicture(decoder);
    return kSuccessful;
}

void RecordPictureType(const SliceHeader& header, CALLER_FRAME_BUFFER& buffer) {
    const auto code = static_cast<PictureCode>(header.slice_type);
    if (header.key.structure != kBottomFieldMb) buffer.picture_type[0] = code;
    if (header.key.structure != kTopFieldMb) buffer.picture_type[1] = code;
}

}  // namespace

int DecodeSlice(H264_DECODER_STRUCTURE& decoder, const NalUnit& unit, DECODER_SLICE_CONTEXT& slice,
                const FrameModeBuffers* frameMode) {
    SliceHeader header;
    if (int error = ReadSliceHeader(slice.bits, unit, decoder.parameter_sets, decoder.decode_flags, header))
        return error;
    if (header.sps->geometry != decoder.geometry()) return kErrorInvalidSeqParamSet;
    if (header.redundant_pic_cnt > 0) return kSuccessful;
    if (int error = PrepareSliceGroups(decoder.allocator, header, slice)) return error;
    if (int error = JoinPicture(decoder, header, frameMode != nullptr)) return error;

    if (PrepareSlice(decoder, header, frameMode, slice) && decoder.threads.HasWorkers()) {
        if (unit.payload.size() >= kSmallSliceBytes || WaitsForEarlierSlices(decoder, slice)) {
            EnqueueSlice(decoder, slice);
            return kSuccessful;
        }
        slice.parameters.concurrent = true;
        return DecodeSliceTask(slice);
    }
    slice.parameters.concurrent = false;
    if (int error = DecodeOnThisThread(decoder, slice)) {
        // A picture refused for a missing reference leaves its store with lines that no reference may give.
        if (error == kErrorPictureNotFound && decoder.current_picture)
            decoder.current_picture->frame_store->samples_of = kNoFrame;
        return error;
    }
    if (frameMode && frameMode->output) RecordPictureType(header, *frameMode->output);
    return kSuccessful;
}

}  // namespace decoder
