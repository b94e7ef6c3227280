/*
 * Turns the reference marks in the frame stores into the numbered lists that a slice predicts
 * from. BuildRefPicLists sorts the candidates into their initial order, pads or cuts them to the
 * active length, applies the slice's reordering commands, and only then attaches samples and
 * weights. ResolveRefPicLists expands finished entries into planes and identifiers for the
 * macroblock layer, with two further field lists for an MBAFF frame. Nothing is kept between
 * calls, so the marks and order counts in the stores must be current before a slice's lists are
 * built.
 */
#include "Decoder/dpb/RefPicLists.h"

#include <algorithm>
#include <utility>

namespace decoder {
namespace {

struct Candidate {
    StoredPicture picture;
    bool long_term = false;
    bool padding = false;   // A copy of the first entry that lengthens a list of too few references.
    bool stand_in = false;  // The first entry of a list of no references.

    bool operator==(const Candidate&) const = default;
};

// A list before it is cut to its length: it can hold every field of every store.
struct CandidateList {
    // Unused slots keep their default value, so that == in ForB, which also compares the slots
    // past `size`, gives a true answer.
    std::array<Candidate, 2 * kMaxFrameStores> items;
    int size = 0;

    // An initial list has room, because MarkedIn counts a field as short-term or long-term but
    // never as both.
    void Append(const Candidate& candidate) { items[size++] = candidate; }
    bool operator==(const CandidateList&) const = default;
};

// Builds the initial lists (8.2.4.2).
class ListInitialiser {
public:
    ListInitialiser(const FrameStores& stores, const DECODER_FRAME_STORE& current, const PictureNumbers& numbers)
        : stores_(stores), current_(current), numbers_(numbers) {}

    CandidateList ForP() const {
        CandidateList list;
        // The key is negated to put the latest frame first. With frame_num 2 and MaxFrameNum 16,
        // stored frames 1 and 15 wrap to 1 and -1, so frame 1 leads.
        AppendShortTerm(list, Sorted([&](const ReferenceState& frame) { return -numbers_.FrameNumWrap(frame); }));
        AppendLongTerm(list);
        return list;
    }

    std::array<CandidateList, 2> ForB() const {
        std::array<CandidateList, 2> lists;
        const int64_t now = current_.order.PicOrderCnt(numbers_.structure);
        for (int x : {0, 1}) {
            // List 0 takes the past first and list 1 the future, each side beginning with its nearest frame.
            FrameOrder frames = Sorted([&](const DECODER_FRAME_STORE& frame) {
                // Taken in 64 bits, since two 32-bit counts can lie further apart than 32 bits can
                // hold.
                const int64_t distance = OrderCountOf(frame) - now;
                // False sorts before true. With the current count 8 and stored counts 4, 6, 10 and
                // 12, list 0 runs 6, 4, 10, 12 and list 1 runs 10, 12, 6, 4.
                return std::pair((distance > 0) == (x == 0), std::abs(distance));
            });
            // Without an order count a frame has no place in this sorting. Long-term frames are
            // unaffected, because AppendLongTerm makes its own selection.
            frames.Drop([](const ReferenceState* frame) { return !frame->has_order_count; });
            AppendShortTerm(lists[x], frames);
            AppendLongTerm(lists[x]);
        }
        // Compared at full length, before FitToLength cuts the lists: two lists that agree only in
        // the entries that survive the cut are not swapped.
        if (lists[1].size > 1 && lists[0] == lists[1]) std::swap(lists[1].items[0], lists[1].items[1]);
        return lists;
    }

private:
    struct FrameOrder {
        std::array<const DECODER_FRAME_STORE*, kMaxFrameStores> frames;
        int size = 0;

        template <typename Predicate>
        void Drop(Predicate unwanted) {
            // remove_if keeps the remaining frames in their order, so a sorted list stays sorted.
            size = static_cast<int>(std::remove_if(frames.begin(), frames.begin() + size, unwanted) - frames.begin());
        }
    };

    // The reference frames by ascending key.
    template <typename Key>
    FrameOrder Sorted(Key key) const {
        FrameOrder order;
        for (const DECODER_FRAME_STORE& store : stores_)
            if (store.IsReferenced()) order.frames[order.size++] = &store;
        // std::sort leaves equal keys in no particular order, so the store index breaks ties and
        // the result is the same each time.
        std::sort(order.frames.begin(), order.frames.begin() + order.size, [&](const auto* a, const auto* b) {
            return std::pair(key(*a), a->index) < std::pair(key(*b), b->index);
        });
        return order;
    }

