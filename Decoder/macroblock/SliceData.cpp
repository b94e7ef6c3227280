/*
 * Decodes the macroblocks of a slice in address order, from entropy-coded bits to samples or
 * native records. For each one the neighbours are set up first, then the skip flag is read, the
 * syntax parsed or the skipped macroblock filled in, and the result handed to the deblocking
 * record and to the reconstructor or exporter. The parts share one `current_`, which is
 * overwritten from macroblock to macroblock, so the order of these steps matters. The picture's
 * deblocking records also settle which slice owns a macroblock.
 */
#include "Decoder/macroblock/SliceData.h"

#include <algorithm>
#include <atomic>

#include "Decoder/macroblock/CabacReader.h"
#include "Decoder/macroblock/CavlcReader.h"
#include "Decoder/macroblock/MacroblockLayer.h"
#include "Decoder/macroblock/NativeExport.h"
#include "Decoder/recon/Prefetcher.h"
#include "Decoder/recon/Reconstructor.h"
#include "common/ErrorCodes.h"

namespace decoder {
namespace {

// Walks the macroblocks of one slice; an MBAFF frame is walked by pairs.
template <typename Reader>
class SliceDecoder {
public:
    // Members are initialised in the order of their declaration, and the reader and the layer take
    // references to members before them, so that order must stay. The remainder maps slice index
    // 65535 to 0, which keeps the number apart from `kNoSlice`.
    SliceDecoder(const SliceParameters& slice, const BITSTREAM_READER& bits,
                 std::span<DECODER_MB_CONTEXT> neighbour_buffer)
        : slice_(slice),
          picture_(slice.picture),
          finder_(slice, neighbour_buffer),
          current_(slice),
          reader_(bits, current_),
          layer_(reader_, current_),
          reconstructor_(slice.picture, slice.reconstruction),
          prefetcher_(slice),
          exporter_(slice, finder_),
          sliceNum_(static_cast<uint16_t>(slice.slice_index % DeblockRecord::kNoSlice)) {}

    // With MBAFF an address counts pairs, so the end is halved. The count of finished macroblocks
    // is returned on failure too.
    SliceResult DecodeSliceMBs() {
        const int width = picture_.PicWidthInMbs;
        const int end = picture_.MbaffFrameFlag ? picture_.MbCount() / 2 : picture_.MbCount();
        int row = 0;
        int previous = -1;
        // The row catches up in a loop because the first address or a slice group can lie several
        // rows on: with a width of 120, address 250 gives row 2 and column 10.
        for (int address = slice_.first_mb_in_slice; address < end; address = NextMbAddress(address, end)) {
            while (address >= (row + 1) * width) ++row;
            const int x = address - row * width;
            // At address 0 `previous` is -1 and would match, so the test of `x` also covers the
            // start of the picture.
            const bool followsLeft = x > 0 && previous == address - 1;
            if (int error = picture_.MbaffFrameFlag ? DecodePair(x, row) : DecodeSingle(x, row, followsLeft))
                return {error, mbsDecoded_};
            if (reader_.DecodeEndOfSliceFlag()) break;
            previous = address;
        }
        return {kSuccessful, mbsDecoded_};
    }

private:
    // When the group has no further macroblock, the search stops at `groups + end`, so the result
    // is `end` and the walk finishes. With groups 0 1 1 0, address 0 is followed by 3.
    int NextMbAddress(int address, int end) const {
        const uint8_t* groups = slice_.slice_group_map;
        if (!groups) return address + 1;
        return static_cast<int>(std::find(groups + address + 1, groups + end, groups[address]) - groups);
    }

    bool IsSkipped() { return slice_.slice_type != SliceType::I && reader_.DecodeMbSkipFlag(); }

    // `followsLeft`: the macroblock on the left is the one decoded last.
    int DecodeSingle(int x, int y, bool followsLeft) {
        // `current_` still points to the records of the macroblock decoded last, which is now the
        // one on the left; `DecodeMacroblock` moves it on only later.
        if (followsLeft)
            finder_.MoveRight(x, y, {current_.context, current_.motion}, current_.neighbours);
        else
            finder_.SetupNeighbours(x, y, current_.neighbours);
        return DecodeMacroblock(MbPosition(picture_, x, y, false), IsSkipped());
    }

    // The field flag comes with the first macroblock of the pair that is not skipped, yet a skipped top macroblock
    // needs it too. Until it is read, or if it never is, the pair takes after its neighbours (7.3.4, 7.4.4).
    int DecodePair(int x, int pairRow) {
        const int top = 2 * pairRow;
        const int bottom = top + 1;
        const NeighbourMb leftPair = finder_.FindPair(x - 1, pairRow)[0];
        const NeighbourMb upperPair = finder_.FindPair(x, pairRow - 1)[0];
        // A reference, so that each `moveTo` uses the latest value of the flag.
        bool& field = current_.mb_field_decoding_flag;
        const auto moveTo = [&](int y) { finder_.SetupNeighboursMbaff(x, y, field, current_.neighbours); };

        field = (leftPair.IsAvailable() ? leftPair : upperPair)->mb_field_decoding_flag;
        moveTo(top);
        const bool topSkipped = IsSkipped();
        bool bottomSkipped = false;
        if (topSkipped) {
            // The bottom skip flag is read before the top macroblock is decoded. In a frame pair
            // the top one is its neighbour above, and that context would still hold a macroblock
            // from an earlier row, as the rows are reused.
            finder_.Context(x, top)->mb_kind = kMbPSkip;
            moveTo(bottom);
            bottomSkipped = IsSkipped();
        }
        // If both are skipped no flag is read and the inferred value stands.
        if (!bottomSkipped) field = reader_.DecodeMbFieldFlag(leftPair, upperPair);

        // The neighbours may now be those of the bottom macroblock, or belong to the wrong kind of
        // pair, so they are set up again.
        moveTo(top);
        if (int error = DecodeMacroblock(MbPosition(picture_, x, top, field), topSkipped)) return error;
        moveTo(bottom);
        // After a skipped top macroblock this flag has already been read, and a second read would
        // consume the wrong bits.
        if (!topSkipped) bottomSkipped = IsSkipped();
        return DecodeMacroblock(MbPosition(picture_, x, bottom, field), bottomSkipped);
    }

