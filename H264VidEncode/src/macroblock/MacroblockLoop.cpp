/*
 * Prepares the working records that the macroblock encoders run on: neighbours, sample pointers
 * and source copies, reference limits, vector ranges and the quantiser. load_mb_context claims the
 * record of one macroblock, or both of an MBAFF pair, looks up the neighbours, and then derives
 * what depends on frame or field coding. set_mbaff_pair_mode repeats only that last stage, for
 * both macroblocks, when the pair changes mode. set_mb_qp is separate because it depends on the QP
 * left in the slice's entropy state.
 */
#include "H264VidEncode/src/macroblock/MacroblockLoop.h"

#include <algorithm>
#include <cstring>

#include "H264VidEncode/src/core/MvCostTables.h"
#include "H264VidEncode/src/core/Picture.h"
#include "H264VidEncode/src/macroblock/Prefetch.h"

namespace encoder {
namespace {

// How far outside the picture a macroblock may be predicted from, in samples. Further out every sample repeats the
// edge.
constexpr int kReachBefore = 24;
// Both distances are measured from the macroblock's first sample, so 24 before is its own 16 plus
// the same margin of 8.
constexpr int kReachAfter = 8;

// In whole samples; the limits in quarter samples are four times as large.
constexpr int kHorizontalMvRange = 2048;
constexpr int kQpRange = kMaxQp + 1;
constexpr int kMaxCavlcLevel = 2063;  // What a level_prefix of 15 reaches at any suffix length.

// Gives null for a macroblock outside the picture or in another slice, so a non-null neighbour is
// one that prediction may use. The bottom edge needs no test, because find_neighbours looks only
// at the current row and upwards.
const MACROBLOCK_RECORD* record_in_slice(const SLICE_CONTEXT& slice, const PICTURE_CODER& coder, MbPosition position) {
    if (position.x < 0 || position.x >= coder.sps.width_in_mbs || position.y < 0) return nullptr;
    const MACROBLOCK_RECORD& mb = coder.mb_at(position);
    return mb.slice_num == slice.slice_num ? &mb : nullptr;
}

// `origin` is the macroblock, or the top macroblock of its pair.
void find_neighbours(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder, MbPosition origin) {
    const int rows = slice.MbaffFrameFlag ? 2 : 1;
    const auto fill = [&](NeighbourSlot slot, int dx, int dy) {
        // In an MBAFF slice each slot is followed by one for the bottom macroblock. For a pair
        // starting at row 4, dy = -1 reads rows 2 and 3. Otherwise the second slot is not written.
        for (int row = 0; row < rows; ++row)
            work.neighbour_mbs[slot + row] = record_in_slice(slice, coder, {origin.x + dx, origin.y + dy * rows + row});
    };
    fill(kSlotCurrent, 0, 0);
    fill(kSlotLeft, -1, 0);
    fill(kSlotAbove, 0, -1);
    fill(kSlotAboveRight, 1, -1);
    fill(kSlotAboveLeft, -1, -1);
}

void claim_macroblock(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, int address, const PICTURE_CODER& coder) {
    work.CurrMbAddr = address;
    work.cur_mb = &get_mb_record(coder, address, work.mb_pix_x, work.mb_pix_y);
    work.dsp = &coder.dsp;
    work.metrics = coder.picture.metrics;
    work.tool_mask = coder.picture.tool_mask;
    work.transform_8x8_allowed = true;

    const int index = coder.raster_index(work.position());
    work.mb_motion_hist = &coder.mb_motion_hist[index];
    work.lowres_mb = &coder.picture.lookahead->MacroblocksOf(coder.picture.structure)[index];

    MACROBLOCK_RECORD& mb = *work.cur_mb;
    // This must precede find_neighbours, which recognises even the current macroblock by its slice
    // number.
    mb.slice_num = slice.slice_num;
    mb.blk_total_coeff = {};
    // Clears old search results only for the indices in use. A field macroblock of an MBAFF slice
    // addresses single fields, which doubles the count: lists of 3 and 1 frames need 6 entries.
    const int references = std::max(slice.num_ref_idx_active_minus1[0], slice.num_ref_idx_active_minus1[1]) + 1;
    const int indices = std::min(references << slice.MbaffFrameFlag, kMaxReferenceIndices);
    for (int ref_idx = 0; ref_idx < indices; ++ref_idx) mb.searched_16x16[ref_idx] = {};
}

template <int Size>
void copy_source(uint8_t* dst, const uint8_t* src, ptrdiff_t stride) {
    for (int y = 0; y < Size; ++y) std::memcpy(dst + y * Size, src + y * stride, Size);
}

void locate_samples(MB_WORK_RECORD& work, const CurrentPicture& picture) {
    const ptrdiff_t step = row_step(work.field_parity);
    const auto offset = [&](int stride, int subsampling) {
        // Subsampling is applied to the row within the field, before interleaving. With a first
        // row of 1 and a step of 2, luma row 16 lies at frame row 33 and its chroma row 8 at 17.
        // Halving 33 instead would give 16, a row of the other field.
        return (first_row(work.field_parity) + step * (work.mb_plane_y >> subsampling)) * stride +
               (work.mb_pix_x >> subsampling);
    };
    const FramePlanes<uint8_t>& recon = picture.recon;
    const ptrdiff_t recon_chroma = offset(recon.chroma_stride, 1);
    // The reconstruction is used in place, with strides that step over the other field's rows. The
    // source is copied into packed blocks, so both have to be set up again when the structure
    // changes.
    work.recon = {recon.y + offset(recon.luma_stride, 0),
                  {recon.cb + recon_chroma, recon.cr + recon_chroma},
                  step * recon.luma_stride,
                  step * recon.chroma_stride};

    const SOURCE_PICTURE& source = picture.source;
    const ptrdiff_t source_chroma = offset(source.chroma_stride, 1);
    copy_source<kMbSize>(work.src_y.data(), source.y + offset(source.luma_stride, 0), step * source.luma_stride);
    copy_source<kChromaMbSize>(work.src_chroma[0].data(), source.cb + source_chroma, step * source.chroma_stride);
    copy_source<kChromaMbSize>(work.src_chroma[1].data(), source.cr + source_chroma, step * source.chroma_stride);
}

void set_vector_ranges(MB_WORK_RECORD& work, const PICTURE_CODER& coder) {
    const int width = coder.luma_width();
    const int height = coder.frame_height() >> is_field(work.field_parity);
    const int vertical_range = coder.sps.vertical_mv_range >> is_field(work.field_parity);
    // Whole-sample vectors relative to the macroblock, limited by the vector range and by the
    // reach outside the picture. At x = 0 in a picture 1920 wide, x runs from -24 to 1927. The
    // range ends at -2047 and 2046, which leaves at least a whole sample for refinement inside
    // vector_limits.
    work.search_window = {std::max(1 - kHorizontalMvRange, -kReachBefore - work.mb_pix_x),
                          std::min(kHorizontalMvRange - 2, width + kReachAfter - 1 - work.mb_pix_x),
                          std::max(1 - vertical_range, -kReachBefore - work.mb_plane_y),
                          std::min(vertical_range - 2, height + kReachAfter - 1 - work.mb_plane_y)};
    work.vector_limits = {-4 * kHorizontalMvRange, 4 * kHorizontalMvRange - 1, -4 * vertical_range,
                          4 * vertical_range - 1};
    // Quarter-sample positions in the picture, unlike the search window, which is relative to the
    // macroblock.
    work.padded_area = {-4 * kReachBefore, 4 * (width + kReachAfter), -4 * kReachBefore, 4 * (height + kReachAfter)};
}

// Everything that depends on whether the macroblock is a frame or a field macroblock.
void set_structure(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder,
                   PictureStructure structure) {
    // A field picture is not a field pair: its rows and reference indices already count in fields,
    // so neither is converted.
    const bool field_pair = slice.MbaffFrameFlag && is_field(structure);
    work.field_parity = work.cur_mb->field_parity = structure;
    work.cur_mb->mb_field_decoding_flag = is_field(structure);
    // Both macroblocks of a field pair start at the same row of their own fields: rows 64 and 80
    // of the frame both give 32. locate_samples reads this value and the parity, so it has to run
    // afterwards.
    work.mb_plane_y = field_pair ? work.mb_pix_y / (2 * kMbSize) * kMbSize : work.mb_pix_y;
    locate_samples(work, coder.picture);
    if (slice.slice_type == SliceType::I) return;

    work.references = &coder.ref_set(structure);
    for (int list = 0; list < 2; ++list)
        work.ref_cmax[list] = ((slice.num_ref_idx_active_minus1[list] + 1) << field_pair) - 1;
    set_vector_ranges(work, coder);
    if (slice.slice_type == SliceType::B) load_colocated_mb(coder, work.position(), structure, work.colocated);
}

// A missing neighbour counts as a frame pair. One record is enough, because both macroblocks of a
// pair share the flag.
bool is_field_pair(const MB_WORK_RECORD& work, NeighbourSlot slot) {
    return work.neighbour_mbs[slot] && work.neighbour_mbs[slot]->mb_field_decoding_flag;
}

void setup_mbaff_pair(SLICE_CONTEXT& slice, const PICTURE_CODER& coder, bool field) {
    for (const bool bottom : {false, true}) {
        MB_WORK_RECORD& work = slice.mb_work[bottom];
        // The table depends on the mode of this pair and of the four around it, so neighbour_mbs
        // must be filled in both working records first.
        work.blk_neighbours =
            &mbaff_neighbour_table({bottom, field, is_field_pair(work, kSlotLeft), is_field_pair(work, kSlotAbove),
                                    is_field_pair(work, kSlotAboveRight), is_field_pair(work, kSlotAboveLeft)});
        const PictureStructure parity = bottom ? PictureStructure::BottomField : PictureStructure::TopField;
        set_structure(slice, work, coder, field ? parity : PictureStructure::Frame);
    }
}

}  // namespace

void load_mb_context(SLICE_CONTEXT& slice, int address, const PICTURE_CODER& coder) {
    MB_WORK_RECORD& work = slice.mb_work[0];
    claim_macroblock(slice, work, address, coder);
    if (slice.MbaffFrameFlag) {
        // Both records are claimed before the lookup; otherwise the bottom one would still carry
        // an old slice number and come back as null.
        claim_macroblock(slice, slice.mb_work[1], address + 1, coder);
        find_neighbours(slice, work, coder, work.position());
        slice.mb_work[1].neighbour_mbs = work.neighbour_mbs;
        setup_mbaff_pair(slice, coder, false);
    } else {
        find_neighbours(slice, work, coder, work.position());
        // One table also serves field pictures, where all neighbours belong to the same field.
        work.blk_neighbours = &frame_neighbour_table();
        set_structure(slice, work, coder, coder.picture.structure);
        if (!is_field(work.field_parity)) prefetch_ahead(slice, work, coder);
    }
}

// Does nothing if the pair is already in the wanted mode. A switch moves the reconstruction
// pointers and reloads the source for both macroblocks, so it has to come before they are coded.
void set_mbaff_pair_mode(SLICE_CONTEXT& slice, const PICTURE_CODER& coder, bool field) {
    if (slice.mb_work[0].cur_mb->mb_field_decoding_flag != field) setup_mbaff_pair(slice, coder, field);
}

void set_mb_qp(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, int qp, int quant_qp, const PICTURE_CODER& coder) {
    const int delta = qp - slice.entropy.QP_prev;
    // The QP difference wraps modulo 52 into -26 to 25. Going from 2 to 50 is 48, and (48 + 78) %
    // 52 - 26 = -4, which leads back to 50 modulo 52. Adding a full range first keeps the dividend
    // positive for the lowest difference, -51.
    work.mb_qp_delta = (delta + kQpRange + kQpRange / 2) % kQpRange - kQpRange / 2;
    work.cur_mb->QP_Y = qp;
    work.quantiser = {.qp = qp,
                      .chroma_qp = chroma_qp(qp, coder.pps.chroma_qp_index_offset),
                      .lambda = MV_COST_LAMBDA[qp],
                      .max_level = slice.entropy_coding_mode_flag ? INT16_MAX : kMaxCavlcLevel,
                      .quant_set = &coder.quant.luma(quant_qp),
                      .quant_set_chroma = &coder.quant.chroma(quant_qp),
                      .mv_cost = mv_cost_table(qp)};
}

// Follows the left pair if it is in this slice, otherwise the one above, and means frame coding if
// there is neither.
bool inferred_field_flag(const MB_WORK_RECORD& work) {
    return is_field_pair(work, work.neighbour_mbs[kSlotLeft] ? kSlotLeft : kSlotAbove);
}

}  // namespace encoder