    // Of the current frame only the first field counts.
    int64_t OrderCountOf(const DECODER_FRAME_STORE& frame) const {
        return frame.order.PicOrderCnt(&frame == &current_ ? OppositeField(numbers_.structure) : kFrameMb);
    }

    void AppendShortTerm(CandidateList& list, const FrameOrder& frames) const { Append(list, frames, false); }

    void AppendLongTerm(CandidateList& list) const {
        // Frames without long-term marks are sorted here too, whatever their index holds; MarkedIn
        // drops them afterwards.
        Append(list, Sorted([](const ReferenceState& frame) { return frame.LongTermFrameIdx; }), true);
    }

    // Fields alternate in parity, beginning with that of the current field, until one parity runs out (8.2.4.2.5).
    void Append(CandidateList& list, const FrameOrder& frames, bool longTerm) const {
        const FrameOrder same = MarkedIn(frames, numbers_.structure, longTerm);
        const MbStructure otherField = OppositeField(numbers_.structure);
        const FrameOrder other = numbers_.structure == kFrameMb ? FrameOrder{} : MarkedIn(frames, otherField, longTerm);
        // With fields A, B, C of the current parity and D of the other, the list becomes A, D, B,
        // C. For a frame picture `other` is empty and each frame is appended once.
        for (int i = 0; i < std::max(same.size, other.size); ++i) {
            if (i < same.size) list.Append({{same.frames[i]->index, numbers_.structure}, longTerm});
            if (i < other.size) list.Append({{other.frames[i]->index, otherField}, longTerm});
        }
    }

    // Takes the order by value, so that Append can filter the same frames once for each parity.
    // All fields of `structure` must carry the mark: a frame with one short-term and one long-term
    // field enters neither part of a frame picture's list.
    static FrameOrder MarkedIn(FrameOrder frames, MbStructure structure, bool longTerm) {
        frames.Drop([&](const ReferenceState* frame) {
            const FieldMask longTermFields = frame->long_term_marks;
            const FieldMask marks = longTerm ? longTermFields : frame->short_term_marks & ~longTermFields;
            return (marks & FieldsOf(structure)) != FieldsOf(structure);
        });
        return frames;
    }

