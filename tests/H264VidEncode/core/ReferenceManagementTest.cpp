/*
 * Tests how reference pictures are ordered into lists and how they are marked as used or unused.
 * The list tests build frame stores by hand and compare the order as text. The marking tests run a
 * sequence of frames through a buffer of three: Begin claims a store, a planning call may add
 * memory management commands, and End applies them and returns their numbers. References then
 * shows what is left.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "H264VidEncode/src/core/Marking.h"
#include "H264VidEncode/src/core/RefListBuilder.h"
#include "common/ErrorCodes.h"

namespace encoder {
namespace {

using testing::ElementsAre;

constexpr int kMaxFrameNum = 16;
constexpr auto kFrame = PictureStructure::Frame;
constexpr auto kTop = PictureStructure::TopField;
constexpr auto kBottom = PictureStructure::BottomField;

// The number serves as frame_num or as long-term index, depending on state. The bottom field comes
// one order count after the top.
REF_FRAME_STORE Stored(uint8_t state, int number, int poc = 0) {
    REF_FRAME_STORE store;
    store.state = state;
    store.frame_number = store.long_term_frame_idx = number;
    store.top_poc = poc;
    store.bottom_poc = poc + 1;
    return store;
}

// Store indices, each with 't' or 'b' for a field.
std::string Spelt(const WorkingList& list) {
    std::string text;
    for (StoredPicture picture : list) {
        text += std::to_string(picture.store) + (picture.structure == kFrame ? " "
                                                 : picture.structure == kTop ? "t "
                                                                             : "b ");
    }
    return text;
}

TEST(ReferenceLists, PPicturesLookBackAcrossTheWrapOfFrameNum) {
    const std::array stores = {Stored(kShortTermFrame, 14), Stored(kLongTermFrame, 1),
                               Stored(kShortTermFrame, 0),  Stored(0, 3),
                               Stored(kLongTermFrame, 0),   Stored(kTopShortTerm, 1)};
    // Seen from frame_num 1, 14 lies before the wrap and counts as 14 - 16 = -2, so store 2 with 0
    // comes first. Long-term frames follow by rising index. Store 5 has only one field and cannot
    // serve a frame.
    EXPECT_EQ(Spelt(build_frame_list_p(stores, {1, kMaxFrameNum})), "2 0 4 1 ");
    // Fields alternate in parity, starting with that of the current field, and skip missing ones.
    // Once the bottom fields run out, the remaining top field 0t follows.
    EXPECT_EQ(Spelt(build_field_list_p(stores, {1, kMaxFrameNum}, kBottom)), "2b 5t 0b 2t 0t 4b 4t 1b 1t ");
}

TEST(ReferenceLists, BPicturesLookBothWaysAndNeverGetTwoEqualLists) {
    const std::array stores = {Stored(kShortTermFrame, 0, 0), Stored(kShortTermFrame, 1, 8),
                               Stored(kShortTermFrame, 2, 2)};
    const auto spelt = [](const std::array<WorkingList, 2>& lists) { return Spelt(lists[0]) + "| " + Spelt(lists[1]); };
    // At order count 4, list 0 starts with the past, nearest first (2, then 0), and list 1 with
    // the future (8).
    EXPECT_EQ(spelt(build_frame_lists_b(stores, 4)), "2 0 1 | 1 2 0 ");
    // With no future reference both lists would be 1 2 0, so the first two entries of list 1 are
    // swapped.
    EXPECT_EQ(spelt(build_frame_lists_b(stores, 10)), "1 2 0 | 2 1 0 ");
    EXPECT_EQ(spelt(build_field_lists_b(stores, 4, kTop)), "2t 2b 0t 0b 1t 1b | 1t 1b 2t 2b 0t 0b ");
}

TEST(ReferenceLists, TheNewestWantedReferenceComesFirst) {
    std::array stores = {Stored(kShortTermFrame, 4), Stored(kShortTermFrame, 2), Stored(kLongTermFrame, 1)};
    const FrameNumbering current{5, kMaxFrameNum};
    WorkingList list = build_frame_list_p(stores, current);
    EXPECT_TRUE(reorder_list_by_priority(stores, list, 3, current).empty());

    stores[0].selection_mark = -1;
    stores[2].picture_key = 1;
    const ReorderingCommands commands = reorder_list_by_priority(stores, list, 3, current);
    EXPECT_EQ(Spelt(list), "2 1 0 ");
    // Picture numbers are coded as differences less one, starting from the current 5: going to 2
    // is minus 3, coded as 2, and from there to 4 is plus 2, coded as 1. The long-term command
    // does not move the starting point.
    EXPECT_THAT(std::vector(commands.begin(), commands.end()),
                ElementsAre(ReorderingCommand{Reordering::LongTerm, 1}, ReorderingCommand{Reordering::Subtract, 2},
                            ReorderingCommand{Reordering::Add, 1}));
}

// A buffer of three references. A frame's key is its number in coding order.
class MarkingTest : public testing::Test {
protected:
    MarkingTest() {
        buffer_.num_ref_frames = 3;
        buffer_.max_long_term_frames = 2;
    }

    // Claims a store for the next frame and resets the marking. The frame number wraps at 16 while
    // the key keeps counting. Only the first frame is an IDR. For a second field, change
    // marking_.structure instead of calling this again.
    void Begin(PictureStructure structure = kFrame) {
        REF_FRAME_STORE frame = Stored(0, frames_ % kMaxFrameNum);
        frame.picture_key = frames_;
        ASSERT_EQ(find_free_frame_store(buffer_, frame), 0);
        marking_ = {};
        marking_.kind = frames_++ == 0 ? ReferenceKind::Idr : ReferenceKind::Reference;
        marking_.structure = structure;
        marking_.numbering = {frame.frame_number, kMaxFrameNum};
    }

    // Returns the operations that the picture carried.
    std::string End() {
        EXPECT_EQ(update_reference_marking(marking_, buffer_), 0);
        std::string operations;
        for (const MMCO_COMMAND& command : marking_.commands)
            operations += std::to_string(static_cast<int>(command.operation));
        // Cleared so that the second field of a frame can plan its own commands on the same
        // marking.
        marking_.commands.clear();
        return operations;
    }

    void CodeFrames(int count) {
        for (int i = 0; i < count; ++i) {
            Begin();
            End();
        }
    }

    std::string CodeLongTerm(int picture_id = kCurrentPicture) {
        Begin();
        EXPECT_EQ(plan_long_term_marking(marking_, buffer_, picture_id), 0);
        return End();
    }

    // The keys of the references in the order of a P list, with an 'L' for a long-term frame.
    std::string References() const {
        std::string text;
        for (StoredPicture picture : build_frame_list_p(buffer_.stores(), marking_.numbering)) {
            const REF_FRAME_STORE& store = buffer_.all_stores[picture.store];
            text += std::to_string(store.picture_key) + (store.is_long_term(kFrame) ? "L " : " ");
        }
        return text;
    }

    REF_PICTURE_BUFFER buffer_;
    PictureMarking marking_;
    int frames_ = 0;
};

TEST_F(MarkingTest, TheWindowKeepsTheNewestFramesAndFailsWithoutWholeOnes) {
    CodeFrames(18);
    // Frames 16 and 17 have frame_num 0 and 1, and still rank above frame 15.
    EXPECT_EQ(References(), "17 16 15 ");
    std::array lone_fields = {Stored(kTopShortTerm, 0), Stored(kLongTermFrame, 0)};
    // The window can only drop a whole short-term frame, and here there is just a single field and
    // a long-term frame.
    EXPECT_EQ(sliding_window_unmark(lone_fields, 2, {1, kMaxFrameNum}), kErrorPictureMarking);
}

TEST_F(MarkingTest, LongTermIndicesRotate) {
    CodeFrames(2);
    // The digits are H.264 memory management operations: 1 and 2 drop a short-term and a long-term
    // picture, 3 makes an earlier picture long-term, 4 sets the highest long-term index, and 6
    // makes the current picture long-term.
    EXPECT_EQ(CodeLongTerm(), "46");
    EXPECT_EQ(CodeLongTerm(), "416");
    EXPECT_EQ(References(), "1 2L 3L ");
    // Both indices are taken, so operation 4 is absent and frame 4 replaces frame 2, the older
    // holder.
    EXPECT_EQ(CodeLongTerm(), "16");
    EXPECT_EQ(References(), "4L 3L ");
}

TEST_F(MarkingTest, AnEarlierFrameCanBecomeLongTerm) {
    CodeFrames(2);
    EXPECT_EQ(CodeLongTerm(0), "43");
    EXPECT_EQ(References(), "2 1 0L ");
}

TEST_F(MarkingTest, BothFieldsShareOneLongTermIndex) {
    CodeFrames(3);
    Begin(kBottom);
    ASSERT_EQ(plan_long_term_marking(marking_, buffer_), 0);
    // Field coding drops a frame one field at a time, so frame 0 needs operation 1 twice.
    EXPECT_EQ(End(), "4116");
    marking_.structure = kTop;
    ASSERT_EQ(plan_long_term_marking(marking_, buffer_), 0);
    // The index is already open and room was made by the first field, so this one only has to join
    // it.
    EXPECT_EQ(End(), "6");
    EXPECT_EQ(References(), "2 1 3L ");
}

TEST_F(MarkingTest, SelectionRemovesAllButTheTaggedReferences) {
    CodeFrames(3);
    CodeLongTerm();
    EXPECT_FALSE(tag_reference_picture(buffer_.stores(), 0, 1)) << "its store is free again";
    EXPECT_TRUE(tag_reference_picture(buffer_.stores(), 1, 1));
    Begin();
    // Has to come after the tagging and before the plan: references still at mark 0 go to -1, the
    // mark that the removal looks for. These are frame 2, dropped by operation 1, and long-term
    // frame 3, dropped by operation 2.
    demote_unselected_references(buffer_.stores(), 0, -1);
    ASSERT_EQ(plan_reference_removal(marking_, buffer_, -1), 0);
    EXPECT_EQ(End(), "12");
    EXPECT_EQ(References(), "4 1 ");
}

TEST_F(MarkingTest, ALongTermRequestNeedsAnIndex) {
    buffer_.max_long_term_frames = 0;
    // The first pass covers an IDR picture and the second an ordinary reference. After the
    // refusal, End still marks the picture without error.
    for (int frame = 0; frame < 2; ++frame) {
        Begin();
        EXPECT_EQ(plan_long_term_marking(marking_, buffer_), kErrorNullIntermediateBuffer);
        End();
    }
}

}  // namespace
}  // namespace encoder
