/*
 * Plans, writes and carries out the reference marking of one picture. The planning functions
 * collect commands in its PictureMarking, write_dec_ref_pic_marking puts them into the stream, and
 * update_reference_marking applies the same commands to the encoder's own buffer, which so stays
 * in step with a decoder's. A reference picture that is not IDR and has no commands falls under
 * the sliding window. plan_expiry depends on whether commands exist already, so it has to follow
 * the other planners.
 */
#include "H264VidEncode/src/core/Marking.h"

#include <algorithm>

#include "common/ErrorCodes.h"

namespace encoder {
namespace {

// A frame refers to frames, and a field to the fields of both parities.
FixedList<PictureStructure, 2> addressable_parts(const PictureMarking& marking) {
    FixedList<PictureStructure, 2> parts;
    if (is_field(marking.structure)) {
        parts.push_back(PictureStructure::TopField);
        parts.push_back(PictureStructure::BottomField);
    } else {
        parts.push_back(PictureStructure::Frame);
    }
    return parts;
}

// PicNum from FrameNumWrap, or LongTermPicNum from LongTermFrameIdx (H.264 8.2.4.1).
int pic_num(const PictureMarking& marking, int frame_value, PictureStructure part) {
    // For a field, the same parity as the current picture gets the odd number: a frame value of 5
    // gives 11 for that field and 10 for the opposite one. For a frame it stays 5.
    return is_field(part) ? 2 * frame_value + (part == marking.structure ? 1 : 0) : frame_value;
}

// Planning and carrying out both use this distance, so a command finds the picture it was planned
// for. In frame 7 a reference with FrameNumWrap 5 gives 7 - 5 - 1 = 1. In a field the current
// number is 15, and the two fields of that reference give 3 for the same parity and 4 for the
// other.
int difference_of_pic_nums_minus1(const PictureMarking& marking, const REF_FRAME_STORE& store, PictureStructure part) {
    return pic_num(marking, marking.numbering.frame_num, marking.structure) -
           pic_num(marking, store.frame_num_wrap(marking.numbering), part) - 1;
}

MMCO_COMMAND unmark_short_term(const PictureMarking& marking, const REF_FRAME_STORE& store, PictureStructure part) {
    return {.operation = Mmco::UnmarkShortTerm,
            .difference_of_pic_nums_minus1 = difference_of_pic_nums_minus1(marking, store, part)};
}

bool is_planned(const PictureMarking& marking, const MMCO_COMMAND& command) {
    return std::find(marking.commands.begin(), marking.commands.end(), command) != marking.commands.end();
}

int append_mmco_command(PictureMarking& marking, const MMCO_COMMAND& command) {
    return marking.commands.push_back(command) ? kSuccessful : kErrorInSettingOutputFormatter;
}

const REF_FRAME_STORE* store_with_id(const REF_PICTURE_BUFFER& buffer, int picture_id) {
    for (const REF_FRAME_STORE& store : buffer.stores()) {
        // A released store keeps its old picture_id, so the id alone does not prove that the
        // picture is still a reference.
        if (store.in_use() && store.picture_id == picture_id) return &store;
    }
    return nullptr;
}

// Commands switch the sliding window off for their picture, so what it would have removed is spelt out.
int plan_sliding_window_mmco(PictureMarking& marking, const REF_PICTURE_BUFFER& buffer) {
    // The removals are tried on a copy. The real stores change only when update_reference_marking
    // carries out the commands.
    std::array remaining = buffer.all_stores;
    // One place must be free for the current picture: with 4 reference frames and 4 stores in use,
    // one frame goes and 3 remain. If only long-term frames are left, nothing can be removed and
    // planning fails.
    while (count_stores_in_use(remaining) >= buffer.num_ref_frames) {
        REF_FRAME_STORE* oldest = oldest_short_term_frame(remaining, marking.numbering);
        if (!oldest) return kErrorPictureMarking;
        for (PictureStructure part : addressable_parts(marking)) {
            if (int error = append_mmco_command(marking, unmark_short_term(marking, *oldest, part))) return error;
        }
        oldest->state = 0;
    }
    return kSuccessful;
}

// Opens one more index while the limit allows it, and moves on to the next in turn.
int plan_next_long_term_index(PictureMarking& marking, REF_PICTURE_BUFFER& buffer) {
    LongTermState& indices = buffer.long_term;
    // The index range grows in the buffer at once, not when the command is carried out, so a plan
    // that is made must also be written. With a limit of 2, successive calls yield the indices 0,
    // 1, 0, 1, and only the first two of them add a raise command.
    if (indices.max_frame_idx + 1 < buffer.max_long_term_frames) {
        ++indices.max_frame_idx;
        const MMCO_COMMAND raise{.operation = Mmco::SetMaxLongTermIndex,
                                 .max_long_term_frame_idx_plus1 = indices.max_frame_idx + 1};
        if (int error = append_mmco_command(marking, raise)) return error;
    }
    // Without an open index the modulus below would be zero.
    if (indices.max_frame_idx < 0) return kErrorNullIntermediateBuffer;
    indices.last_frame_idx = (indices.last_frame_idx + 1) % (indices.max_frame_idx + 1);
    return plan_sliding_window_mmco(marking, buffer) ? kErrorNullBuffer : kSuccessful;
}

// Carries out the commands of one picture.
class CommandInterpreter {
public:
    CommandInterpreter(const PictureMarking& marking, REF_PICTURE_BUFFER& buffer)
        : marking_(marking), buffer_(buffer) {}

