/*
 * Turns native picture blocks back into pictures. For each block it books a frame store, resolves
 * the reference lists of every slice against the stores, reconstructs the macroblocks, deblocks
 * the whole picture and then hands out the frame that the block names for showing. The stores and
 * the note of a field still without its partner live on from call to call, so each block builds on
 * what the earlier ones left. A reconstructor is allocated once for a fixed geometry, and blocks
 * of another size are refused.
 */
#include "Decoder/native/H264Recon.h"

#include <algorithm>
#include <new>
#include <utility>

#include "Decoder/H264VidDecode.h"
#include "Decoder/PictureContext.h"
#include "Decoder/deblock/Deblock.h"
#include "Decoder/dpb/RefPicLists.h"
#include "Decoder/dsp/DecoderDsp.h"
#include "Decoder/native/NativePictureBlock.h"
#include "Decoder/recon/ReconstructSlice.h"
#include "common/ErrorCodes.h"

namespace decoder {

// A store is busy from receiving a frame until that has been shown. Which are references is the decoder's affair.
struct SLICE_RECON_STRUCTURE {
    SLICE_RECON_STRUCTURE(const Allocator& allocator, const FrameGeometry& geometry, int capacity_)
        : capacity(capacity_),
          stores(allocator, geometry, FrameStores::Contents::SamplesOnly),
          deblock_records(allocator.NewArray<DeblockRecord>(geometry.FrameSizeInMbs(), "deblock_records")) {}

    // Never shrinks. A count above `capacity` is cut down to it without an error; the HasStore
    // checks then refuse an index beyond the end.
    void GrowTo(uint32_t storeCount) {
        while (stores.size() < std::min<int64_t>(storeCount, capacity)) stores.AddAuxFrame();
    }
    bool HasStore(int index) const { return index >= 0 && index < stores.size(); }