    const FrameStores& stores_;
    // Must be the element of `stores_` itself and not a copy, because OrderCountOf recognises it
    // by address.
    const DECODER_FRAME_STORE& current_;
    PictureNumbers numbers_;
};

void FitToLength(CandidateList& list, int length, MbStructure structure) {
    if (list.size == 0) list.Append({{0, structure}, false, false, true});
    while (list.size < length) list.Append({list.items[0].picture, list.items[0].long_term, true, false});
    list.size = length;
}

// Puts `target` at `index`. The entries from there on move up, over the old place of `target` or off the end.
void MoveToIndex(CandidateList& list, int index, const Candidate& target) {
    const auto place = list.items.begin() + index;
    // If `target` is not found, the search ends on the last entry, which is then lost: moving E to
    // the front of A, B, C, D gives E, A, B, C, while moving C gives C, A, B, D. Padding copies do
    // not match, since the flags are compared too.
    const auto vacated = std::find(place, list.items.begin() + list.size - 1, target);
    std::move_backward(place, vacated, vacated + 1);
    *place = target;
}

// 8.2.4.3.
void ReorderRefPicList(CandidateList& list, const ListSyntax& syntax, const FrameStores& stores,
                       const PictureNumbers& numbers) {
    // Each short-term command counts from the number that the one before it reached; long-term
    // commands leave it alone.
    int64_t picNumPred = numbers.CurrPicNum();
    for (int index = 0; index < list.size; ++index) {
        const ReorderingCommand& command = syntax.reordering[index];
        if (command.operation == Reordering::End) return;

        Candidate target{{}, command.operation == Reordering::LongTerm};
        if (target.long_term) {
            target.picture = numbers.FindLongTerm(stores, command.value);
        } else {
            const int64_t difference = int64_t{command.value} + 1;
            picNumPred += command.operation == Reordering::AddPicNum ? difference : -difference;
            // Wraps negative values as well, because MaxPicNum is a power of two. With CurrPicNum
            // 2, MaxPicNum 16 and a difference of 5 subtracted, -3 becomes 13, and the next line
            // turns it back into -3, which is the FrameNumWrap of a stored frame 13.
            picNumPred &= numbers.MaxPicNum() - 1;
            const int64_t picNum = picNumPred - (picNumPred > numbers.CurrPicNum() ? numbers.MaxPicNum() : 0);
            target.picture = numbers.FindShortTerm(stores, picNum);
            // Naming the entry that is already here makes MoveToIndex change nothing, yet the
            // command still uses up its index.
            if (!target.picture && numbers.structure != kFrameMb) target = list.items[index];
        }
        // A frame picture names only frames whose fields are both references of the kind (8.2.4.3.1, 8.2.4.3.2).
        if (target.picture && numbers.structure == kFrameMb) {
            const DECODER_FRAME_STORE& store = stores[target.picture.store];
            // The search accepts a store with just one field marked, so the stricter condition is
            // applied here.
            if ((target.long_term ? store.long_term_marks : store.short_term_marks) != kBothFields) target.picture = {};
        }
        // kNone must not stay in the list, because BuildRefPicLists indexes the stores with this
        // number.
        if (!target.picture) target.picture = {0, numbers.structure};
        MoveToIndex(list, index, target);
    }
}

ReferencePicture Resolve(const REF_LIST_ENTRY& entry, const FrameStores& stores, MbStructure current) {
    const DECODER_FRAME_STORE& store = stores[entry.picture.store];
    ReferencePicture reference;
    reference.planes = stores.geometry().Planes(entry.samples.frame, entry.samples.structure);
    // Doubling leaves room for the parity, so the two fields of a store differ, while entries that
    // name the same picture share one number.
    reference.picture_id = static_cast<int32_t>(2 * store.decode_index) + Parity(entry.picture.structure);
    reference.PicOrderCnt = store.order.PicOrderCnt(entry.picture.structure);
    reference.chroma_mv_offset = ChromaMvOffset(current, entry.samples.structure);
    reference.long_term = entry.long_term;
    reference.weights = entry.weights;
    reference.missing = entry.missing;
    return reference;
}

// A field macroblock sees each frame as two fields, that of its own parity first (8.4.2.1).
void BuildMbaffFieldRefPicLists(const RefPicLists& lists, const FrameStores& stores, MbStructure field,
                                ReferenceLists& resolved) {
    for (int x : {0, 1}) {
        resolved.count[x] = 0;
        for (REF_LIST_ENTRY entry : lists[x])
            for (MbStructure structure : {field, OppositeField(field)}) {
                // `entry` is a copy, so the frame lists stay as they are. Frame entry i becomes
                // field entries 2i and 2i + 1, both with its weights: index 3 is the
                // opposite-parity field of frame 1.
                entry.picture.structure = entry.samples.structure = structure;
                resolved.entries[x][resolved.count[x]++] = Resolve(entry, stores, field);
            }
    }
}

}  // namespace

RefPicLists BuildRefPicLists(const FrameStores& stores, const DECODER_FRAME_STORE& current, const SliceHeader& header) {
    RefPicLists lists;
    if (header.slice_type == SliceType::I) return lists;

    const PictureNumbers numbers{header.key.structure, header.key.frame_num, header.sps->MaxFrameNum()};
    const ListInitialiser initialiser(stores, current, numbers);
    std::array<CandidateList, 2> candidates =
        header.slice_type == SliceType::B ? initialiser.ForB() : std::array{initialiser.ForP(), CandidateList{}};

    for (int x = 0; x < ListCount(header.slice_type); ++x) {
        const ListSyntax& syntax = header.lists[x];
        // The length comes first, because reordering runs over `size` entries and pushes surplus
        // ones off that end.
        FitToLength(candidates[x], syntax.num_ref_idx_active, numbers.structure);
        ReorderRefPicList(candidates[x], syntax, stores, numbers);
        lists[x].length = syntax.num_ref_idx_active;
        for (int index = 0; index < lists[x].length; ++index) {
            const auto& [picture, longTerm, padding, standIn] = candidates[x].items[index];
            const SampleSource samples{stores[picture.store].samples.data(), picture.structure};
            // Weights belong to the final index and not to the picture, so they are attached after
            // reordering. A picture listed twice can therefore have two sets.
            lists[x].entries[index] = {picture, longTerm, samples, syntax.weights[index], padding, standIn};
        }
    }
    return lists;
}

void ResolveRefPicLists(const RefPicLists& lists, const FrameStores& stores, const CodedPicture& picture,
                        std::array<ReferenceLists, 3>& resolved) {
    ReferenceLists& own = resolved[picture.structure];
    for (int x : {0, 1}) {
        own.count[x] = lists[x].length;
        std::transform(lists[x].begin(), lists[x].end(), own.entries[x].begin(),
                       [&](const REF_LIST_ENTRY& entry) { return Resolve(entry, stores, picture.structure); });
    }
    // Otherwise only the slot of the picture's own structure is written, and the other two keep
    // what they held.
    if (!picture.MbaffFrameFlag) return;
    for (MbStructure field : {kTopFieldMb, kBottomFieldMb})
        BuildMbaffFieldRefPicLists(lists, stores, field, resolved[field]);
}

}  // namespace decoder
