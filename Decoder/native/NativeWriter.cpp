/*
 * Fills native picture blocks from the parsed headers, reference lists and frame stores. A block
 * is built in order: the picture header resets the slice count, each slice then appends a record,
 * and sealing adds the order counts, the number of stores and the frame to show. A block that only
 * shows a frame is written in one step instead. The macroblock records behind the block are not
 * touched here.
 */
#include "Decoder/native/NativeWriter.h"

namespace decoder {
namespace {

// A frame has one code as a picture and another as the content of a store.
NativeStructure ToNative(MbStructure structure, NativeStructure frame) {
    if (structure == kFrameMb) return frame;
    return structure == kTopFieldMb ? NativeStructure::TopField : NativeStructure::BottomField;
}

// Sizes are those of the frame even for a field; only `luma_pitch` and `chroma_pitch` follow the
// picture.
NativeGeometry ToNative(const FrameGeometry& frame, const CropWindow& crop, bool isField) {
    NativeGeometry geometry{};
    geometry.chroma_format_idc = frame.has_chroma ? 1 : 0;
    geometry.FrameHeightInMbs = frame.FrameHeightInMbs;
    geometry.PicWidthInMbs = frame.PicWidthInMbs;
    geometry.PicSizeInMbs = frame.FrameSizeInMbs();
    geometry.luma_width = geometry.frame_luma_pitch = frame.LumaWidth();
    geometry.chroma_width = geometry.frame_chroma_pitch = frame.ChromaWidth();
    // The lines of a field are every other line of the frame, so a frame pitch of 1920 gives a
    // field pitch of 3840.
    geometry.field_luma_pitch = 2 * geometry.frame_luma_pitch;
    geometry.field_chroma_pitch = 2 * geometry.frame_chroma_pitch;
    geometry.luma_pitch = isField ? geometry.field_luma_pitch : geometry.frame_luma_pitch;
    geometry.chroma_pitch = isField ? geometry.field_chroma_pitch : geometry.frame_chroma_pitch;
    geometry.crop = crop;
    return geometry;
}

// `current` is the structure of the picture that refers to the entry. The chroma offset depends on
// both, being nonzero only between fields of opposite parity.
NativeReference ToNative(const REF_LIST_ENTRY& entry, MbStructure current) {
    const auto& [luma, cb, cr] = entry.weights;
    return {entry.picture.store,
            ToNative(entry.picture.structure, NativeStructure::TopOfFrame),
            ChromaMvOffset(current, entry.picture.structure),
            entry.long_term,
            luma.weight,
            luma.offset,
            {cb.weight, cr.weight},
            {cb.offset, cr.offset},
            0};
}

// Such a weight leaves samples as they are: with a denominator of 5 that is a weight of 32 and an
// offset of 0.
bool IsNeutral(PredictionWeight weight, int log2Denom) { return weight.weight == 1 << log2Denom && weight.offset == 0; }

// Expects a zeroed table. Rows beyond the active count are not written, nor are the chroma columns
// of a monochrome stream.
void WriteWeights(const SliceHeader& header, const ListSyntax& list, NativeWeightTable& table) {
    for (int index = 0; index < list.num_ref_idx_active; ++index) {
        const ReferenceWeights& weights = list.weights[index];
        table.luma_weight_flag[index] = !IsNeutral(weights[0], header.luma_log2_weight_denom);
        table.luma_weight[index] = weights[0].weight;
        table.luma_offset[index] = weights[0].offset;
        if (!header.sps->geometry.has_chroma) continue;
        for (int plane : {0, 1}) {
            const PredictionWeight chroma = weights[1 + plane];
            // One flag serves both planes and is set if either has a weight of its own. It is only
            // ever raised, so that a neutral Cr does not undo what Cb has set.
            if (!IsNeutral(chroma, header.chroma_log2_weight_denom)) table.chroma_weight_flag[index] = 1;
            table.chroma_weight[index][plane] = chroma.weight;
            table.chroma_offset[index][plane] = chroma.offset;
        }
    }
}

int FirstMbRaster(const SliceHeader& header) {
    const int first = header.first_mb_in_slice;
    const int width = header.sps->geometry.PicWidthInMbs;
    // In an MBAFF frame the address counts pairs, and a row of pairs covers two macroblock rows.
    // With a width of 120, pair 130 is in pair row 1, column 10, so its top macroblock has the
    // index 1 * 2 * 120 + 10 = 250.
    return header.MbaffFrameFlag ? first / width * 2 * width + first % width : first;
}

}  // namespace

void WriteNativePictureHeader(const DECODER_PICTURE_CONTEXT& picture, const SliceHeader& header) {
    NATIVE_PICTURE_BLOCK& block = *picture.native_block;
    const DECODER_PPS_STRUCTURE& pps = *header.pps;
    BuildScalingTables(header.sps->scaling, pps.scaling, block.scaling);
    // The slice count starts at 0 and no store is shown yet, so this has to run before the first
    // WriteNativeSlice and before SealNativeBlock.
    block.coding = {ToNative(header.key.structure, NativeStructure::Frame),
                    NativeStoreIndex(picture.frame_store),
                    static_cast<int8_t>(picture.field_pairing),
                    kNoNativeStore,
                    0,
                    pps.constrained_intra_pred_flag,
                    header.MbaffFrameFlag,
                    {pps.chroma_qp_index_offset[0], pps.chroma_qp_index_offset[1]}};
    block.geometry = ToNative(header.sps->geometry, header.sps->crop, header.key.IsField());
}

// The count selects the next free record, and the caller must make sure that one of the
// kMaxNativeSlices is left. `mbs_decoded` stays 0 here; the returned reference lets the caller set
// it once the slice is decoded.
NativeSliceRecord& WriteNativeSlice(NATIVE_PICTURE_BLOCK& block, const SliceHeader& header, const RefPicLists& lists) {
    NativeSliceRecord& record = block.slices[block.coding.slice_count++];
    // Clears what an earlier picture may have left in this memory. WriteWeights and the unused
    // reference rows rely on the zeros.
    record = {};
    record.weighted_pred_flag = header.pps->weighted_pred_flag;
    record.weighted_bipred_idc = header.pps->weighted_bipred_idc;
    record.luma_log2_weight_denom = header.luma_log2_weight_denom;
    record.chroma_log2_weight_denom = header.chroma_log2_weight_denom;
    record.slice_type = static_cast<uint32_t>(header.slice_type);
    record.first_mb_raster = FirstMbRaster(header);
    for (int list : {0, 1}) {
        // The weight tables stay zero unless the weighting is explicit, while the reference
        // entries carry their weights in any case.
        if (header.weighting == Weighting::Explicit) WriteWeights(header, header.lists[list], record.weights[list]);
        record.num_ref_idx_active[list] = lists[list].length;
        for (int index = 0; index < lists[list].length; ++index)
            record.references[index][list] = ToNative(lists[list].entries[index], header.key.structure);
    }
    return record;
}

// Comes last, when the order counts of the store and the frame to show are known.
void SealNativeBlock(const DECODER_PICTURE_CONTEXT& picture, int storeCount, const DECODER_FRAME_STORE* toShow) {
    const DECODER_FRAME_STORE& store = *picture.frame_store;
    const PictureKey& key = picture.key;
    NativeFrameValues& frame = picture.native_block->frame;
    frame = {};
    // Adds the fields of the current picture if it is a reference, whether or not the store is
    // already marked with them.
    frame.reference_fields = store.short_term_marks | (key.is_reference ? FieldsOf(key.structure) : 0);
    frame.TopFieldOrderCnt = store.order.field[0];
    frame.BottomFieldOrderCnt = store.order.field[1];
    frame.PicOrderCnt = store.order.PicOrderCnt(key.structure);
    frame.frame_num = key.frame_num;
    frame.structure = ToNative(key.structure, NativeStructure::TopOfFrame);
    frame.store_count = storeCount;
    // Replaces the kNoNativeStore that WriteNativePictureHeader has put there.
    picture.native_block->coding.output_store_index = NativeStoreIndex(toShow);
}

void WriteHeaderOnlyBlock(NATIVE_PICTURE_BLOCK& block, const FrameGeometry& geometry,
                          const DECODER_FRAME_STORE& toShow) {
    block.coding = {};
    // The zero left by the line above would name the first store.
    block.coding.frame_store_index = kNoNativeStore;
    block.coding.output_store_index = NativeStoreIndex(&toShow);
    // The crop is that of the frame to show, which may differ from the current one. The pitches
    // are those of a frame.
    block.geometry = ToNative(geometry, toShow.crop, false);
    block.frame = {};
    // Makes the consumer skip reconstruction, so the scaling tables and slice records can keep
    // their old content.
    block.frame.header_only = 1;
}

}  // namespace decoder
