/*
 * Runs the look-ahead's miniature encoder: it keeps reduced pictures in slots, costs each new one
 * against the references, and changes its role once its type is decided. lowres_add_picture()
 * makes the planes and does the first costing. A picture added as a non-reference stays pending
 * until lowres_code_i() or lowres_code_p() makes it a reference, or lowres_code_b() costs it again
 * with list 1 and gives up its slot. These calls share the slots and one motion store, so they
 * have to run one at a time, with an anchor settled before the B pictures that refer to it.
 */
#include "H264VidEncode/src/lookahead/LowResFrame.h"

#include <algorithm>
#include <utility>

#include "H264VidEncode/src/lookahead/LowResCost.h"
#include "H264VidEncode/src/lookahead/LowResSummary.h"

namespace encoder {
namespace {

// Besides the references: three pictures that wait for their anchor, and the one that is being added.
constexpr int kExtraSlots = 4;
constexpr int kMaxSlots = kMaxRefFrames + kExtraSlots;
constexpr int kMaxFrameNum = 256;

}  // namespace

// A slot is free, or holds a reference, or holds a pending picture: one that waits to learn its type.
struct LOWRES_ENCODER {
    // Members are initialised in the order of their declaration, so the macroblock counts have to
    // stay ahead of the motion store, which is sized from them.
    LOWRES_ENCODER(const H264_ENC_PARAMS& params, const Allocator& allocator)
        : tools{init_dsp_tables(params.cpu_mask), init_lowres_functions(params.cpu_mask),
                create_h264_threads(params.multi_threading, params.worker_count, allocator)},
          mb_columns(params.geometry.coded_width / kMbSize),
          mb_rows(params.geometry.coded_height / kMbSize),
          mbaff(params.mbaff),
          list_length(params.ref_frame_count),
          window(params.num_ref_frames()),
          motion_store(allocator.NewArray<ScaledMotion>(mb_columns * mb_rows, "create_lowres_encoder()")) {
        for (int slot = 0; slot < window + kExtraSlots; ++slot)
            pictures[slot] = LOWRES_PICTURE(mb_columns * kMbSize, mb_rows * kMbSize, params.interlaced(), allocator);
    }

    const LowResTools tools;
    const int mb_columns;
    const int mb_rows;
    const bool mbaff;
    const int list_length;  // in frames
    const int window;       // the most reference frames

    std::array<LOWRES_PICTURE, kMaxSlots> pictures;
    std::array<REF_FRAME_STORE, kMaxSlots> stores{};
    std::array<bool, kMaxSlots> pending{};
    FrameNumbering numbering{0, kMaxFrameNum};

