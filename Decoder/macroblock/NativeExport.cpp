/*
 * Copies each parsed macroblock into the picture's array of native records, which hold one entry
 * per macroblock in raster order. All records are first blanked by MarkNativeRecordsUndecoded;
 * Export then fills one per call and relies on that blank state for whatever it does not write. It
 * also chains the records in the order of the calls and points each at its neighbours in the same
 * slice. PCM macroblocks leave early, with samples in place of levels.
 */
#include "Decoder/macroblock/NativeExport.h"

#include <algorithm>
#include <array>

namespace decoder {
namespace {

// Neighbour slots: the macroblock itself, then left, above, above right and above left.
constexpr std::array<std::array<int, 2>, 5> kSlotOffsets = {{{0, 0}, {-1, 0}, {0, -1}, {1, -1}, {-1, -1}}};
constexpr int kLeftSlot = 1;
constexpr int kAboveSlot = 2;
// With MBAFF the same five pairs follow, first their top and then their bottom macroblocks.
constexpr int kFirstTopSlot = 6;
// With MBAFF the left pair thus has its top macroblock in slot 7 and its bottom one in slot 13.
constexpr int kFirstBottomSlot = 12;

constexpr uint8_t kCabacPcmPattern = 0xFF;
// Bits 16, 17 and 26. The exported mask leaves them out, though the levels of these blocks are
// still copied.
constexpr uint32_t kDcBlockBits = kChromaDcBlocks | BlockBits(kLumaDcBlock);

// Direct macroblocks are merged with other B inter ones. A P skip in a frame macroblock with a
// zero vector gets a kind of its own; looking at one vector is enough, because a P skip has the
// same vector everywhere.
uint16_t NativeKind(const Macroblock& mb) {
    if (mb.mb_kind == kMbBDirect) return kMbBInter;
    const bool isCopy = mb.mb_kind == kMbPSkip && !mb.position.IsField() && mb.inter.mv[0][0] == MotionVector{};
    return isCopy ? kNativeStillPSkip : uint16_t{mb.mb_kind};
}

// Intra macroblocks have a fixed code per kind.
uint8_t NativeMbType(const Macroblock& mb) {
    switch (mb.mb_kind) {
        case kMbIntra4x4: return 25;
        case kMbIntra8x8: return 13;
        case kMbIntra16x16: return 30;
        case kMbPcm: return 50;
        default: return mb.mb_type;
    }
}

// `luma_y` counts rows within the macroblock's own frame or field, `luma_offset` samples within
// the frame's plane. An MBAFF field macroblock with mb_y 5 has own_row 2 and so luma_y 32.
void ExportPosition(const CodedPicture& picture, const MbPosition& position, DECODER_MB_STRUCTURE& record) {
    record.mb_x = position.mb_x;
    record.mb_y = position.mb_y;
    record.mb_structure = position.structure;
    record.luma_y = kMbSize * position.own_row;
    record.luma_offset = static_cast<uint32_t>(position.Offset(picture.LumaWidth(), kMbSize));
}

void ExportIntra(const Macroblock& mb, DECODER_MB_STRUCTURE& record) {
    const IntraParameters& intra = mb.intra;
    record.intra_avail_left = intra.available.left;
    record.intra_avail_top = intra.available.top;
    record.intra_avail_topright = intra.available.topright;
    record.intra_avail_topleft = intra.available.topleft;
    record.intra_chroma_pred_mode = intra.intra_chroma_pred_mode;
    if (mb.mb_kind == kMbIntra16x16)
        record.Intra16x16PredMode = intra.Intra16x16PredMode;
    else
        std::ranges::copy(intra.intra_pred_modes, record.intra_pred_modes);
}

void ExportMotion(const CurrentMb& current, DECODER_MB_STRUCTURE& record) {
    // Intra macroblocks never compute implicit weights, so theirs may be left over from an earlier
    // macroblock.
    const bool implicit = current.slice.reconstruction.weighting == Weighting::Implicit && !current.mb.IsIntra();
    for (int block = 0; block < kLumaBlocks; ++block) {
        for (int list = 0; list < 2; ++list) {
            // Records go by luma4x4BlkIdx, where four consecutive blocks form a quadrant, while
            // vectors are kept in raster order: block 4 takes the reference index of quadrant 1
            // and the vector at raster position 2.
            record.ref_idx[list][block] = current.context->ref_idx[list][block / 4];
            record.mv[list][block] = current.motion->mv[list][kBlkIdxToRaster[block]];
        }
        record.implicit_weight[block] =
            implicit ? current.mb.inter.implicit_weight[block / 4] : int16_t{InterParameters::kEqualWeights};
    }
}

void ExportLevels(const Macroblock& mb, DECODER_MB_STRUCTURE& record) {
    record.coeff_mask = mb.coeff_mask & ~kDcBlockBits;
    // Blocks without a bit are skipped, as their storage may hold leftovers; in the record they
    // stay zero.
    for (int block = 0; block < kCoefficientBlocks; ++block)
        if (mb.HasLevels(block)) std::copy_n(mb.Levels(block), 16, record.coeffs[block]);
}

// Sample bytes take the place of levels, 16 to a block: 256 without chroma, 384 with it. The
// pattern replaces the one Export has set.
void ExportPcm(const CurrentMb& current, DECODER_MB_STRUCTURE& record) {
    record.coded_block_pattern = current.slice.entropy_coding_mode_flag ? kCabacPcmPattern : 0;
    for (int i = 0; i < PcmBytes(current.slice.picture.has_chroma); ++i)
        record.coeffs[NativePcmBlock(i)][i % 16] = current.mb.pcm_samples[i];
}

}  // namespace

// Macroblocks that are never exported keep these values: no slice, no successor, no neighbours and
// no deblocking.
void MarkNativeRecordsUndecoded(const CodedPicture& picture) {
    for (int i = 0; i < picture.MbCount(); ++i) {
        DECODER_MB_STRUCTURE& record = picture.native_records[i] = {};
        record.next_mb_addr = -1;
        record.slice_num = -1;
        record.mb_kind = kMbPSkip;
        record.disable_deblocking_filter_idc = static_cast<uint32_t>(DeblockMode::Off);
    }
}

// The record is still as `MarkNativeRecordsUndecoded` left it.
void NativeExporter::Export(const CurrentMb& current) {
    const Macroblock& mb = current.mb;
    const int index = mb.position.mb_y * slice_.picture.PicWidthInMbs + mb.position.mb_x;
    DECODER_MB_STRUCTURE& record = slice_.picture.native_records[index];
    // The link is made when the successor arrives, so the last record keeps -1. Calls must
    // therefore come in decoding order.
    if (previous_) previous_->next_mb_addr = index;
    previous_ = &record;

    record.slice_num = slice_.slice_index;
    record.mb_field_decoding_flag = current.mb_field_decoding_flag;
    record.mb_kind = NativeKind(mb);
    record.mb_type = NativeMbType(mb);
    record.QPY = mb.qp[0];
    record.transform_size_8x8_flag = mb.transform_size_8x8_flag;
    record.coded_block_pattern = mb.coded_block_pattern;
    record.disable_deblocking_filter_idc = static_cast<uint32_t>(slice_.deblocking.mode);
    record.FilterOffsetA = slice_.deblocking.FilterOffsetA;
    record.FilterOffsetB = slice_.deblocking.FilterOffsetB;
    // The default for macroblocks without modes per block; ExportIntra overwrites it and so has to
    // run later.
    std::ranges::fill(record.intra_pred_modes, kIntraNxNDcMode);
    ExportPosition(slice_.picture, mb.position, record);
    LinkNeighbours(mb.position, record);
    ExportMotion(current, record);
    if (mb.mb_kind == kMbPcm) return ExportPcm(current, record);
    if (mb.IsIntra()) ExportIntra(mb, record);
    ExportLevels(mb, record);
}

void NativeExporter::LinkNeighbours(const MbPosition& position, DECODER_MB_STRUCTURE& record) const {
    const CodedPicture& picture = slice_.picture;
    const int rowsTogether = picture.MbaffFrameFlag ? 2 : 1;
    const int firstSlot = picture.MbaffFrameFlag ? kFirstTopSlot : 0;
    for (int slot = 0; slot < std::ssize(kSlotOffsets); ++slot) {
        const int x = position.mb_x + kSlotOffsets[slot][0];
        // With MBAFF, rows count macroblock pairs: mb_y 4 and 5 both give pair row 2.
        const int row = position.mb_y / rowsTogether + kSlotOffsets[slot][1];
        // The slot stays null, which is how a neighbour outside the slice is told.
        if (!finder_.InSlice(x, row)) continue;
        const DECODER_MB_STRUCTURE* top = &picture.native_records[row * rowsTogether * picture.PicWidthInMbs + x];
        record.neighbours[firstSlot + slot] = top;
        // A top macroblock does not link the bottom one of its own pair, which is decoded after
        // it. A bottom macroblock finds its partner in slot 6 and itself in slot 12.
        if (picture.MbaffFrameFlag && top != &record)
            record.neighbours[kFirstBottomSlot + slot] = top + picture.PicWidthInMbs;
    }
    // With MBAFF these tell of the pairs to the left and above, alike for both macroblocks of a
    // pair.
    record.left_available = record.neighbours[firstSlot + kLeftSlot] != nullptr;
    record.top_available = record.neighbours[firstSlot + kAboveSlot] != nullptr;
}

}  // namespace decoder