    // False when the command names no reference.
    bool apply(const MMCO_COMMAND& command) {
        switch (command.operation) {
            // Both commands name a short-term picture by its distance from the current one, and
            // differ only in what becomes of it.
            case Mmco::UnmarkShortTerm:
            case Mmco::ShortTermToLongTerm: return end_short_term(command);
            case Mmco::UnmarkLongTerm: return end_long_term(command.long_term_pic_num);
            case Mmco::SetMaxLongTermIndex: set_max_index(command.max_long_term_frame_idx_plus1 - 1); break;
            case Mmco::UnmarkAll: unmark_all(); break;
            case Mmco::CurrentToLongTerm:
                make_long_term(buffer_.current_store(), marking_.structure, command.long_term_frame_idx);
                break;
            case Mmco::End: break;
        }
        return true;
    }

    void unmark_all() {
        for (REF_FRAME_STORE& store : buffer_.stores()) store.state = 0;
        buffer_.long_term = {};
    }

    // Whoever held the index loses it, unless that is the other field of the same frame.
    void make_long_term(REF_FRAME_STORE& target, PictureStructure part, int index) {
        for (REF_FRAME_STORE& store : buffer_.stores()) {
            // A store that is no longer long-term may still hold the index. Its bits are clear
            // already, so clearing them again changes nothing.
            if (&store != &target && store.long_term_frame_idx == index) store.state &= ~kLongTermFrame;
        }
        target.state |= long_term_bits(part);
        target.long_term_frame_idx = index;
    }

private:
    bool end_short_term(const MMCO_COMMAND& command) {
        for (REF_FRAME_STORE& store : buffer_.stores()) {
            for (PictureStructure part : addressable_parts(marking_)) {
                if (!store.is_short_term(part)) continue;
                if (difference_of_pic_nums_minus1(marking_, store, part) != command.difference_of_pic_nums_minus1)
                    continue;
                // The short-term bits go first, so that a part is not marked as both kinds after
                // the change. In a field picture only the named field changes, and the other one
                // keeps its marking.
                store.state &= ~short_term_bits(part);
                if (command.operation == Mmco::ShortTermToLongTerm)
                    make_long_term(store, part, command.long_term_frame_idx);
                return true;
            }
        }
        return false;
    }

    bool end_long_term(int long_term_pic_num) {
        for (REF_FRAME_STORE& store : buffer_.stores()) {
            for (PictureStructure part : addressable_parts(marking_)) {
                if (!store.is_long_term(part)) continue;
                // Seen from a top field, number 3 is the top field of index 1 and number 2 its
                // bottom field.
                if (pic_num(marking_, store.long_term_frame_idx, part) != long_term_pic_num) continue;
                store.state &= ~long_term_bits(part);
                return true;
            }
        }
        return false;
    }

    // A maximum of -1, sent as 0, removes every long-term reference.
    void set_max_index(int max_frame_idx) {
        buffer_.long_term.max_frame_idx = max_frame_idx;
        for (REF_FRAME_STORE& store : buffer_.stores()) {
            if (store.long_term_frame_idx > max_frame_idx) store.state &= ~kLongTermFrame;
        }
    }