    Buffer<ScaledMotion> motion_store;
    int previous_intra_percentage = 0;
};

namespace {

using enum PictureStructure;

// The search has no end check, so a free slot must exist. That holds while the references stay
// within the window and at most three pictures are pending.
int FindFreeSlot(const LOWRES_ENCODER& encoder) {
    int slot = 0;
    while (encoder.stores[slot].in_use() || encoder.pending[slot]) ++slot;
    return slot;
}

// List 1 for a B pass, list 0 for a P pass.
WorkingList BuildList(const LOWRES_ENCODER& encoder, const LOWRES_GOP_INFO& pass) {
    const bool in_field = is_field(pass.structure);
    WorkingList list;
    if (pass.type == PictureType::P)
        list = in_field ? build_field_list_p(encoder.stores, encoder.numbering, pass.structure)
                        : build_frame_list_p(encoder.stores, encoder.numbering);
    if (pass.type == PictureType::B)
        list = in_field ? build_field_lists_b(encoder.stores, pass.poc, pass.structure)[1]
                        : build_frame_lists_b(encoder.stores, pass.poc)[1];
    // A field list counts single fields, so a limit of two frames allows four entries.
    list.truncate(row_step(pass.structure) * encoder.list_length);
    return list;
}

void lowres_prepare_lists(const LOWRES_ENCODER& encoder, const LOWRES_GOP_INFO& pass, LowResCosting& costing) {
    const auto add = [&](PictureStructure searcher, int slot, PictureStructure part) {
        // For an order count of 8, a reference at 4 gives 4 and a later one at 12 gives -4. A
        // difference of 0 is replaced by 1, since the costing relies on a distance that is never
        // 0.
        const int distance = pass.poc - encoder.stores[slot].poc(part);
        costing.references[static_cast<int>(searcher)].push_back(
            {&encoder.pictures[slot].Planes(part), distance != 0 ? distance : 1});
    };
    for (const StoredPicture entry : BuildList(encoder, pass)) {
        add(pass.structure, entry.store, entry.structure);
        if (!encoder.mbaff || is_field(pass.structure)) continue;
        // A field macroblock sees each frame as two fields, its own parity first (H.264 8.4.2.1).
        for (const PictureStructure parity : {TopField, BottomField}) {
            // Frame entry i thus becomes field entries 2i and 2i + 1, with the same parity at the
            // even index.
            add(parity, entry.store, parity);
            add(parity, entry.store, opposite_field(parity));
        }
    }
}

// Makes room for a new reference frame.
void RetireReferences(LOWRES_ENCODER& encoder, ReferenceKind kind) {
    if (kind == ReferenceKind::Idr)
        for (REF_FRAME_STORE& store : encoder.stores) store.state = 0;
    else  // It cannot fail: all references here are short-term frames.
        sliding_window_unmark(encoder.stores, encoder.window, encoder.numbering);
}

// Has to follow the costing, or the picture could find itself in its own list. For a second field
// the store is already in use, so nothing is retired: the first field keeps its bits, and both
// share one place in the window.
void lowres_mark_reference(LOWRES_ENCODER& encoder, int slot, const LOWRES_GOP_INFO& pass) {
    if (pass.kind == ReferenceKind::NonReference) return;
    REF_FRAME_STORE& store = encoder.stores[slot];
    const bool is_second_field = store.in_use();
    if (!is_second_field) RetireReferences(encoder, pass.kind);
    store.state |= short_term_bits(pass.structure);
}

// Costs one frame or field, and returns its distance from the first reference that it searched.
int lowres_cost_picture(LOWRES_ENCODER& encoder, LOWRES_RESULT& result, LOWRES_GOP_INFO pass, uint32_t tool_mask) {
    encoder.stores[result.slot].set_poc(pass.structure, pass.poc);
    LowResCosting costing{.dsp = encoder.tools.dsp,
                          .picture = encoder.pictures[result.slot],
                          .type = pass.type,
                          .structure = pass.structure,
                          .tool_mask = tool_mask,
                          .macroblocks = PartOf(std::span(result.macroblocks), pass.structure),
                          .motion_store = encoder.motion_store.span()};
    lowres_prepare_lists(encoder, pass, costing);
    const LowResList& searched = costing.references[static_cast<int>(pass.structure)];
    if (searched.empty()) costing.type = PictureType::I;

    const bool in_pairs = encoder.mbaff && !is_field(pass.structure);
    const auto job = in_pairs ? lowres_cost_mbaff_job : lowres_cost_job;
    // Bands of an MBAFF frame are cut at even rows, so that no pair is split between two jobs.
    RunInBands(*encoder.tools.pool, encoder.mb_rows / row_step(pass.structure), in_pairs ? 2 : 1,
               LowResJob("LowResCost"), [&](int first, int end) { job(costing, first, end); });
    lowres_mark_reference(encoder, result.slot, pass);
    return searched.empty() ? 1 : searched[0].distance;
}

// Costs the frame, or both fields, as the result's GOP information describes them.
void lowres_cost_fields(LOWRES_ENCODER& encoder, LOWRES_RESULT& result, uint32_t tool_mask) {
    LOWRES_GOP_INFO pass = result.gop;
    int distance = lowres_cost_picture(encoder, result, pass, tool_mask);
    if (is_field(pass.structure)) {
        ++pass.poc;
        pass.structure = opposite_field(pass.structure);
        if (pass.type == PictureType::I) pass.type = PictureType::P;
        distance = lowres_cost_picture(encoder, result, pass, tool_mask);
    }
    lowres_summarize(result, encoder.mb_columns, distance);
}

// A picture that was pending has yet to become a reference.
void MakeAnchor(LOWRES_ENCODER& encoder, LOWRES_RESULT& result, ReferenceKind kind) {
    const bool was_pending = std::exchange(encoder.pending[result.slot], false);
    if (was_pending) lowres_hpel(encoder.tools, encoder.pictures[result.slot]);
    if (was_pending || kind == ReferenceKind::Idr) RetireReferences(encoder, kind);
    // Comes after the retirement, which for an IDR clears this store as well.
    encoder.stores[result.slot].state = kShortTermFrame;
    result.gop.kind = kind;
}

}  // namespace

LowResEncoderPtr create_lowres_encoder(const H264_ENC_PARAMS& params, const Allocator& allocator) {
    Owned<LOWRES_ENCODER> block = allocator.New<LOWRES_ENCODER>("create_lowres_encoder()", params, allocator);
    const LowResEncoderDeleter deleter{block.get_deleter()};
    return {block.release(), deleter};
}

void destroy_lowres_encoder(LOWRES_ENCODER* encoder, const CallbackDeleter<LOWRES_ENCODER>& release) {
    release(encoder);
}

size_t lowres_result_size(const LOWRES_ENCODER& encoder) { return encoder.motion_store.size(); }

void lowres_add_picture(LOWRES_ENCODER& encoder, const LOWRES_PICTURE_REQUEST& request, const SOURCE_PICTURE& source,
                        LOWRES_RESULT& result) {
    const int slot = FindFreeSlot(encoder);
    const bool is_reference = request.kind != ReferenceKind::NonReference;
    int& frame_num = encoder.numbering.frame_num;
    frame_num = request.kind == ReferenceKind::Idr ? 0 : (frame_num + is_reference) % kMaxFrameNum;
    encoder.stores[slot].frame_number = frame_num;
    encoder.pending[slot] = !is_reference;

    lowres_fpel(encoder.tools, source, encoder.pictures[slot]);
    // Needed before the costing, as the second field of a reference may search the first.
    if (is_reference) lowres_hpel(encoder.tools, encoder.pictures[slot]);

    result.slot = slot;
    result.gop = {.poc = request.poc, .type = request.type, .kind = request.kind, .structure = request.structure};
    std::ranges::fill(result.macroblocks, LOWRES_MACROBLOCK{.is_field = is_field(request.structure)});
    lowres_cost_fields(encoder, result, request.tool_mask);
}

// Call it once for each picture, in order, because each call replaces the previous percentage, cut
// or not. After 20, a value of 66 rises by 46 and is a cut; a 70 after that rises by only 4 and is
// not.
bool lowres_scene_cut_test(LOWRES_ENCODER& encoder, LOWRES_RESULT& result) {
    constexpr int kCutPercentage = 81;
    constexpr int kCutRise = 46;
    const int percentage = result.intra_percentage;
    const int rise = percentage - std::exchange(encoder.previous_intra_percentage, percentage);
    return result.gop.scene_cut = percentage >= kCutPercentage || rise >= kCutRise;
}

// Needs no new costing, since the first pass left intra costs in the records. The summary is made
// again because the type has changed.
void lowres_code_i(LOWRES_ENCODER& encoder, LOWRES_RESULT& result, ReferenceKind kind) {
    MakeAnchor(encoder, result, kind);
    result.gop.type = PictureType::I;
    lowres_summarize(result, encoder.mb_columns, 1);
    if (kind != ReferenceKind::Idr) return;

    // The order count starts again, and the references that the indices named are gone.
    REF_FRAME_STORE& store = encoder.stores[result.slot];
    result.gop.poc = 0;
    store.set_poc(result.gop.structure, 0);
    if (is_field(result.gop.structure)) store.set_poc(opposite_field(result.gop.structure), 1);
    for (LOWRES_MACROBLOCK& mb : result.macroblocks) mb.ref_idx[0] = mb.ref_idx[1] = 0;
}

// The costs and the summary from lowres_add_picture() stand, so only the role of the picture
// changes.
void lowres_code_p(LOWRES_ENCODER& encoder, LOWRES_RESULT& result) {
    MakeAnchor(encoder, result, ReferenceKind::Reference);
}

// `result` must still hold the records of the picture's first pass, since a B pass only adds list
// 1 to them.
void lowres_code_b(LOWRES_ENCODER& encoder, uint32_t tool_mask, LOWRES_RESULT& result) {
    encoder.pending[result.slot] = false;
    result.gop.type = PictureType::B;
    lowres_cost_fields(encoder, result, tool_mask);
}

}  // namespace encoder
