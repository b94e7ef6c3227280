/*
 * Rebuilds a run of macroblocks from the records a picture stores natively, following the link
 * that one record holds to the next. NativeImporter checks a record and converts it into a single
 * reused Macroblock, which the Reconstructor consumes before the next import overwrites it. The
 * first record that fails a check ends the run with its error code, after the macroblocks before
 * it have been handed on.
 */
#include "Decoder/recon/ReconstructSlice.h"

#include <algorithm>
#include <array>

#include "Decoder/macroblock/MbTypes.h"
#include "Decoder/macroblock/NativeRecord.h"
#include "Decoder/recon/IntraPrediction.h"
#include "Decoder/recon/Reconstructor.h"
#include "common/ErrorCodes.h"

namespace decoder {
namespace {

// Whatever a record claims, nothing outside the picture is available.
void ConfineToPicture(IntraAvailability& available, const MbPosition& position, int PicWidthInMbs, MbKind kind) {
    // Bits are only cleared here: a neighbour that the record withholds stays withheld, even
    // inside the picture.
    if (position.mb_x == 0) {
        available.left &= ~kLeftColumnBlocks;
        available.topleft &= ~kLeftColumnBlocks;
    }
    if (position.own_row == 0) {
        available.top &= ~kTopRowBlocks;
        available.topleft &= ~kTopRowBlocks;
        available.topright &= ~kTopRowBlocks;
    }
    // An 8x8 block goes by the index of its first 4x4 block, so its right column is 4 and 12. With
    // 4x4 blocks the column is 5, 7, 13 and 15.
    const uint32_t rightColumn = kind == kMbIntra8x8 ? BlockBits(4, 12) : BlockBits(5, 7, 13, 15);
    if (position.mb_x == PicWidthInMbs - 1) available.topright &= ~rightColumn;
}

// Turns native records back into parsed macroblocks.
class NativeImporter {
public:
    NativeImporter(const CodedPicture& picture, const ReconstructionParameters& parameters)
        : picture_(picture), parameters_(parameters) {
        // The macroblock refers to arrays of this object, so a copied importer would still refer
        // to the arrays of the first.
        mb_.inter.ref_idx = refIdx_;
        mb_.inter.mv = mv_;
        mb_.pcm_samples = pcm_.data();
    }

    const Macroblock& Imported() const { return mb_; }

    // Returns an error code.
    int Import(int index) {
        // The index must lie inside the picture, which the caller checks. In a picture 120
        // macroblocks wide, index 250 is column 10 of row 2.
        const DECODER_MB_STRUCTURE& record = picture_.native_records[index];
        if (record.QPY > h264::kMaxQp) return kErrorInBitstream;
        mb_.position = MbPosition(picture_, index % picture_.PicWidthInMbs, index / picture_.PicWidthInMbs,
                                  picture_.MbaffFrameFlag && record.mb_field_decoding_flag != 0);
        // From here on a still P skip is handled like any other P skip. An unknown kind passes the
        // cast and is refused by the switch.
        mb_.mb_kind = record.mb_kind == kNativeStillPSkip ? kMbPSkip : static_cast<MbKind>(record.mb_kind);
        mb_.qp = PlaneQps(record.QPY, parameters_.chroma_qp_index_offset);
        switch (mb_.mb_kind) {
            case kMbPcm: return ImportPcm(record);
            case kMbIntra4x4:
            case kMbIntra8x8:
            case kMbIntra16x16: return ImportIntra(record);
            case kMbPInter:
            case kMbPSkip:
            case kMbBInter:
            case kMbBSkip: return ImportInter(record);
            default: return kErrorInBitstream;
        }
    }

private:
    int ImportPcm(const DECODER_MB_STRUCTURE& record) {
        for (int i = 0; i < PcmBytes(true); ++i)
            pcm_[i] = static_cast<uint8_t>(record.coeffs[NativePcmBlock(i)][i % 16]);
        return kSuccessful;
    }

    int ImportIntra(const DECODER_MB_STRUCTURE& record) {
        // The predictors index function tables by mode without a check: a chroma mode of 4 would
        // read past a table of four. All the modes are checked, whichever intra kind uses them.
        if (std::ranges::max(record.intra_pred_modes) >= kIntraNxNModes ||
            record.Intra16x16PredMode >= kIntra16x16Modes || record.intra_chroma_pred_mode >= kIntraChromaModes)
            return kErrorInvalidPredictionMode;
        IntraParameters& intra = mb_.intra;
        std::ranges::copy(record.intra_pred_modes, intra.intra_pred_modes.begin());
        intra.Intra16x16PredMode = static_cast<uint8_t>(record.Intra16x16PredMode);
        intra.intra_chroma_pred_mode = record.intra_chroma_pred_mode;
        intra.available = {record.intra_avail_left, record.intra_avail_top, record.intra_avail_topright,
                           record.intra_avail_topleft};
        ConfineToPicture(intra.available, mb_.position, picture_.PicWidthInMbs, mb_.mb_kind);
        // The kind decides the transform size here, not the record's flag.
        ImportLevels(record, mb_.mb_kind == kMbIntra8x8);
        return kSuccessful;
    }