    const PictureMarking& marking_;
    REF_PICTURE_BUFFER& buffer_;
};

void mark_idr(const PictureMarking& marking, REF_PICTURE_BUFFER& buffer) {
    CommandInterpreter interpreter(marking, buffer);
    // Clears the old references before the current picture is marked, since the current store is
    // among those cleared.
    interpreter.unmark_all();
    if (!marking.long_term_reference_flag) return;
    buffer.long_term = {.max_frame_idx = 0, .last_frame_idx = 0};
    interpreter.make_long_term(buffer.current_store(), marking.structure, 0);
}

int apply_mmco_commands(const PictureMarking& marking, REF_PICTURE_BUFFER& buffer) {
    CommandInterpreter interpreter(marking, buffer);
    for (const MMCO_COMMAND& command : marking.commands) {
        // Stops at the first command that finds no reference. The commands before it stay in
        // effect, so the buffer cannot be used to continue after this error.
        if (!interpreter.apply(command)) return kErrorPictureMarking;
    }
    return kSuccessful;
}

// The order of the fields is that of the H.264 syntax: a change from short-term to long-term
// writes the distance first and then the index. End has no operand.
void write_mmco_command(const MMCO_COMMAND& command, BIT_WRITER& bs) {
    const Mmco operation = command.operation;
    bs_write_ue(bs, static_cast<uint32_t>(operation));
    if (operation == Mmco::UnmarkShortTerm || operation == Mmco::ShortTermToLongTerm) {
        bs_write_ue(bs, command.difference_of_pic_nums_minus1);
    }
    if (operation == Mmco::UnmarkLongTerm) bs_write_ue(bs, command.long_term_pic_num);
    if (operation == Mmco::ShortTermToLongTerm || operation == Mmco::CurrentToLongTerm) {
        bs_write_ue(bs, command.long_term_frame_idx);
    }
    if (operation == Mmco::SetMaxLongTermIndex) bs_write_ue(bs, command.max_long_term_frame_idx_plus1);
}

}  // namespace

int plan_long_term_marking(PictureMarking& marking, REF_PICTURE_BUFFER& buffer, int picture_id) {
    // An IDR picture carries no commands. One flag makes it long-term, and mark_idr then gives it
    // index 0.
    if (marking.kind == ReferenceKind::Idr) {
        marking.long_term_reference_flag = buffer.max_long_term_frames > 0;
        return marking.long_term_reference_flag ? kSuccessful : kErrorNullIntermediateBuffer;
    }

    MMCO_COMMAND command{.operation = Mmco::CurrentToLongTerm};
    const REF_FRAME_STORE* target = &buffer.current_store();
    if (picture_id != kCurrentPicture) {
        target = store_with_id(buffer, picture_id);
        if (!target) return kErrorInMemoryAllocation;
        // A picture can become long-term only while the part that matches the current structure is
        // still short-term.
        if (!target->is_short_term(marking.structure)) return kErrorNoInitialization;
        // The change to long-term carries the same distance as an unmark, so that command is built
        // and its operation replaced.
        command = unmark_short_term(marking, *target, marking.structure);
        command.operation = Mmco::ShortTermToLongTerm;
    }

    // When one field of the frame is long-term already, the other must take the same index. A new
    // one would split the frame over two indices.
    if (target->state & kLongTermFrame) {
        command.long_term_frame_idx = target->long_term_frame_idx;
    } else {
        if (int error = plan_next_long_term_index(marking, buffer)) return error;
        command.long_term_frame_idx = buffer.long_term.last_frame_idx;
    }
    return append_mmco_command(marking, command);
}

int plan_long_term_unmark(PictureMarking& marking, const REF_PICTURE_BUFFER& buffer, int picture_id,
                          PictureStructure part) {
    const REF_FRAME_STORE* store = store_with_id(buffer, picture_id);
    if (!store) return kErrorInMemoryAllocation;
    if (!store->is_long_term(part)) return kErrorNoInitialization;

    const MMCO_COMMAND unmark{.operation = Mmco::UnmarkLongTerm,
                              .long_term_pic_num = pic_num(marking, store->long_term_frame_idx, part)};
    const MMCO_COMMAND replace{.operation = Mmco::CurrentToLongTerm, .long_term_frame_idx = store->long_term_frame_idx};
    // Once the current picture has taken over the index, the number may no longer name this
    // reference, so a second removal is refused.
    if (is_planned(marking, unmark) || is_planned(marking, replace)) return kErrorNullBuffer;
    return append_mmco_command(marking, unmark);
}

void demote_unselected_references(std::span<REF_FRAME_STORE> stores, int8_t from, int8_t to) {
    for (REF_FRAME_STORE& store : stores) {
        if (store.in_use() && store.selection_mark == from) store.selection_mark = to;
    }
}

int plan_reference_removal(PictureMarking& marking, const REF_PICTURE_BUFFER& buffer, int8_t mark) {
    constexpr PictureStructure kFrame = PictureStructure::Frame;
    // In a frame picture one command covers both fields of a reference.
    if (marking.structure != kFrame) return kErrorUnsupportedPictureType;

    for (const REF_FRAME_STORE& store : buffer.stores()) {
        if (store.selection_mark != mark) continue;
        if (store.is_long_term(kFrame)) {
            if (int error = plan_long_term_unmark(marking, buffer, store.picture_id, kFrame)) return error;
        } else if (store.is_short_term(kFrame)) {
            // A frame for which there is no room left stays, and keeps its mark for the next selection.
            const MMCO_COMMAND command = unmark_short_term(marking, store, kFrame);
            if (!is_planned(marking, command)) marking.commands.push_back(command);
        }
    }
    return kSuccessful;
}

int plan_expiry(PictureMarking& marking, const REF_PICTURE_BUFFER& buffer) {
    // With no commands and a full buffer, the window removes the oldest short-term frame, which is
    // the one that would expire. Any command switches the window off, and with room left it
    // removes nothing; in those cases the removal has to be explicit.
    const bool window_slides =
        marking.commands.empty() && count_stores_in_use(buffer.stores()) >= buffer.num_ref_frames;
    if (window_slides) return kSuccessful;

    // A short-term reference must not share its frame_num with the next picture. With
    // max_frame_num 16, frame 15 is followed by 0, so a reference that still has number 0 is
    // unmarked now.
    const int next_frame_num = (marking.numbering.frame_num + 1) % marking.numbering.max_frame_num;
    for (const REF_FRAME_STORE& store : buffer.stores()) {
        if (store.frame_number != next_frame_num) continue;
        for (PictureStructure part : addressable_parts(marking)) {
            const MMCO_COMMAND command = unmark_short_term(marking, store, part);
            if (!store.is_short_term(part) || is_planned(marking, command)) continue;
            if (int error = append_mmco_command(marking, command)) return error;
        }
    }
    return kSuccessful;
}

void write_dec_ref_pic_marking(const PictureMarking& marking, BIT_WRITER& bs) {
    if (marking.kind == ReferenceKind::NonReference) return;
    if (marking.kind == ReferenceKind::Idr) {
        bs_write_flag(bs, false);  // no_output_of_prior_pics_flag
        bs_write_flag(bs, marking.long_term_reference_flag);
        return;
    }
    // A cleared flag tells the decoder to use its sliding window.
    bs_write_flag(bs, !marking.commands.empty());  // adaptive_ref_pic_marking_mode_flag
    if (marking.commands.empty()) return;
    for (const MMCO_COMMAND& command : marking.commands) write_mmco_command(command, bs);
    // The decoder reads commands until it meets End, so the list must close with it.
    write_mmco_command({.operation = Mmco::End}, bs);
}

int update_reference_marking(const PictureMarking& marking, REF_PICTURE_BUFFER& buffer) {
    if (marking.kind == ReferenceKind::NonReference) return kSuccessful;

    REF_FRAME_STORE& current = buffer.current_store();
    if (marking.kind == ReferenceKind::Idr) {
        mark_idr(marking, buffer);
    } else if (!marking.commands.empty()) {
        if (int error = apply_mmco_commands(marking, buffer)) return error;
    } else if (!current.in_use()) {  // a second field shares the place that its first field has made
        if (int error = sliding_window_unmark(buffer.stores(), buffer.num_ref_frames, marking.numbering)) return error;
    }
    // The current picture is marked last, so that neither the window nor the commands take it for
    // an older short-term reference. If an IDR flag or a command has made it long-term, it must
    // not become short-term as well.
    if (!current.is_long_term(marking.structure)) current.state |= short_term_bits(marking.structure);
    return kSuccessful;
}

}  // namespace encoder