    // That of the allocation holding this object, so that FreeSliceRecon can release it from a
    // bare pointer.
    CallbackDeleter<SLICE_RECON_STRUCTURE> deleter;
    const int capacity;
    FrameStores stores;
    Buffer<DeblockRecord> deblock_records;
    // The picture-wide members are set once per block by ReconstructPicture, the lists and
    // weighting anew for each slice by PrepareReconSlice.
    ReconstructionParameters slice;
    StoredPicture missing_field;  // The other half of a field that has had no partner so far.
};

namespace {

// True if at least one sample is left between the two crops: with an extent of 16, crops of 8 and
// 7 pass (8 < 9), 8 and 8 do not. Negative crops are refused before the subtraction.
bool LeavesSamples(int before, int after, int extent) { return before >= 0 && after >= 0 && before < extent - after; }

bool Fits(const NATIVE_PICTURE_BLOCK& block, const FrameGeometry& geometry) {
    const NativeGeometry& own = block.geometry;
    // Fields and macroblock pairs split the rows of the frame in two, so both need an even height
    // in macroblocks.
    const bool interlaced = block.coding.picture_structure != NativeStructure::Frame || block.coding.MbaffFrameFlag;
    return static_cast<int>(own.PicWidthInMbs) == geometry.PicWidthInMbs &&
           static_cast<int>(own.FrameHeightInMbs) == geometry.FrameHeightInMbs &&
           (own.chroma_format_idc != 0) == geometry.has_chroma && !(interlaced && geometry.FrameHeightInMbs % 2 != 0) &&
           LeavesSamples(own.crop.left, own.crop.right, geometry.LumaWidth()) &&
           LeavesSamples(own.crop.top, own.crop.bottom, geometry.LumaHeight()) &&
           block.coding.slice_count <= kMaxNativeSlices;
}

// The store index must have passed HasStore, as it is used here unchecked.
REF_LIST_ENTRY ToEntry(const NativeReference& reference, const FrameStores& stores) {
    const auto weight = [](int32_t factor, int32_t offset) {
        return PredictionWeight{static_cast<int16_t>(factor), static_cast<int16_t>(offset)};
    };
    // References name a frame as TopOfFrame; that, like every code but the two field ones, becomes
    // kFrameMb.
    const MbStructure structure = ToMbStructure(reference.structure);
    return {{reference.frame_store_index, structure},
            reference.long_term != 0,
            {stores[reference.frame_store_index].samples.data(), structure},
            {weight(reference.luma_weight, reference.luma_offset),
             weight(reference.chroma_weight[0], reference.chroma_offset[0]),
             weight(reference.chroma_weight[1], reference.chroma_offset[1])}};
}

// Stops at the first bad entry and leaves `lists` half filled, so the caller must drop them on
// false.
bool ReadRefPicLists(const SLICE_RECON_STRUCTURE& recon, const NativeSliceRecord& record, const CodedPicture& picture,
                     RefPicLists& lists) {
    for (int list : {0, 1}) {
        const int length = record.num_ref_idx_active[list];
        // In an MBAFF frame each entry also stands for two fields in the field lists, which hold
        // 32. So 16 is the limit there.
        if (length < 0 || length > kMaxReferences / (picture.MbaffFrameFlag ? 2 : 1)) return false;
        lists[list].length = length;
        for (int index = 0; index < length; ++index) {
            const NativeReference& reference = record.references[index][list];
            // Fields may refer only to fields, and frames, MBAFF ones included, only to frames.
            const bool isField = ToMbStructure(reference.structure) != kFrameMb;
            if (!recon.HasStore(reference.frame_store_index) || isField != picture.IsField()) return false;
            lists[list].entries[index] = ToEntry(reference, recon.stores);
        }
    }
    return true;
}

int PrepareReconSlice(SLICE_RECON_STRUCTURE& recon, const NativeSliceRecord& record, const CodedPicture& picture) {
    // Both values are unsigned, so one upper bound on the larger covers them and makes the casts
    // to int below exact.
    if (std::max(record.luma_log2_weight_denom, record.chroma_log2_weight_denom) > kMaxLog2WeightDenom)
        return kErrorInvalidWeightedPred;
    RefPicLists lists;
    if (!ReadRefPicLists(recon, record, picture, lists)) return kErrorIllegalRefPicList;
    // Fills the lists that ReconstructSlice reads, with planes pointing into the stores. It has to
    // follow the checks, as it relies on valid store indices.
    ResolveRefPicLists(lists, recon.stores, picture, recon.slice.references);
    recon.slice.weighting = WeightingOf(static_cast<SliceType>(record.slice_type), record.weighted_pred_flag != 0,
                                        static_cast<int>(record.weighted_bipred_idc));
    recon.slice.luma_log2_weight_denom = static_cast<int>(record.luma_log2_weight_denom);
    recon.slice.chroma_log2_weight_denom = static_cast<int>(record.chroma_log2_weight_denom);
    return kSuccessful;
}

// As the decoder does, so that a lone field gives the same frame either way.
void ClearMissingField(SLICE_RECON_STRUCTURE& recon) {
    // The exchange empties the note first, so a second call does nothing.
    if (const StoredPicture field = std::exchange(recon.missing_field, {}))
        recon.stores.ClearField(recon.stores[field.store], field.structure);
}

int ReceivePicture(SLICE_RECON_STRUCTURE& recon, const NATIVE_PICTURE_BLOCK& block) {
    if (!Fits(block, recon.stores.geometry())) return kErrorInvalidParameter;
    // Must precede the check below, since the block may name a store that is only now being added.
    recon.GrowTo(block.frame.store_count);
    if (!recon.HasStore(block.coding.frame_store_index)) return kErrorNoInitialization;

    DECODER_FRAME_STORE& store = recon.stores[block.coding.frame_store_index];
    // Set for second fields too: they bring the count that was not yet known with the first.
    store.order = {{block.frame.TopFieldOrderCnt, block.frame.BottomFieldOrderCnt}};
    // The partner has arrived, so nothing is missing any more. The store is rightly busy since the
    // first field, hence the return before the IsFree check.
    if (static_cast<FieldPairing>(block.coding.field_pairing) == FieldPairing::SecondField) {
        recon.missing_field = {};
        return kSuccessful;
    }
    // Any other picture means that the noted field stays alone. Its other half is cleared now,
    // before this picture can refer to it.
    ClearMissingField(recon);
    if (!store.IsFree()) return kErrorNoFreeBuffer;
    // Keeps the store busy until ShowFrame sets it to Done.
    store.output = OutputState::Waiting;
    store.FrameNum = block.frame.frame_num;
    store.crop = block.geometry.crop;
    const MbStructure structure = ToMbStructure(block.coding.picture_structure);
    // After a top field in store 3 this notes the bottom field of store 3, until a second field
    // comes or the frame has to be completed without it.
    if (structure != kFrameMb) recon.missing_field = {store.index, OppositeField(structure)};
    return kSuccessful;
}

int ReconstructPicture(SLICE_RECON_STRUCTURE& recon, NATIVE_PICTURE_BLOCK& block) {
    if (int error = ReceivePicture(recon, block)) return error;
    const NativePictureCoding& coding = block.coding;
    // The picture is only a view: samples belong to the store, deblocking records to the
    // reconstructor and macroblock records to the block.
    CodedPicture picture =
        recon.stores.geometry().Picture(ToMbStructure(coding.picture_structure), coding.MbaffFrameFlag != 0,
                                        recon.stores[coding.frame_store_index].samples.data());
    picture.deblock_records = recon.deblock_records.data();
    picture.native_records = block.Records();

    const DspTable& dsp = DecoderDspTable();
    recon.slice.dsp = &dsp;
    recon.slice.single_list_kernels = recon.slice.bi_predictive_kernels = &dsp.prediction.LumaInterp;
    // Points into the caller's block, so it holds only during this call.
    recon.slice.scaling = &block.scaling;
    recon.slice.chroma_qp_index_offset = {coding.chroma_qp_index_offset[0], coding.chroma_qp_index_offset[1]};
    for (const NativeSliceRecord& record : std::span(block.slices).first(coding.slice_count)) {
        if (int error = PrepareReconSlice(recon, record, picture)) return error;
        if (int error = ReconstructSlice(picture, recon.slice, record.first_mb_raster, record.mbs_decoded))
            return error;
    }
    // Waits for all slices, because intra prediction needs unfiltered neighbours and edges between
    // slices are filtered as well.
    DeblockPictureRecon(picture, recon.slice.chroma_qp_index_offset, dsp);
    return kSuccessful;
}

int ShowFrame(SLICE_RECON_STRUCTURE& recon, int index, H264_OUTPUT_PICTURE_INFO& info) {
    // Nothing to show is a success; `picture_available` then stays false.
    if (index == kNoNativeStore) return kSuccessful;
    if (!recon.HasStore(index)) return kErrorNoInitialization;
    // A frame shown with only one field gets its other half cleared before its planes are handed
    // out.
    if (index == recon.missing_field.store) ClearMissingField(recon);
    recon.stores.GetCroppedFramePlanes(recon.stores[index], info);
    recon.stores[index].output = OutputState::Done;
    return kSuccessful;
}

int ToGeometry(const SliceReconParams& params, FrameGeometry& geometry) {
    // Rounds up to whole macroblocks: 1080 lines give (1080 + 15) / 16 = 68. The sum is taken in
    // 64 bits, as a size near the 32-bit limit would wrap to a small one.
    const auto inMbs = [](uint32_t samples) { return (uint64_t{samples} + kMbSize - 1) / kMbSize; };
    const uint64_t sizeInMbs = inMbs(params.luma_width) * inMbs(params.luma_height);
    if (sizeInMbs == 0 || sizeInMbs > kMaxFrameSizeInMbs) return kErrorInvalidResolution;
    const bool hasChroma = params.chroma_width != 0;
    // Chroma as wide or as high as luma would be 4:4:4 or 4:2:2; only 4:2:0 and monochrome are
    // taken. A chroma width of 0 means monochrome, whatever the height.
    if (hasChroma && (params.chroma_width == params.luma_width || params.chroma_height == params.luma_height))
        return kErrorInvalidChromaFormat;
    geometry = {static_cast<int>(inMbs(params.luma_width)), static_cast<int>(inMbs(params.luma_height)), hasChroma};
    return kSuccessful;
}

}  // namespace

int AllocSliceRecon(MemAllocCallback allocate, MemFreeCallback release, H264_OUTPUT_PICTURE_INFO& info,
                    SLICE_RECON_STRUCTURE*& handle, const SliceReconParams& params) try {
    handle = nullptr;
    // Added in 64 bits, so that two large counts cannot wrap to a sum below the limit.
    const uint64_t capacity = uint64_t{params.initial_frames} + params.further_frames;
    if (capacity > kMaxFrameStores) return kErrorMaxBufferSize;
    FrameGeometry geometry;
    if (int error = ToGeometry(params, geometry)) return error;

    const Allocator allocator = allocate && release ? Allocator(allocate, release) : Allocator();
    auto recon =
        allocator.New<SLICE_RECON_STRUCTURE>("SLICE_RECON_STRUCTURE", allocator, geometry, static_cast<int>(capacity));
    // Copied in while the smart pointer still owns the object. If GrowTo throws, that pointer
    // frees everything and `handle` stays null.
    recon->deleter = recon.get_deleter();
    recon->GrowTo(params.initial_frames);
    DescribeGeometry(geometry, info);
    handle = recon.release();
    return kSuccessful;
} catch (const std::bad_alloc&) {
    return kErrorInMemoryAllocation;
}

int FreeSliceRecon(SLICE_RECON_STRUCTURE* recon) {
    if (!recon) return kSuccessful;
    // Copied out first, because the original is destroyed along with the object.
    const auto deleter = recon->deleter;
    deleter(recon);
    return kSuccessful;
}

int SliceReconGetParam(int32_t code, uint32_t* value, const SLICE_RECON_STRUCTURE* recon) {
    if (!value || !recon) return kErrorNullArgument;
    if (code != kParamDecodeFlags) return kErrorUnsupportedParamType;
    *value = kAllDecodeFlags;
    return kSuccessful;
}

int ReconstructSliceRecon(H264_OUTPUT_PICTURE_INFO& info, SLICE_RECON_STRUCTURE* recon) try {
    // Cleared before anything can fail, so that an error never leaves the picture of an earlier
    // call in `info`.
    info.picture_available = false;
    info.planes = {};
    if (!recon || !info.caller_buffer) return kErrorNullArgument;
    NATIVE_PICTURE_BLOCK& block = *info.caller_buffer;
    // A block with only a header skips reconstruction and goes straight to showing its store.
    if (!block.frame.header_only)
        if (int error = ReconstructPicture(*recon, block)) return error;
    return ShowFrame(*recon, block.coding.output_store_index, info);
} catch (const std::bad_alloc&) {
    return kErrorInMemoryAllocation;
}

}  // namespace decoder
