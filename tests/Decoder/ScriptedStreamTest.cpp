// Streams whose pictures follow from the standard by hand. Frames are 4x2 macroblocks; see Describe for the notation.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/Decoder/Scripts.h"
#include "tests/support/NativeDecoder.h"

namespace script {
namespace {

struct Script {
    const char* name;
    Sps sps;
    Pps pps;
    std::vector<Slice> slices;
    // Spaces separate pictures in output order, a slash the top field from the bottom one, bars
    // the rows of macroblocks and commas the macroblocks in a row. What is uniform is written
    // once: 10|10,128,20,20 has a first row of 10 throughout.
    const char* expected;
};

void ExpectScripts(const std::vector<Script>& scripts) {
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        const Bytes stream = Stream(script.sps, script.pps, script.slices);
        // All three ways of decoding must give the same pictures, so a script that fails in one
        // alone points at that path and not at the syntax.
        EXPECT_EQ(Describe(support::DecodeStream(stream)), script.expected);
        EXPECT_EQ(Describe(support::DecodeStream(stream, {.threading = true})), script.expected) << "with workers";
        EXPECT_EQ(Describe(support::DecodeThroughNativeBlocks(stream)), script.expected) << "in native mode";
    }
}

// Permits fields, but a picture stays a frame unless Top() or Bottom() makes it a field.
const Sps kInterlaced{.interlaced = true};

// The four columns of the picture show entries 0 to 3 of list 0, so the expected text reads as the
// list itself.
Slice ShowP(int frameNum, int poc) { return ShowList(P, 0, frameNum, poc); }

// clang-format off

TEST(ScriptedStreams, SlicesMakeUpAPicture) {
    // The intra macroblock averages its neighbours and gets 10 from the skipped ones. With
    // constrained intra prediction, inter neighbours do not count, and it falls back to 128.
    const Slice besideInter = Predicted(P, 1, 2, {Skip(), IntraDc(false), Skip(), Skip()});
    // In the case without prediction across slices, macroblock 5 has its left and upper neighbours
    // in the other slice and so becomes 128. In the case with slices of each type, the skipped B
    // macroblocks average 10 and 30 to 20. In MBAFF, the first argument of Part counts pairs and
    // the second macroblocks: Part(1, 6) covers pairs 1 to 3.
    ExpectScripts({
        {"several slices", {}, {}, {Idr(10).Part(0, 3), Idr(20).Part(3, 2), Idr(30).Part(5, 3)},
         "10,10,10,20|20,30,30,30"},
        {"arbitrary order", {.profile = 66}, {}, {Idr(30).Part(5, 3), Idr(10).Part(0, 3), Idr(20).Part(3, 2)},
         "10,10,10,20|20,30,30,30"},
        {"no prediction across slices", {}, {},
         {Idr(10).Part(0, 5), Idr(0).Part(5, 3).With(&Slice::mbs, {IntraDc(false), Pcm(20), IntraDc(true)})},
         "10|10,128,20,20"},
        {"slices of each type", {}, {},
         {Idr(10), Ref(1, 8, 30), Predicted(P, 2, 4, {Skip()}).Part(0, 2), Ref(2, 4, 50).NonRef().Part(2, 2),
          Predicted(B, 2, 4, {Skip()}).Part(4, 4)}, "10 30,30,50,50|20 30"},
        {"MBAFF slices begin at a pair", {.interlaced = true, .mbaff = true}, {},
         {Idr(10).Part(0, 2), Idr(0).Part(1, 6).With(&Slice::mbs, {Pcm(20), Pcm(30)})},
         "10,20,20,20|10,30,30,30"},
        {"redundant slices are dropped", {.profile = 66}, {.redundantPictures = true},
         {Idr(10), Idr(99).With(&Slice::redundantCount, 1), Predicted(P, 1, 2, {Skip()})}, "10 10"},
        {"intra beside inter", {}, {}, {Idr(10), besideInter}, "10 10"},
        {"constrained intra", {}, {.constrainedIntra = true}, {Idr(10), besideInter}, "10 10,128,10,10"},
        {"an empty list predicts grey", {}, {}, {Predicted(P, 3, 6, {Skip()})}, "128"},
    });
}

TEST(ScriptedStreams, ListsAreBuiltAndReordered) {
    // Order counts are 0, 4, 12 and 16. A B picture at 8 lists 20,10 before it and 30,40 after it;
    // at 18 all come before, both lists would be equal, and list 1 swaps its first two entries.
    const Slice a = Idr(10), b = Ref(1, 4, 20), c = Ref(2, 12, 30), d = Ref(3, 16, 40);
    // Reorder takes pairs of command and value: 0 subtracts value + 1 from the running picture
    // number, 1 adds it, and 2 names a long-term frame. From frame_num 4, {0, 3, 1, 1} gives 4 - 4
    // = 0 and 0 + 2 = 2, so 10 and 30 lead. In {0, 1, 0, 15}, subtracting 16 wraps round to the
    // same picture. Surplus entries are filled in before the reordering: 40,30,20,40 becomes
    // 30,40,20,40 when 30 moves to the front.
    ExpectScripts({
        {"P by recency, the surplus repeating entry 0", {}, {}, {a, b, c, ShowP(3, 14)}, "10 20 30 30,20,10,30"},
        {"the window slides", {.refFrames = 2}, {}, {a, b, c, ShowP(3, 14)}, "10 20 30 30,20,30,30"},
        {"frame_num wraps", {.refFrames = 3}, {},
         {Ref(13, 0, 10), Ref(14, 2, 20), Ref(15, 4, 30), Ref(0, 6, 40), ShowP(1, 8).Reorder({0, 1})},
         "10 20 30 40 30,40,20,40"},
        {"B list 0", {}, {}, {a, b, c, d, ShowList(B, 0, 4, 8)}, "10 20 20,10,30,40 30 40"},
        {"B list 1", {}, {}, {a, b, c, d, ShowList(B, 1, 4, 8)}, "10 20 30,40,20,10 30 40"},
        {"equal B lists swap", {}, {}, {a, b, c, d, ShowList(B, 1, 4, 18)}, "10 20 30 40 30,40,20,10"},
        {"down and up", {}, {}, {a, b, c, d, ShowP(4, 18).Reorder({0, 3, 1, 1})}, "10 20 30 40 10,30,40,20"},
        {"one picture twice", {}, {}, {a, b, c, d, ShowP(4, 18).Reorder({0, 1, 0, 15})}, "10 20 30 40 30,30,40,20"},
        {"as many commands as entries", {}, {}, {a, b, c, d, ShowP(4, 18).Reorder({0, 3, 1, 1, 0, 0, 1, 1})},
         "10 20 30 40 10,30,20,40"},
        {"list 1 alone", {}, {}, {a, b, c, d, ShowList(B, 1, 4, 8).Reorder({}, {0, 3})}, "10 20 10,30,40,20 30 40"},
        {"long-term to the front", {}, {}, {a.With(&Slice::longTerm, true), b, c, d, ShowP(4, 18).Reorder({2, 0})},
         "10 20 30 40 10,40,30,20"},
    });
}

// The names of the cases are the operations of memory_management_control_operation. The picture
// shown last reveals what is left: short-term frames by falling number, then long-term ones by
// rising index, then entry 0 again.
TEST(ScriptedStreams, MarkingRetiresAndPromotesFrames) {
    const Slice a = Idr(10), b = Ref(1, 2, 20), c = Ref(2, 4, 30), d = Ref(3, 6, 40), show = ShowP(4, 8);
    const Slice longA = a.With(&Slice::longTerm, true);
    // Operation 1 with value 1, sent with frame_num 3, retires frame 3 - 2 = 1, which is 20. In
    // {4, 2, 3, 0, 1, 3, 1, 0}, operation 4 allows two long-term indices, then frame 2 gets index
    // 1 and frame 1 index 0: the list is 40,10,20,30. After operation 5, a picture counts as
    // frame_num 0, so its successor has 1; two pictures in a row may therefore both carry
    // frame_num 1 and order count 2, here even with their lower halves first.
    ExpectScripts({
        {"1", {}, {}, {a, b, c, d.Mmco({1, 1}), show}, "10 20 30 40 40,30,10,40"},
        {"2", {}, {}, {longA, b, c, d.Mmco({2, 0}), show}, "10 20 30 40 40,30,20,40"},
        {"3", {}, {}, {a, b, c, d.Mmco({4, 2, 3, 0, 1, 3, 1, 0}), show}, "10 20 30 40 40,10,20,30"},
        {"3 takes an index over", {}, {}, {longA, b, c, d.Mmco({3, 0, 0}), show}, "10 20 30 40 40,20,30,40"},
        {"4", {}, {}, {longA, b.Mmco({4, 2, 6, 1}), c, d.Mmco({4, 1}), show}, "10 20 30 40 40,30,10,40"},
        {"5", {}, {}, {a, b, c.Mmco({5}), Ref(1, 2, 40), ShowP(2, 4).Reorder({0, 1})}, "10 20 30 40 30,40,40,40"},
        {"5 lets the next pictures repeat its numbers", {}, {},
         {a, b.Mmco({5}).Part(4, 4), b.Mmco({5}).Part(0, 4), Ref(1, 2, 30).Mmco({5}).Part(4, 4),
          Ref(1, 2, 30).Mmco({5}).Part(0, 4), Ref(1, 2, 40), ShowP(2, 4)}, "10 20 30 40 40,30,40,40"},
        {"6", {}, {}, {a, b, c, d.Mmco({4, 1, 6, 0}), show}, "10 20 30 40 30,20,10,40"},
        {"a long-term frame outlasts the window", {.refFrames = 2}, {}, {longA, b, c, d, show}, "10 20 30 40 40,10,40,40"},
        {"an IDR picture retires all", {}, {}, {a, b, Idr(30, 1), ShowP(1, 2)}, "10 20 30 30"},
        {"no references counts as one", {.refFrames = 0}, {}, {a, b, Predicted(P, 2, 4, {Inter(0)})}, "10 20 20"},
    });
}

TEST(ScriptedStreams, GapsInFrameNumTakeTheirPlaceInTheWindow) {
    const Sps gaps{.gapsAllowed = true};
    // Copies one list entry, so a missing frame's place shows by which index reaches a real one.
    // The picture is no reference, and two copies may share a frame_num.
    const auto copy = [](int frameNum, int poc, int index) { return Predicted(P, frameNum, poc, {Inter(index)}, 4); };
    // With 2 and 3 missing, the list at frame_num 4 is 3, 2, 1, 0, so index 2 shows 20 and index 3
    // shows 10. Retiring frame 4 - 2 = 2 leaves 4, 3, 1, 0 for the picture after it, and index 2
    // is 20 again. The B list goes by order count, and missing frames have none here: 30, 10, 20.
    ExpectScripts({
        {"not allowed", {}, {}, {Idr(10), Ref(1, 2, 20), copy(4, 4, 1)}, "10 20 10"},
        {"two missing", gaps, {}, {Idr(10), Ref(1, 2, 20), copy(4, 4, 2), copy(4, 6, 3)}, "10 20 20 10"},
        {"a long gap spares long-term frames", gaps, {},
         {Idr(10).With(&Slice::longTerm, true), Ref(1, 2, 20), copy(14, 4, 3)}, "10 20 10"},
        {"none before an IDR picture", gaps, {}, {Idr(10), Ref(1, 2, 20), Idr(30, 1), ShowP(1, 2)}, "10 20 30 30"},
        {"none after MMCO 5", gaps, {}, {Idr(10), Ref(1, 2, 20), Ref(2, 4, 30).Mmco({5}), ShowP(1, 2)}, "10 20 30 30"},
        {"MMCO 1 retires a missing frame", gaps, {},
         {Idr(10), Ref(1, 2, 20), Ref(4, 4, 30).Mmco({1, 1}), copy(5, 6, 2)}, "10 20 30 20"},
        {"a picture that is no reference leaves a gap", gaps, {},
         {Idr(10), Ref(1, 2, 20), Ref(2, 4, 30).NonRef(), Ref(3, 6, 40), copy(4, 8, 2)}, "10 20 30 40 20"},
        {"B lists leave out missing frames of order count type 0", {.refFrames = 5, .gapsAllowed = true}, {},
         {Idr(10), Ref(1, 16, 20), Ref(2, 4, 30), Predicted(B, 5, 8, {Inter(1)}, 3)}, "10 30 10 20"},
    });
}

TEST(ScriptedStreams, FieldsPairUpAndAreListedByParity) {
    // The second field of the IDR picture is an ordinary reference with frame_num 0.
    const Slice aTop = Idr(10).Top(), aBottom = Ref(0, 1, 11).Bottom();
    const Slice bTop = Ref(1, 8, 20).Top(), bBottom = Ref(1, 9, 21).Bottom();
    // ShowP gives a picture that is no reference, and a reference field pairs only with another
    // reference field. Without this, the shown field would not complete its frame.
    const auto asRef = [](const Slice& slice) { return slice.With(&Slice::nalRefIdc, 2); };
    // Shows the list from both fields of a last frame, since each parity starts with fields of its
    // own kind.
    const auto both = [](std::vector<Slice> slices, const Slice& show) {
        slices.push_back(show.Top());
        slices.push_back(show.Bottom().With(&Slice::poc, show.poc + 1));
        return slices;
    };
    // A field numbers fields of its own parity 2 * frame_num + 1 and the others 2 * frame_num. At
    // frame_num 2 the current number is 5, so Reorder({0, 4}) names 5 - 5 = 0, the bottom field
    // 11, and Mmco({1, 1}) names 5 - 2 = 3, the top field 20. Fields of the two parities alternate
    // in the list, and when one parity runs out the rest of the other follow: 11,20,10, then 11 as
    // entry 0 again.
    ExpectScripts({
        {"P", kInterlaced, {}, both({aTop, aBottom, bTop, bBottom}, ShowP(2, 10)), "10/11 20/21 20,21,10,11/21,20,11,10"},
        {"B", kInterlaced, {}, both({aTop, aBottom, bTop, bBottom}, ShowList(B, 1, 2, 4)),
         "10/11 20,21,10,11/21,20,11,10 20/21"},
        {"the second field sees the first", kInterlaced, {}, {aTop, aBottom, bTop, asRef(ShowP(1, 9).Bottom())},
         "10/11 20/11,20,10,11"},
        {"bottom field first", {.refFrames = 2, .interlaced = true}, {},
         {Idr(11).Bottom(), Ref(0, 1, 10).Top(), Ref(1, 2, 21).Bottom(), Ref(1, 3, 20).Top(), Ref(2, 4, 31).Bottom(),
          asRef(ShowP(2, 5).Top())},
         "10/11 20/21 20,31,21,20/31"},
        {"the second field sees the first by its own count", kInterlaced, {},
         {aTop, aBottom, bTop, bBottom, Ref(2, 5, 30).Top(), asRef(ShowList(B, 0, 2, 4).Bottom())},
         "10/11 30/11,10,21,30 20/21"},
        {"a field after MMCO 5 pairs at frame_num 0", kInterlaced, {},
         {aTop, aBottom, Ref(1, 8, 20).Top().Mmco({5}), Ref(0, 1, 21).Bottom()}, "10/11 20/21"},
        {"IDR fields of two pictures", kInterlaced, {}, {Idr(10).Top(), Idr(20, 1).Bottom()}, "10/128 128/20"},
        {"a lone field in a store used before", {.refFrames = 1, .interlaced = true, .vui = MaxDecFrameBuffering(1)},
         {}, {Idr(10), Ref(1, 2, 20), Ref(2, 4, 30), Ref(3, 6, 40), Ref(4, 8, 50).Top()}, "10 20 30 40 50/128"},
        {"a frame goes by its earlier field", kInterlaced, {},
         {Idr(10), Ref(1, 2, 21).Bottom(), Ref(1, 9, 20).Top(), Ref(2, 4, 30)}, "10 20/21 30"},
        {"reordered by field number", kInterlaced, {}, {aTop, aBottom, bTop, bBottom, ShowP(2, 10).Top().Reorder({0, 4})},
         "10/11 20/21 11,20,21,10/128"},
        {"lone fields", kInterlaced, {}, {aTop, bBottom, Ref(2, 10, 30), Ref(3, 12, 40).Top()}, "10/128 128/21 30 40/128"},
        {"the same parity twice", kInterlaced, {}, {Idr(10), bTop.NonRef(), Ref(1, 9, 30).Top().NonRef()},
         "10 20/128 30/128"},
        {"a frame needs both fields marked", kInterlaced, {},
         {Idr(10), bTop, bBottom, Ref(2, 10, 30).Top().Mmco({1, 1}), Ref(2, 11, 31).Bottom(), ShowP(3, 12)},
         "10 20/21 30/31 30,10,30,30/31,10,31,31"},
        {"long-term fields replace a whole frame", kInterlaced, {},
         both({Idr(10).With(&Slice::longTerm, true), bTop, bBottom, Ref(2, 10, 30).Top().Mmco({3, 2, 0}),
               Ref(2, 11, 31).Bottom().Mmco({3, 2, 0})}, ShowP(3, 12)),
         "10 20/21 30/31 30,31,20,21/31,30,21,20"},
        {"a long-term field is retired alone", kInterlaced, {},
         {aTop.With(&Slice::longTerm, true), aBottom.Mmco({6, 0}), bTop.Mmco({2, 1}), bBottom, ShowP(2, 10).Top()},
         "10/11 20/21 20,21,11,20/128"},
    });
}

// A frame picture names only frames whose fields are both short-term references; any other name stands for store 0.
TEST(ScriptedStreams, FrameListsReorderOnlyToWholeFrames) {
    // The top field 20 is retired by the third frame, so frame_num 1 is half a reference. The
    // command names 3 - 2 = 1, that very frame, and the picture shows 10 from store 0.
    const Slice bTop = Ref(1, 8, 20).Top(), bBottom = Ref(1, 9, 21).Bottom();
    ExpectScripts({
        {"one field marked", kInterlaced, {},
         {Idr(10), bTop, bBottom, Ref(2, 10, 30).Top().Mmco({1, 1}), Ref(2, 11, 31).Bottom(),
          Predicted(P, 3, 12, {Inter(0)}, 2).Reorder({0, 1})},
         "10 20/21 30/31 10"},
    });
}

// Frames whose frame_num is above the current one have negative picture numbers: a field's parity must survive that.
TEST(ScriptedStreams, FieldNumbersBelowZeroKeepTheirParity) {
    // Seventeen frames make frame_num come round to 0; frame i has the values 50 + 2 * i and 51 +
    // 2 * i.
    std::vector<Slice> slices;
    for (int i = 0; i <= 16; ++i) {
        // Even values are top fields and odd ones bottom fields, which makes a confused parity
        // visible.
        const Slice top = i == 0 ? Idr(50).Top() : Ref(i % 16, 4 * i, 50 + 2 * i).Top();
        slices.push_back(top);
        slices.push_back(Ref(i % 16, 4 * i + 1, 51 + 2 * i).Bottom());
    }
    // PicNum -3 is the top field of frame_num 14; then come the fields of frame_num 0 and 15 by recency.
    slices.push_back(ShowP(1, 68).Top().Reorder({0, 5}));
    // Only the last picture matters here, so the text after the last space is compared.
    const std::string decoded = Describe(support::DecodeStream(Stream(kInterlaced, {}, slices)));
    EXPECT_EQ(decoded.substr(decoded.rfind(' ') + 1), "78,82,83,80/128");
}

TEST(ScriptedStreams, WeightsScaleThePrediction) {
    const Slice a = Idr(40), b = Ref(1, 8, 120);
    // With a denominator of 2, a weight of 4 stands for one.
    const auto weighted = [](const Slice& slice, const std::array<std::vector<Weight>, 2>& weights) {
        return slice.With(&Slice::log2WeightDenom, 2).With(&Slice::weights, weights);
    };
    // Four columns: both lists, list 0 alone, list 1 alone, and the second entry of both. At order
    // count 2, list 0 is 40,120 and list 1 is 120,40.
    const Slice mixes = Predicted(B, 2, 2, {Inter(0, 0), Inter(0), Inter(-1, 0), Inter(1, 1)}, 2);
    // Field macroblocks of a frame count fields in their indices: 3 belongs to frame entry 3 / 2 =
    // 1, whose weight {8, 1} turns 40 into 80 + 1.
    Mb fieldPair = Inter(3);
    fieldPair.fieldPair = true;
    Mb mixedFields = Inter(1, 0);  // The earlier field is of the other parity, the later one of the same.
    mixedFields.fieldPair = true;
    // The fields of a frame differ by one in order count, so weights taken from the frame's count
    // and from the field's can be told apart.
    const std::vector<Slice> fields = {Idr(40).Top(), Ref(0, 1, 40).Bottom(), Ref(1, 8, 120).Top(), Ref(1, 9, 120).Bottom()};
    const auto after = [](std::vector<Slice> slices, const Slice& last) {
        slices.push_back(last);
        return slices;
    };
    // For P, (120 * 2 + 2) >> 2 is 60, plus 5 gives 65; an entry without a weight keeps 120. For
    // explicit B, (40 * 6 + 120 * 2 + 4) >> 3 is 60, plus the rounded mean offset of 2 gives 62.
    // For implicit B, order count 2 lies a quarter of the way from 0 to 8, so the weights are 48
    // and 16 of 64, and 40 and 120 give 60. A long-term reference has no usable distance, and the
    // plain mean 80 results.
    ExpectScripts({
        {"P", {}, {.weightedPred = true},
         {a, b, weighted(Predicted(P, 2, 10, {Inter(0), Inter(1), Inter(2), Skip()}, 3), {{{{2, 5}, {-4, 100}}, {}}})},
         "40 120 65,60,120,65"},
        {"MBAFF fields share their frame's weight", {.interlaced = true, .mbaff = true}, {.weightedPred = true},
         {a, b, weighted(Predicted(P, 2, 10, {fieldPair}, 2), {{{{2, 5}, {8, 1}}, {}}})}, "40 120 81"},
        {"B by default", {}, {}, {a, b, mixes}, "40 80,40,120,80 120"},
        {"B explicit", {}, {.weightedBipredIdc = 1}, {a, b, weighted(mixes, {{{{6, 1}}, {{2, 2}}}})},
         "40 62,61,62,80 120"},
        {"B implicit", {}, {.weightedBipredIdc = 2}, {a, b, mixes}, "40 60,40,120,60 120"},
        {"B implicit in a field", kInterlaced, {.weightedBipredIdc = 2},
         after(fields, Predicted(B, 2, 4, {Inter(1, 0), Inter(0, 1)}, 2).Top()), "40 74,75,74,75/128 120"},
        {"B implicit in MBAFF goes by the counts of the fields", {.interlaced = true, .mbaff = true},
         {.weightedBipredIdc = 2}, after(fields, Predicted(B, 2, 4, {mixedFields})), "40 74/75 120"},
        {"B implicit with a long-term frame", {}, {.weightedBipredIdc = 2},
         {a.With(&Slice::longTerm, true), b, Predicted(B, 2, 2, {Inter(0, 0)}, 2)}, "40 80 120"},
    });
}

// Temporal direct prediction takes the motion of the same place in the first picture of list 1 and
// splits it by distance in order count.
TEST(ScriptedStreams, TemporalDirectScalesOnlyShortTermMotion) {
    const Slice columns = Idr(0).With(&Slice::mbs, {Pcm(10), Pcm(20), Pcm(30), Pcm(40)});
    // Only the first macroblock codes a difference, 128 quarter samples or 32 samples to the
    // right; the others inherit the vector by prediction.
    std::vector<Mb> twoColumnsOver(8, Inter(0));
    twoColumnsOver[0].mvd = {128, 0};
    // The columns move by two and the last one repeats at the border: 30,40,40,40. The picture has
    // to be a reference to serve in list 1.
    const Slice moved = Predicted(P, 1, 8, twoColumnsOver).With(&Slice::nalRefIdc, 2);
    // The command names frame 2 - 1 = 1 and so puts the moved picture first in list 1.
    const Slice direct = Predicted(B, 2, 4, {Skip()}, 2).With(&Slice::spatialDirect, false).Reorder({}, {0, 0});
    // Order count 4 is halfway between 0 and 8, so the vector 128 becomes 64 for list 0 and -64
    // for list 1. Column 0 averages 20 from the first picture with 30 from the border of the
    // second: 25. With a long-term reference the vector stays 128 and list 1 gets zero, which
    // yields 30,40,40,40 from both.
    ExpectScripts({
        {"short-term", {}, {}, {columns, moved, direct}, "10,20,30,40 25,30,40,40 30,40,40,40"},
        {"long-term", {}, {}, {columns.With(&Slice::longTerm, true), moved, direct},
         "10,20,30,40 30,40,40,40 30,40,40,40"},
    });
}

// clang-format on

TEST(ScriptedStreams, SliceGroupsFollowTheirMap) {
    using Syntax = std::function<void(BitWriter&)>;
    const auto codes = [](const Codes& values) -> Syntax { return [=](BitWriter& bits) { bits.Ues(values); }; };
    // Writes two groups, the type, the direction and a change rate of one unit, since the last
    // code holds the rate less one.
    const auto evolving = [](int type, bool direction) -> Syntax {
        return [=](BitWriter& bits) { bits.Ue(1).Ue(type).Flag(direction).Ue(0); };
    };
    // Three groups, type 6 and 12 units (coded as 11), then two bits for each unit in raster
    // order.
    const Syntax explicitMap = [](BitWriter& bits) {
        bits.Ues({2, 6, 11}).Bits(24, 0b10'01'00'00'01'01'10'00'00'10'10'01);
    };
    const struct {
        Syntax syntax;
        // The cycle runs from 0 to 12 at a rate of one unit, and 13 values need 4 bits; the other
        // types send no cycle.
        int changeCycleBits;
        std::string map;  // 4x3 macroblocks; an evolving group 0 has 5.
    } kCases[] = {
        {codes({2, 0, 1, 2, 0}), 0, "0,0,1,1|1,2,0,0|1,1,1,2"},
        {codes({1, 1}), 0, "0,1,0,1|1,0,1,0|0,1,0,1"},
        {codes({2, 2, 5, 6, 2, 11}), 0, "2,2,1,1|2,0,0,1|2,2,1,1"},
        {evolving(3, false), 4, "1,0,0,0|1,0,0,1|1"},
        {evolving(3, true), 4, "1,1,0,1|1,0,0,1|1,0,0,1"},
        {evolving(4, false), 4, "0|0,1,1,1|1"},
        {evolving(4, true), 4, "1|1,1,1,0|0"},
        {evolving(5, false), 4, "0,0,1,1|0,0,1,1|0,1,1,1"},
        {explicitMap, 0, "2,1,0,0|1,1,2,0|0,2,2,1"},
    };
    for (const auto& [syntax, changeCycleBits, map] : kCases) {
        std::string groups;
        std::istringstream rows(map);
        for (std::string row; std::getline(rows, row, '|');) {
            std::erase(row, ',');
            // Undoes the short form of the map, in which a uniform row is a single digit, so that
            // positions in groups are macroblock addresses.
            groups += row.size() == 1 ? std::string(4, row[0]) : row;
        }
        // The last group comes first; each is one slice, flat with its own number.
        std::vector<Slice> slices;
        // A map with two groups has no 2, and the size of zero skips it. The slices come with
        // falling group numbers, an arbitrary order as the profile 66 below permits.
        for (char group : {'2', '1', '0'})
            if (const auto size = static_cast<int>(std::count(groups.begin(), groups.end(), group)))
                slices.push_back(
                    Idr(group - '0').Part(static_cast<int>(groups.find(group)), size).With(&Slice::changeCycle, 5));
        const Pps pps{.sliceGroups = syntax, .changeCycleBits = changeCycleBits};
        // The map is also the expected picture, because a group's value is its number.
        ExpectScripts({{map.c_str(), {.profile = 66, .heightInMbs = 3}, pps, slices, map.c_str()}});
    }
}

TEST(ScriptedStreams, OrderCountsFollowTheirType) {
    // The value is irrelevant, as order counts and not samples are compared.
    const auto at = [](int frameNum, int poc = 0) { return Ref(frameNum, poc, 0); };
    // With four bits of type 0, 0 after 8 becomes 16. The 14 that follows lies nearer below and
    // stays 14; being no reference, it leaves the history alone, so 8 then gives 24. For type 1
    // with offsets 4 and 6, frame 15 makes seven cycles of 10 plus 4, that is 74. A frame_num of 0
    // after 15 stands for 16, hence 80. Type 2 counts twice the frame number, less one for a
    // picture that is no reference. In the last case, a filler that reset the history to 0 would
    // turn 12 into -4.
    const struct {
        Sps sps;
        std::vector<Slice> slices;
        std::vector<int> expected;
    } kCases[] = {
        {{.log2MaxPocLsb = 4}, {Idr(0), at(1, 8), at(2, 0), at(3, 14).NonRef(), at(3, 8)}, {0, 8, 14, 16, 24}},
        {{.pocType = 1, .offsetForNonRef = -3, .offsetsForRef = {4, 6}},
         {Idr(0), at(1), at(2).NonRef(), at(2), at(3).NonRef(), at(3, 1), at(15), at(0)},
         {0, 1, 4, 7, 10, 15, 74, 80}},
        {{.pocType = 2}, {Idr(0), at(1), at(2).NonRef(), at(2), at(15), at(0), Idr(0, 1)}, {0, 2, 3, 4, 30, 32, 0}},
        {{.pocType = 2}, {Idr(0), at(15), at(0), at(1), at(2).Mmco({5}), at(1)}, {0, 30, 32, 34, 0, 2}},
        // A frame goes by the earlier of its fields, and a lone top field by its own count.
        {{.pocType = 1, .offsetTopToBottom = -1, .offsetsForRef = {2}}, {Idr(0), at(1), at(2)}, {-1, 1, 3}},
        {{.pocType = 1, .offsetTopToBottom = -1, .offsetsForRef = {2}, .interlaced = true},
         {Idr(0).Top(), at(0).Bottom(), at(1).Top()},
         {-1, 2}},
        // A frame that fills a gap leaves the history of type 0 as it was.
        {{.log2MaxPocLsb = 4, .gapsAllowed = true}, {Idr(0), at(1, 6), at(3, 12)}, {0, 6, 12}},
    };
    // Counts are compared in output order, so the expected ones rise, except where an IDR picture
    // or operation 5 starts them afresh.
    for (const auto& [sps, slices, expected] : kCases) {
        std::vector<int> counts;
        for (const support::DecodedFrame& frame : support::DecodeStream(Stream(sps, {}, slices)).frames)
            counts.push_back(frame.PicOrderCnt);
        EXPECT_EQ(counts, expected) << "type " << sps.pocType;
    }
}

TEST(ScriptedStreams, CroppingCountsInTheUnitsOfTheFormat) {
    // Within a macroblock each sample encodes its own position, so the first sample left shows how
    // far the cropping moved.
    const Slice ramp = Idr(0).With(&Slice::mbs, {{Mb::kPcm, [](int x, int y) { return 16 * y + x; }}});
    const struct {
        Sps sps;
        int unitX, unitY;
    } kCases[] = {{{}, 2, 2},
                  {kInterlaced, 2, 4},
                  {{.profile = 100, .chromaFormat = 0}, 1, 1},
                  {{.profile = 100, .chromaFormat = 0, .interlaced = true}, 1, 2}};
    // The entries are copied, not referenced, because the crop is set here and the table is const.
    for (auto [sps, unitX, unitY] : kCases) {
        // Left 1, right 2, top 3 and bottom 1 are all told apart by the size and the first sample
        // below.
        sps.crop = {1, 2, 3, 1};
        const support::DecodedFrame frame = support::DecodeStream(Stream(sps, {}, {ramp})).frames.at(0);
        EXPECT_EQ(frame.width, 64 - 3 * unitX);
        EXPECT_EQ(frame.height, 32 - 4 * unitY);
        // For 4:2:0 frames, three units of two rows and one of two columns give 16 * 6 + 2 = 98.
        EXPECT_EQ(frame.luma[0], 16 * 3 * unitY + unitX);
        // Chroma has a quarter of the samples of luma, or none in monochrome.
        ASSERT_EQ(frame.cr.size(), sps.chromaFormat * frame.luma.size() / 4);
        if (sps.chromaFormat != 0) {
            // Cropping moves chroma half as far in each direction: position (1, 3) holds 16 * 3 +
            // 1 = 49, half of 98.
            EXPECT_EQ(frame.cr[0], frame.luma[0] / 2);
        }
    }
}

// A picture parameter set without second_chroma_qp_index_offset filters Cr by the offset of Cb. At the edge of an I_PCM
// macroblock (QP 0) and a skipped one (QP 51), chroma QPs 12 and 39 filter a step of 10; 0 and 39 would not.
TEST(ScriptedStreams, CrTakesTheChromaOffsetOfCb) {
    // The first column is 30 beside 20 copied from the picture before. The value 0 of
    // deblockingIdc turns the filter on.
    const Slice edges =
        Predicted(P, 1, 2, {Pcm(30), Skip(), Skip(), Skip()}).With(&Slice::qpDelta, 25).With(&Slice::deblockingIdc, 0);
    const support::DecodedStream decoded = support::DecodeStream(Stream({}, {.chromaQpOffset = 12}, {Idr(20), edges}));
    ASSERT_EQ(decoded.frames.size(), 2u);
    const support::DecodedFrame& frame = decoded.frames[1];
    // Sample 8 is the first of the second macroblock in the chroma row. Were it untouched, equal
    // planes would prove nothing about the offsets.
    EXPECT_NE(frame.cb[8], 20) << "the edge is filtered";
    EXPECT_EQ(frame.cr, frame.cb);
}

TEST(ScriptedStreams, EachSliceGoesByItsOwnParameterSets) {
    // The second set reads frame_num with another number of bits, so slices parsed by the wrong
    // set would go astray.
    const Sps sps, longerNumbers{.id = 1, .log2MaxFrameNum = 7, .refFrames = 1};
    // The identifier 9 is used twice: first for weighted prediction with the first sequence set,
    // later replaced by a set that refers to the second.
    const Pps plain, weighted{.id = 9, .weightedPred = true}, other{.id = 9, .spsId = 1};
    const Slice skips = Predicted(P, 1, 2, {Skip()});
    // The lower half has weight 1 and offset 5, so 10 becomes 15, while the upper half stays 10
    // under the plain set.
    const Slice brighter = skips.Part(4, 4).With(&Slice::ppsId, 9).With(&Slice::weights, {{{{1, 5}}, {}}});
    std::vector<Slice> second = {Idr(20, 1), Ref(1, 2, 30), ShowP(2, 4)};
    for (Slice& slice : second) slice.ppsId = 9;

    // Picture parameter set 9 arrives between two slices of the same picture, which must go on as
    // one picture. The second sequence then starts with its own sets and an IDR picture.
    const Bytes stream = Stream(sps, plain, {Idr(10), skips.Part(0, 4)}) + Write(weighted) +
                         Write(sps, weighted, {brighter}) + Stream(longerNumbers, other, second);
    for (bool threading : {false, true})
        EXPECT_EQ(Describe(support::DecodeStream(stream, {.threading = threading})), "10 10|15 20 30 30");
}

}  // namespace
}  // namespace script