    int DecodeMacroblock(const MbPosition& position, bool skipped) {
        DeblockRecord& record = picture_.deblock_records[position.mb_y * picture_.PicWidthInMbs + position.mb_x];
        // Claiming comes before anything is written for the macroblock, since another slice may
        // own its records and samples.
        if (!Claim(record)) return kErrorInBitstream;
        prefetcher_.Advance(position.mb_x, position.mb_y);
        current_.mb.position = position;
        current_.context = finder_.Context(position.mb_x, position.mb_y);
        current_.motion = finder_.Motion(position.mb_x, position.mb_y);
        current_.references = &slice_.reconstruction.references[position.structure];

        const int error = skipped ? kSuccessful : layer_.ParseCoded();
        if (error && slice_.slice_type == SliceType::I) return error;
        if (reader_.Overran()) return kErrorInBitstream;
        if (skipped || error) layer_.FillSkipped();
        // The reference indices are known only after parsing or filling in, and must be checked
        // before samples are predicted from them.
        if (slice_.has_missing_references && PredictsFromMissing()) return kErrorPictureNotFound;

        Describe(current_.mb, record);
        if (picture_.native_records)
            exporter_.Export(current_);
        else
            reconstructor_.Reconstruct(current_.mb);
        // Reached only on success, so a macroblock that fails is not counted.
        ++mbsDecoded_;
        return kSuccessful;
    }

    bool PredictsFromMissing() const {
        for (int list : {0, 1})
            for (int quadrant = 0; quadrant < 4; ++quadrant) {
                // Negative indices mark a list the quadrant does not use. The comparison with
                // `count` comes before the entry is read.
                const int ref_idx = current_.context->ref_idx[list][quadrant];
                if (ref_idx >= 0 && ref_idx < current_.references->count[list] &&
                    current_.references->entries[list][ref_idx].missing)
                    return true;
            }
        return false;
    }

    // Slices of a damaged stream may overlap. The first to reach a macroblock owns it, with its records and samples.
    bool Claim(DeblockRecord& record) const {
        uint16_t expected = DeblockRecord::kNoSlice;
        // The exchange lets just one of several threads replace `kNoSlice`. It is the strong form
        // because a weak one may fail without cause, which would look like an overlap. Relaxed
        // order suffices to pick a winner.
        if (slice_.concurrent)
            return std::atomic_ref(record.slice_num)
                .compare_exchange_strong(expected, sliceNum_, std::memory_order_relaxed);
        if (record.slice_num != expected) return false;
        record.slice_num = sliceNum_;
        return true;
    }

    // The slice number is left alone, as `Claim` has already stored it. The coefficient mask
    // changes from block order to raster order: luma block 2, in column 0 of row 1, becomes bit 4.
    void Describe(const Macroblock& mb, DeblockRecord& record) const {
        record.mb_kind = mb.mb_kind;
        record.coded_blocks = RasterMask(mb.coeff_mask);
        record.qp = mb.qp;
        record.settings = slice_.deblocking;
        record.partitioning = mb.inter.partitioning;
        record.transform_size_8x8_flag = mb.transform_size_8x8_flag;
        record.mb_field_decoding_flag = current_.mb_field_decoding_flag;
    }

    const SliceParameters& slice_;
    const CodedPicture picture_;
    NeighbourFinder finder_;
    CurrentMb current_;
    Reader reader_;
    MacroblockLayer<Reader> layer_;
    Reconstructor reconstructor_;
    Prefetcher prefetcher_;
    NativeExporter exporter_;
    const uint16_t sliceNum_;  // What the deblocking records of its macroblocks hold, never `kNoSlice`.
    int mbsDecoded_ = 0;
};

}  // namespace

// Must run before the first slice of a picture, because `Claim` accepts only records that hold
// `kNoSlice`.
void MarkMacroblocksUndecoded(const CodedPicture& picture) {
    static constexpr DeblockRecord kUndecoded;
    for (int i = 0, count = picture.MbCount(); i < count; ++i) picture.deblock_records[i] = kUndecoded;
    if (picture.native_records) MarkNativeRecordsUndecoded(picture);
}

// The entropy coder is chosen once per slice, as a template argument, so the macroblock loop does
// not test for it. The buffer needs room for four macroblock rows with MBAFF and two without, and
// slices decoded at the same time need separate ones.
SliceResult DecodeSliceData(const SliceParameters& slice, const BITSTREAM_READER& bits,
                            std::span<DECODER_MB_CONTEXT> neighbour_buffer) {
    if (slice.entropy_coding_mode_flag)
        return SliceDecoder<CabacReader>(slice, bits, neighbour_buffer).DecodeSliceMBs();
    return SliceDecoder<CavlcReader>(slice, bits, neighbour_buffer).DecodeSliceMBs();
}

}  // namespace decoder