    int ImportInter(const DECODER_MB_STRUCTURE& record) {
        InterParameters& inter = mb_.inter;
        // The position must be set by now, since its structure selects the lists that the indices
        // are checked against.
        const ReferenceLists& lists = parameters_.references[mb_.position.structure];
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            // The first block of a quadrant speaks for all four. A negative index means that the
            // list is unused, and one list must be used: with two entries in list 0, the pair (1,
            // -1) passes, while (2, -1) and (-1, -1) fail.
            const int refIdxL0 = refIdx_[0][quadrant] = record.ref_idx[0][4 * quadrant];
            const int refIdxL1 = refIdx_[1][quadrant] = record.ref_idx[1][4 * quadrant];
            if ((refIdxL0 < 0 && refIdxL1 < 0) || refIdxL0 >= lists.count[0] || refIdxL1 >= lists.count[1])
                return kErrorInBitstream;
            inter.implicit_weight[quadrant] = std::clamp<int16_t>(record.implicit_weight[4 * quadrant], -64, 128);
        }
        for (int list = 0; list < 2; ++list)
            for (int block = 0; block < kLumaBlocks; ++block)
                mv_[list][kBlkIdxToRaster[block]] = record.mv[list][block];
        // All sixteen vectors of both lists are filled in, so the smallest partitioning describes
        // any macroblock, however it was split.
        inter.partitioning = Partitioning::Blocks4x4;
        mb_.mb_type = std::min<uint8_t>(record.mb_type, kMbTypeB8x8);
        if ((mb_.mb_kind & (kMbPSkip | kMbBSkip)) != 0) return ImportNoLevels();
        ImportLevels(record, record.transform_size_8x8_flag != 0);
        return kSuccessful;
    }

    // A skipped macroblock has no residual, whatever its record claims.
    int ImportNoLevels() {
        // The levels of an earlier macroblock may remain in place, so the mask and pattern must
        // both say that there are none.
        mb_.transform_size_8x8_flag = false;
        mb_.coded_block_pattern = 0;
        mb_.coeff_mask = 0;
        return kSuccessful;
    }

    // DC blocks have no bit in a record's mask: the kind and the pattern tell whether they are there.
    void ImportLevels(const DECODER_MB_STRUCTURE& record, bool transform8x8) {
        mb_.transform_size_8x8_flag = transform8x8;
        // Without chroma, the pattern loses its chroma bits before the test below. Those bits lie
        // above the luma bits, so one comparison covers DC alone and DC with AC: 0x2F passes it,
        // 0x0F does not.
        mb_.coded_block_pattern = record.coded_block_pattern & (picture_.has_chroma ? 0x3F : kCbpLuma);
        mb_.coeff_mask = record.coeff_mask;
        if (mb_.coded_block_pattern >= kCbpChromaDc) mb_.coeff_mask |= kChromaDcBlocks;
        if (mb_.mb_kind == kMbIntra16x16) mb_.coeff_mask |= BlockBits(kLumaDcBlock);
        // Absent blocks are zeroed, as the macroblock is reused and would otherwise keep old
        // levels. The mask must be complete first, DC bits included.
        for (int block = 0; block < kCoefficientBlocks; ++block)
            for (int i = 0; i < 16; ++i) mb_.Levels(block)[i] = mb_.HasLevels(block) ? record.coeffs[block][i] : 0;
    }

    const CodedPicture& picture_;
    const ReconstructionParameters& parameters_;
    Macroblock mb_{};
    int8_t refIdx_[2][4]{};
    MotionVector mv_[2][kLumaBlocks]{};
    std::array<uint8_t, PcmBytes(true)> pcm_{};
};

}  // namespace

int ReconstructSlice(const CodedPicture& picture, const ReconstructionParameters& parameters, int first_mb_raster,
                     int mb_count) {
    NativeImporter importer(picture, parameters);
    Reconstructor reconstructor(picture, parameters);
    int index = first_mb_raster;
    // A negative link ends the chain successfully. The cap on the count ends a chain that loops:
    // in a picture of 99 macroblocks, records 5 and 6 linking to each other stop after at most 99
    // steps.
    for (int remaining = std::min(mb_count, picture.MbCount()); remaining > 0 && index >= 0; --remaining) {
        // Checked before the record is read, since a link may hold any value.
        if (index >= picture.MbCount()) return kErrorInvalidMbAddress;
        if (int error = importer.Import(index)) return error;
        reconstructor.Reconstruct(importer.Imported());
        index = picture.native_records[index].next_mb_addr;
    }
    return kSuccessful;
}

}  // namespace decoder
