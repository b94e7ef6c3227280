/*
 * Brackets the coding of one picture: prepare_picture sets up what the slices need, and
 * finish_picture updates the references, deblocks and measures once they are coded. Both work on
 * one PICTURE_CODER, whose picture part is replaced with each accepted request, while its sequence
 * state and reference buffer carry over. Preparation describes the picture, takes a frame store,
 * builds the reference lists and plans the marking, in that order, as later steps read what
 * earlier ones left. After a first field, between_fields makes the next request continue the same
 * store.
 */
#include "H264VidEncode/src/core/Picture.h"

#include <algorithm>

#include "H264VidEncode/src/core/DeblockPicture.h"
#include "H264VidEncode/src/core/NalUnit.h"
#include "H264VidEncode/src/dsp/PictureQuality.h"
#include "common/ErrorCodes.h"

namespace encoder {
namespace {

// The selection mark of the references that no caller has asked to keep, and the mark that dooms them.
constexpr int8_t kUnselected = 0;
constexpr int8_t kToBeRemoved = -1;

int frame_mb_count(const SEQUENCE_PARAMETER_SET& sps) { return sps.width_in_mbs * sps.height_in_mbs; }

int check_request(const PICTURE_CODER& coder, const PICTURE_REQUEST& request) {
    if (request.kind == ReferenceKind::Idr && request.type != PictureType::I) return kErrorInvalidPictureCoding;
    if (request.type == PictureType::B && coder.sps.num_reorder_frames == 0) return kErrorInvalidPictureCoding;
    if (is_field(request.structure) && coder.sps.frame_mbs_only_flag) return kErrorUnsupportedPictureType;
    // Once a first field is coded, only the field of the other parity may follow; a frame in
    // between is refused.
    if (coder.sequence.between_fields && request.structure != opposite_field(coder.picture.structure)) {
        return kErrorUnsupportedPictureType;
    }
    return kSuccessful;
}

CurrentPicture describe_picture(const PICTURE_CODER& coder, const PICTURE_REQUEST& request) {
    CurrentPicture picture;
    picture.type = request.type;
    picture.structure = request.structure;
    picture.MbaffFrameFlag = coder.sps.mb_adaptive_frame_field_flag && !is_field(request.structure);
    picture.height_in_mbs = coder.sps.height_in_mbs / row_step(request.structure);
    picture.mb_count = picture.height_in_mbs * coder.sps.width_in_mbs;
    picture.poc = request.poc;

    // A slice covers at least one row, or one pair of rows in an MBAFF frame: 68 rows allow 34
    // slices there. A slice size fixes no number beforehand, so the upper bound is taken instead.
    const int slice_rows = picture.height_in_mbs / (picture.MbaffFrameFlag ? 2 : 1);
    picture.slice_count = coder.slice_size > 0 ? kMaxSlices : std::min(request.slice_count, slice_rows);

    picture.tool_mask = request.tool_mask;
    picture.metrics =
        request.tool_mask & kToolSadMetric ? &select_metric_sad(coder.dsp) : &select_metric_satd(coder.dsp);
    picture.deblocking = request.deblocking;
    picture.deblocking_offsets = coder.next_deblocking_offsets;
    picture.deblock_non_reference = request.deblock_non_reference;
    picture.noise_reduction_on = request.noise_reduction_on;
    picture.noise_reduction_strength = request.noise_reduction_strength;
    return picture;
}

// A picture follows the last reference picture by one, whether or not it becomes a reference itself (H.264 7.4.3).
int next_frame_num(PICTURE_CODER& coder, ReferenceKind kind) {
    // With 16 frame numbers, 15 is followed by 0. A non-reference picture returns the following
    // number without storing it, so the next ordinary picture gets the same one again;
    // ReferenceSameFrameNum repeats the stored number, and an IDR picture restarts at 0.
    int& previous = coder.sequence.previous_ref_frame_num;
    const int following = (previous + 1) % coder.sps.max_frame_num();
    switch (kind) {
        case ReferenceKind::NonReference: return following;
        case ReferenceKind::Reference: previous = following; break;
        case ReferenceKind::ReferenceSameFrameNum: break;
        case ReferenceKind::Idr: previous = 0; break;
    }
    return previous;
}

// A second field stays in the store of its first field, and keeps its frame_num.
int take_frame_store(PICTURE_CODER& coder, const PICTURE_REQUEST& request) {
    if (!coder.sequence.between_fields) {
        REF_FRAME_STORE frame;
        frame.frame_number = next_frame_num(coder, request.kind);
        frame.coded_as_fields = is_field(request.structure);
        frame.coding_number = coder.sequence.picture_counter;
        frame.picture_key = request.picture_key;
        if (int error = find_free_frame_store(coder.buffer, frame)) return error;
    }
    // For a second field this is still the store that its first field took; each field adds its
    // own order count.
    REF_FRAME_STORE& store = coder.buffer.current_store();
    store.set_poc(request.structure, request.poc);

    coder.picture.recon = coder.buffer.planes[coder.buffer.current].whole_frame(request.structure);
    PictureMarking& marking = coder.picture.marking;
    marking.kind = request.kind;
    marking.structure = request.structure;
    marking.numbering = {store.frame_number, coder.sps.max_frame_num()};
    return kSuccessful;
}

int build_reference_lists(PICTURE_CODER& coder, int reference_limit) {
    for (RefListSet& set : coder.ref_sets) {
        for (RefList& list : set.lists) list.clear();
    }
    // A limit below 1 means no limit of the caller's own, and larger ones are cut to
    // kMaxRefFrames.
    const int frame_limit = reference_limit < 1 ? kMaxRefFrames : std::min(reference_limit, kMaxRefFrames);
    if (coder.picture.type == PictureType::P) return build_ref_list_p(coder, frame_limit);
    if (coder.picture.type == PictureType::B) {
        if (int error = build_ref_list_b(coder, frame_limit)) return error;
        prepare_direct_prediction(coder);
    }
    return kSuccessful;
}

// Runs after the lists are built, so that the picture may still use the references that it removes.
int plan_marking(PICTURE_CODER& coder, const PICTURE_REQUEST& request) {
    PictureMarking& marking = coder.picture.marking;
    REF_PICTURE_BUFFER& buffer = coder.buffer;
    // A second field follows its first, whatever its own request says, so that a frame does not
    // end up half long-term. The first field's marking has been carried out by then, and the state
    // of the store shows it.
    const bool long_term =
        coder.sequence.between_fields ? (buffer.current_store().state & kLongTermFrame) != 0 : request.long_term;
    if (long_term && request.kind != ReferenceKind::NonReference) {
        if (int error = plan_long_term_marking(marking, buffer)) return error;
    }
    if (request.select_references && !is_field(request.structure)) {
        // References still marked 0 get -1 and are then planned for removal; one to which the
        // caller gave another mark stays. A field skips this step even when the request selects
        // references.
        demote_unselected_references(buffer.stores(), kUnselected, kToBeRemoved);
        if (int error = plan_reference_removal(marking, buffer, kToBeRemoved)) return error;
    }
    return plan_expiry(marking, buffer);
}

PictureDistortion measure_frame(const CurrentPicture& picture, const PICTURE_REQUEST& request) {
    const FramePlanes<uint8_t>& recon = picture.recon;
    const SOURCE_PICTURE& source = picture.source;
    PictureDistortion distortion;
    if (request.measure_quality) {
        // The windows are set off against the transform blocks, so that they straddle the block edges.
        constexpr int kInset = 2;
        distortion.quality = picture_quality_metric(recon.y + kInset * recon.luma_stride + kInset, recon.luma_stride,
                                                    source.y + kInset * source.luma_stride + kInset, source.luma_stride,
                                                    recon.luma_width - kInset, recon.luma_height - kInset);
    }
    if (request.measure_ssd) {
        const auto chroma_ssd = [&](const uint8_t* a, const uint8_t* b) {
            return ssd_plane(a, recon.chroma_stride, b, source.chroma_stride, recon.chroma_width, recon.chroma_height);
        };
        distortion.ssd = {
            ssd_plane(recon.y, recon.luma_stride, source.y, source.luma_stride, recon.luma_width, recon.luma_height),
            chroma_ssd(recon.cb, source.cb), chroma_ssd(recon.cr, source.cr)};
    }
    return distortion;
}

bool needs_deblocking(const CurrentPicture& picture) {
    // No later picture predicts from a non-reference picture, so filtering it changes only what is
    // displayed and is left to the request. The last condition leaves a picture unfiltered if
    // coding stopped before its final macroblock.
    const bool is_seen = picture.marking.kind != ReferenceKind::NonReference || picture.deblock_non_reference;
    return is_seen && picture.deblocking != DeblockingMode::Off && picture.next_mb_addr == picture.mb_count;
}

}  // namespace

// Members are initialised in the order of their declaration, not of this list, so sps and pps must
// be declared ahead of the members built from them. The macroblock arrays are sized for a whole
// frame, which also covers a field.
PICTURE_CODER::PICTURE_CODER(const H264_ENCODER_CONFIG& config, bool simple_headers, const Allocator& allocator)
    : sps(make_sequence_parameter_set(config, simple_headers)),
      pps(make_picture_parameter_set(config)),
      dsp(init_dsp_tables(config.cpu_mask)),
      quant(pps.chroma_qp_index_offset),
      slice_size(config.slice_size),
      idr_pic_id_base(config.idr_pic_id_base),
      buffer(create_picture_buffer(sps, config.ref_store_limit, allocator)),
      mb_records(allocator.NewArray<MACROBLOCK_RECORD>(frame_mb_count(sps), "create_picture_coder()")),
      mb_motion_hist(allocator.NewArray<ScaledMotion>(frame_mb_count(sps), "create_picture_coder()")),
      strengths(allocator.NewArray<MbStrengths>(frame_mb_count(sps), "create_picture_coder()")),
      refresh(frame_mb_count(sps), config.intra_refresh_period, allocator),
      threads(create_h264_threads(config.multi_threading, config.worker_count, allocator)) {}

int prepare_picture(PICTURE_CODER& coder, const SOURCE_PICTURE& source, const PICTURE_REQUEST& request,
                    const LOWRES_RESULT& lookahead) {
    // Checked before anything changes, so a refused request leaves the coder as it was; the later
    // steps do not undo their work on an error.
    if (int error = check_request(coder, request)) return error;
    ++coder.sequence.picture_counter;
    coder.picture = describe_picture(coder, request);
    coder.picture.source = source;
    // Only the address is kept, so the lookahead result must live until the picture is coded.
    coder.picture.lookahead = &lookahead;
    coder.refresh.set_periods(request.refresh_periods);
    // Wipes the slice numbers of the previous picture, so that none of its macroblocks passes for
    // part of a slice of this one.
    for (MACROBLOCK_RECORD& mb : coder.mb_records) mb.slice_num = kNoSlice;

    if (int error = take_frame_store(coder, request)) return error;
    if (int error = build_reference_lists(coder, request.reference_limit)) return error;
    return plan_marking(coder, request);
}

int finish_picture(PICTURE_CODER& coder, const PICTURE_REQUEST& request, PictureDistortion& distortion) {
    const CurrentPicture& picture = coder.picture;
    // Waits until the slices are coded, because they may predict from references that the plan
    // removes. An error returns with between_fields and the distortion unchanged.
    if (int error = update_reference_marking(picture.marking, coder.buffer)) return error;
    if (needs_deblocking(picture)) deblock_reconstructed_picture(coder);
    if (picture.noise_reduction_on) {
        for (int i = 0; i < picture.slice_count; ++i) {
            deadzone_update(coder.noise_reduction[i], picture.noise_reduction_strength);
        }
    }

    // A first field sets the flag, and a second field or a frame clears it. After a first field
    // the frame is still incomplete, so the distortion is reset to its defaults; the call for the
    // second field measures the whole frame, as its own request asks.
    coder.sequence.between_fields = is_field(picture.structure) && !coder.sequence.between_fields;
    distortion = coder.sequence.between_fields ? PictureDistortion{} : measure_frame(picture, request);
    return kSuccessful;
}

}  // namespace encoder
