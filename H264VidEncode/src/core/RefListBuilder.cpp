/*
 * Turns the marked frames of the reference buffer into the lists that macroblock coding reads. An
 * initial order comes first; for P frames it is then rearranged by priority and the matching
 * commands are recorded. Installing a list cuts it to the limit and appends one entry per
 * reference, preparing sample planes on first use. MBAFF frames also get a list for each field
 * parity. Entries are only appended, so the lists must be empty when building starts.
 */
#include "H264VidEncode/src/core/RefListBuilder.h"

#include <algorithm>
#include <cstdlib>

#include "H264VidEncode/src/core/Picture.h"
#include "H264VidEncode/src/core/ReferencePlanes.h"
#include "common/ErrorCodes.h"

namespace encoder {
namespace {

// A strict order for the search below: negative marks rank last and equal to each other, and equal
// keys give neither side priority.
bool has_priority(const REF_FRAME_STORE& challenger, const REF_FRAME_STORE& holder) {
    if (challenger.selection_mark < 0) return false;
    return holder.selection_mark < 0 || challenger.picture_key > holder.picture_key;
}

// The two fields of a frame lie a quarter of a chroma row further apart, or closer, than their luma (H.264 Table 8-10).
int chroma_offset(PictureStructure current, PictureStructure reference) {
    // A bottom field that refers to a top field gets 2, the reverse gets -2, and equal parities or
    // frames get 0.
    return 2 * (first_row(current) - first_row(reference));
}

// The entry through which macroblocks of structure `current` see a reference.
REF_LIST_ENTRY make_entry(PICTURE_CODER& coder, StoredPicture reference, PictureStructure current) {
    const REF_FRAME_STORE& store = coder.buffer.all_stores[reference.store];
    REF_PLANE_SET& planes = coder.buffer.planes[reference.store];
    const PictureStructure part = reference.structure;
    // The flag is kept per store and structure, so a reference that appears in several lists is
    // padded and interpolated once, while its frame and field views are prepared separately. It is
    // bound by reference so that setting it below lasts beyond this call.
    if (bool& prepared = planes.prepared[static_cast<int>(part)]; !prepared) {
        pad_and_interpolate_reference(coder.dsp, *coder.threads, planes, part, store.coded_as_fields);
        prepared = true;
    }

    const auto origin = [&](PlaneIndex index) { return planes.plane(index, part).origin; };
    return {.luma = {origin(kPlaneLuma), origin(kPlaneHalfH), origin(kPlaneHalfV), origin(kPlaneHalfCentre)},
            .cb = origin(kPlaneCb),
            .cr = origin(kPlaneCr),
            .luma_stride = static_cast<int>(planes.plane(kPlaneLuma, part).stride),
            .chroma_stride = static_cast<int>(planes.plane(kPlaneCb, part).stride),
            .chroma_offset = chroma_offset(current, part),
            .picture = reference,
            .poc = store.poc(part),
            .long_term = store.is_long_term(part),
            .picture_id = static_cast<uint8_t>(field_picture_id(store.picture_id, part))};
}

// A field macroblock sees each frame of the list as two fields, that of its own parity first (H.264 8.4.2.1).
void prepare_reference_planes(PICTURE_CODER& coder, int list, const WorkingList& frames) {
    // Frame i of the list becomes entries 2 * i (same parity) and 2 * i + 1 (opposite parity) in
    // both field sets.
    for (PictureStructure parity : {PictureStructure::TopField, PictureStructure::BottomField}) {
        RefList& entries = coder.ref_set(parity).lists[list];
        for (StoredPicture frame : frames) {
            entries.push_back(make_entry(coder, {frame.store, parity}, parity));
            entries.push_back(make_entry(coder, {frame.store, opposite_field(parity)}, parity));
        }
    }
}

int install_list(PICTURE_CODER& coder, int list, WorkingList order, int frame_limit) {
    const PictureStructure structure = coder.picture.structure;
    // The limit counts frames, so a field picture may keep twice as many entries. `order` is a
    // copy, and the caller's list keeps its length.
    order.truncate(frame_limit * row_step(structure));
    for (StoredPicture reference : order) {
        coder.ref_set(structure).lists[list].push_back(make_entry(coder, reference, structure));
    }
    if (coder.picture.MbaffFrameFlag) prepare_reference_planes(coder, list, order);
    return order.empty() ? kErrorInvalidRefFrameIndex : kSuccessful;
}

}  // namespace

ReorderingCommands reorder_list_by_priority(std::span<const REF_FRAME_STORE> stores, WorkingList& list, int positions,
                                            FrameNumbering current) {
    const WorkingList initial = list;
    ReorderingCommands commands;
    // Each short-term command is coded relative to the picture number of the one before it,
    // starting from the current frame.
    int pic_num_pred = current.frame_num;
    for (int i = 0; i < std::min(positions, list.size()); ++i) {
        // The search returns the first of equals, so ties keep their initial order.
        StoredPicture* best = std::min_element(&list[i], list.end(), [stores](StoredPicture a, StoredPicture b) {
            return has_priority(stores[a.store], stores[b.store]);
        });
        // Moves the best reference to position i and shifts those in between back by one, as a
        // decoder does when it carries out the command.
        std::rotate(&list[i], best, best + 1);

        const REF_FRAME_STORE& store = stores[list[i].store];
        if (store.is_long_term(PictureStructure::Frame)) {
            commands.push_back({Reordering::LongTerm, store.long_term_frame_idx});
        } else {
            // With frame_num 5 and the references 2 and then 4, the differences are 3 and -2,
            // which gives Subtract 2 and then Add 1. Long-term references leave the prediction
            // alone.
            const int difference = pic_num_pred - store.frame_num_wrap(current);
            commands.push_back({difference > 0 ? Reordering::Subtract : Reordering::Add, std::abs(difference) - 1});
            pic_num_pred -= difference;
        }
    }
    // Commands were gathered for every position, also those already in place, so an unchanged
    // order has to discard them all.
    return list == initial ? ReorderingCommands{} : commands;
}

int build_ref_list_p(PICTURE_CODER& coder, int frame_limit) {
    CurrentPicture& picture = coder.picture;
    const std::span stores = coder.buffer.stores();
    // The numbering is read from the picture's marking, which must therefore be set before the
    // lists are built.
    const FrameNumbering numbering = picture.marking.numbering;
    if (is_field(picture.structure)) {
        // Fields keep their initial order: marks and picture keys are not consulted, and
        // picture.reordering is not written.
        return install_list(coder, 0, build_field_list_p(stores, numbering, picture.structure), frame_limit);
    }
    WorkingList order = build_frame_list_p(stores, numbering);
    // Rearranges `order` in place, so this must come before the list is installed; otherwise the
    // entries would disagree with the recorded commands.
    picture.reordering = reorder_list_by_priority(stores, order, frame_limit, numbering);
    return install_list(coder, 0, order, frame_limit);
}

int build_ref_list_b(PICTURE_CODER& coder, int frame_limit) {
    const CurrentPicture& picture = coder.picture;
    const std::span stores = coder.buffer.stores();
    const std::array orders = is_field(picture.structure) ? build_field_lists_b(stores, picture.poc, picture.structure)
                                                          : build_frame_lists_b(stores, picture.poc);
    // An error in list 0 returns before list 1 gets any entries.
    if (int error = install_list(coder, 0, orders[0], frame_limit)) return error;
    return install_list(coder, 1, orders[1], frame_limit);
}

}  // namespace encoder
