// Every picture comes out once, in the order of its picture order count (H.264 C.4), however the stream fills its
// buffer. Each picture's value is its place in output order, so a sound decoder yields "0 1 2 ...".

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <string>

#include "tests/Decoder/Scripts.h"
#include "tests/support/NativeDecoder.h"

namespace script {
namespace {

std::string Ranks(int count) {
    std::string text;
    for (int rank = 0; rank < count; ++rank) text += (rank ? " " : "") + std::to_string(rank);
    return text;
}

struct Case {
    const char* name;
    Sps sps;
    std::vector<Slice> slices;
    int pictures;
};

void ExpectInOrder(const std::vector<Case>& cases) {
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Bytes stream = Stream(test.sps, {}, test.slices);
        const std::string expected = Ranks(test.pictures);
        EXPECT_EQ(Describe(support::DecodeStream(stream)), expected);
        EXPECT_EQ(Describe(support::DecodeStream(stream, {.threading = true})), expected) << "with workers";
        EXPECT_EQ(Describe(support::DecodeThroughNativeBlocks(stream)), expected) << "in native mode";
    }
}

// A non-reference picture of value `rank`.
Slice Shown(int frameNum, int poc, int rank) { return Ref(frameNum, poc, rank).NonRef(); }

// 11x9 macroblocks: level 1 holds four such frames.
const Sps kQcif{.level = 10, .refFrames = 1, .widthInMbs = 11, .heightInMbs = 9};

// A picture that is no reference and precedes, in output order, every frame of a full buffer is output at once
// (C.4.5.3), so a stream may reorder by as many frames as its buffer holds. Without bitstream_restriction_flag,
// max_num_reorder_frames is inferred to be MaxDpbFrames (E.2.1), and a stream needs to declare nothing for that.
TEST(OutputOrder, AStreamWithoutRestrictionsMayReorderByItsWholeBuffer) {
    const std::vector<Slice> whole = {Idr(0),        Ref(1, 10, 2), Ref(2, 12, 3),
                                      Ref(3, 14, 4), Ref(4, 16, 5), Shown(5, 2, 1)};
    Sps declared = kQcif;
    declared.vui = MaxDecFrameBuffering(4, 4);
    ExpectInOrder({
        {"declared in the VUI", declared, whole, 6},
        {"without a VUI", kQcif, whole, 6},
    });
}

// Each level holds 16 frames of 4x2 macroblocks: level 1b of the High profiles, which has level_idc 9 (A.3.2) and
// the buffer of level 1, as well as levels 5.2 and 6 of Table A-1. Decoded I0 P16 B8 b12 b4 reorders by three
// frames.
TEST(OutputOrder, EveryLevelHoldsFramesToReorder) {
    const std::vector<Slice> pyramid = {Idr(0), Ref(1, 16, 4), Ref(2, 8, 2), Shown(3, 12, 3), Shown(3, 4, 1)};
    ExpectInOrder({
        {"level 1", {.profile = 100, .level = 10}, pyramid, 5},
        {"level 1b", {.profile = 100, .level = 9}, pyramid, 5},
        {"level 1b with a buffer in the VUI",
         {.profile = 100, .level = 9, .vui = MaxDecFrameBuffering(4, 3)},
         pyramid,
         5},
        {"level 5.2", {.profile = 100, .level = 52}, pyramid, 5},
        {"level 6", {.profile = 100, .level = 60}, pyramid, 5},
    });
}

TEST(OutputOrder, OrderCountsOfEachTypeOrderTheOutput) {
    // Type 1: a reference frame adds 4, a picture that is no reference comes 2 before it.
    const Sps cycle{.pocType = 1, .offsetForNonRef = -2, .offsetsForRef = {4}};
    const Sps twoOffsets{.pocType = 1, .offsetForNonRef = -5, .offsetsForRef = {6, 2}};
    std::vector<Slice> typeTwo = {Idr(0)};
    for (int i = 1; i < 40; ++i) typeTwo.push_back(i % 2 ? Ref((i + 1) / 2 % 16, 0, i) : Shown((i / 2 + 1) % 16, 0, i));
    ExpectInOrder({
        {"type 1", cycle, {Idr(0), Ref(1, 0, 2), Shown(2, 0, 1), Ref(2, 0, 4), Shown(3, 0, 3), Ref(3, 0, 5)}, 6},
        // Counts 0, 6, 8, 5 (8 - 5 + 2), 14, 9.
        {"type 1 cycles of two",
         twoOffsets,
         {Idr(0), Ref(1, 0, 2), Ref(2, 0, 3), Shown(3, 0, 1).With(&Slice::poc, 2), Ref(3, 0, 5), Shown(4, 0, 4)},
         6},
        {"type 1 below zero",
         {.pocType = 1, .offsetForNonRef = -6, .offsetsForRef = {4}},
         {Idr(1), Shown(1, 0, 0), Ref(1, 0, 2)},
         3},
        {"type 0 below zero", {.log2MaxPocLsb = 4}, {Idr(1), Ref(1, 4, 3), Shown(2, 14, 0), Shown(2, 2, 2)}, 4},
        {"type 0 across the wrap",
         {.log2MaxPocLsb = 4},
         {Idr(0), Ref(1, 6, 1), Ref(2, 12, 3), Shown(3, 10, 2), Ref(3, 2, 5), Shown(4, 0, 4)},
         6},
        {"type 2 with frame_num wrapping", {.pocType = 2}, typeTwo, 40},
    });
}

// A field with memory_management_control_operation 5 completes no pair (by H.264's definition of a complementary
// reference field pair): the field before it is a frame of its own and, like all before it, comes out first.
TEST(OutputOrder, AFieldWithMmco5StartsAfreshAfterTheFieldBeforeIt) {
    const Bytes stream = Stream({.interlaced = true}, {},
                                {Idr(0), Ref(1, 8, 2), Shown(2, 4, 1), Ref(2, 16, 3).Top(),
                                 Ref(2, 17, 4).Bottom().Mmco({5}), Ref(1, 8, 6), Shown(2, 4, 5)});
    const std::string expected = "0 1 2 3/128 128/4 5 6";
    EXPECT_EQ(Describe(support::DecodeStream(stream)), expected);
    EXPECT_EQ(Describe(support::DecodeStream(stream, {.threading = true})), expected) << "with workers";
    EXPECT_EQ(Describe(support::DecodeThroughNativeBlocks(stream)), expected) << "in native mode";
}

// A buffer full of references still lets every picture through, each in its turn.
TEST(OutputOrder, ReferencesThatFillTheBufferHoldNothingBack) {
    std::vector<Slice> longTerm = {Idr(0).With(&Slice::longTerm, true)};
    std::vector<Slice> window = {Idr(0)};
    for (int i = 1; i < 12; ++i) {
        // Each frame becomes long-term frame i % 4, in place of the one four frames before it.
        longTerm.push_back(Ref(i, 4 * i, 2 * i).Mmco({4, 4, 6, i % 4}));
        window.push_back(Ref(i, 4 * i, 2 * i));
        longTerm.push_back(Shown(i + 1, 4 * i - 2, 2 * i - 1));
        window.push_back(Shown(i + 1, 4 * i - 2, 2 * i - 1));
    }
    ExpectInOrder({
        {"long-term", {.refFrames = 4, .vui = MaxDecFrameBuffering(4, 1)}, longTerm, 23},
        {"sliding window", {.refFrames = 4, .vui = MaxDecFrameBuffering(4, 1)}, window, 23},
    });
}

// A picture of a generated stream, in decoding order.
struct Coded {
    int rank;
    int poc;
    bool reference;
    bool restart;           // An IDR picture, or one with memory_management_control_operation 5.
    int missingBefore = 0;  // Frames lost to a gap in frame_num just before it.
};

// Whether a buffer of `size` frames outputs `pictures` in order by the bumping of C.4, with the sliding window over
// `references` frames: repeatedly out with the least count while no frame is free, or at once for a picture that is no
// reference and precedes all that wait.
bool OutputsInOrder(const std::vector<Coded>& pictures, int size, int references) {
    struct Frame {
        int poc;
        bool reference;
        bool waiting;
        int age;
    };
    std::vector<Frame> frames;
    std::vector<int> output;
    int age = 0;
    const auto put = [&](int poc) {
        if (!output.empty() && poc < output.back()) return false;
        output.push_back(poc);
        return true;
    };
    const auto makeRoom = [&] {
        while (std::ssize(frames) >= size) {
            const auto next = std::ranges::min_element(frames, [](const Frame& a, const Frame& b) {
                return std::pair(!a.waiting, a.poc) < std::pair(!b.waiting, b.poc);
            });
            if (next == frames.end() || !next->waiting || !put(next->poc)) return false;
            next->waiting = false;
            if (!next->reference) frames.erase(next);
        }
        return true;
    };
    const auto slideWindow = [&] {
        if (std::ranges::count_if(frames, [](const Frame& frame) { return frame.reference; }) < references) return;
        const auto oldest = std::ranges::min_element(frames, [](const Frame& a, const Frame& b) {
            return std::pair(!a.reference, a.age) < std::pair(!b.reference, b.age);
        });
        oldest->reference = false;
        if (!oldest->waiting) frames.erase(oldest);
    };
    const auto flush = [&] {
        std::ranges::sort(frames, {}, &Frame::poc);
        return std::ranges::all_of(frames, [&](const Frame& frame) { return !frame.waiting || put(frame.poc); });
    };
    for (const Coded& picture : pictures) {
        if (picture.restart) {
            if (!flush()) return false;
            frames.clear();
            output.clear();
        }
        for (int i = 0; i < picture.missingBefore; ++i) {
            slideWindow();
            if (!makeRoom()) return false;
            frames.push_back({0, true, false, age++});
        }
        if (picture.reference) slideWindow();
        const bool lowest =
            std::ranges::none_of(frames, [&](const Frame& frame) { return frame.waiting && frame.poc < picture.poc; });
        if (std::ssize(frames) >= size && !picture.reference && lowest) {
            if (!put(picture.poc)) return false;
            continue;
        }
        if (!makeRoom()) return false;
        frames.push_back({picture.poc, picture.reference, true, age++});
    }
    return flush();
}

// Groups of pictures of every shape, coded as frames, fields or both, with restarts, gaps and each type of order count,
// in the smallest buffer that outputs them in order and with the reordering that they need, or more.
TEST(OutputOrder, GeneratedStreamsComeOutInOrder) {
    std::mt19937 random(7);
    const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
    for (int trial = 0; trial < 300; ++trial) {
        const int references = 1 + below(4);
        const bool gaps = below(2), mmco5 = below(2);
        const int pocType = below(2), fieldCoding = below(3);  // Frames, fields or both.
        std::vector<Coded> pictures;
        int rank = 0;
        for (int period = 1 + below(3); period > 0; --period) {
            const int start = rank;
            pictures.push_back({rank++, 0, true, true});
            for (int group = 1 + below(5); group > 0; --group) {
                // An anchor, then the pictures before it in output order in any order.
                const int length = 1 + below(6);
                pictures.push_back({rank + length - 1, 2 * (rank + length - 1 - start), true, false,
                                    gaps && below(3) == 0 ? 1 + below(3) : 0});
                std::vector<int> between(length - 1);
                std::iota(between.begin(), between.end(), rank);
                std::ranges::shuffle(between, random);
                for (int inside : between) pictures.push_back({inside, 2 * (inside - start), below(3) == 0, false});
                rank += length;
            }
        }
        int reordered = 0;
        for (size_t i = 0; i < pictures.size(); ++i)
            reordered = std::max(reordered, static_cast<int>(std::count_if(
                                                pictures.begin(), pictures.begin() + i,
                                                [&](const Coded& before) { return before.rank > pictures[i].rank; })));
        int size = 1;
        while (size <= 16 && !OutputsInOrder(pictures, size, references)) ++size;
        if (size > 16) continue;

        std::vector<Slice> slices;
        int frameNum = 0;
        for (const Coded& picture : pictures) {
            Slice slice;
            if (picture.restart && (slices.empty() || !mmco5)) {
                slice = Idr(picture.rank, static_cast<int>(slices.size() % 2));
            } else if (picture.restart) {
                slice = Ref(frameNum % 256, 2 * below(100), picture.rank).Mmco({5});
            } else {
                frameNum += picture.missingBefore;
                slice = Ref(frameNum % 256, picture.poc, picture.rank);
                // Type 1 counts 2 for each reference frame; delta_pic_order_cnt[0] gives the rest.
                if (pocType == 1) slice.poc = picture.poc - 2 * (picture.reference ? frameNum : frameNum - 1);
                if (!picture.reference) slice = slice.NonRef();
            }
            frameNum = picture.restart ? 1 : frameNum + picture.reference;
            if (fieldCoding == 0 || (fieldCoding == 2 && below(2))) {
                slices.push_back(slice);
                continue;
            }
            slices.push_back(slice.Top());
            Slice bottom =
                slice.Bottom().With(&Slice::idrPicId, {}).With(&Slice::mmco, {}).With(&Slice::poc, slice.poc + 1);
            slices.push_back(picture.restart ? bottom.With(&Slice::frameNum, 0).With(&Slice::poc, 1) : bottom);
        }
        const int declared = std::array{reordered, size, std::min(reordered + 1, size)}[below(3)];
        const Sps sps{.log2MaxFrameNum = 8,
                      .pocType = pocType,
                      .log2MaxPocLsb = 12,
                      .offsetsForRef = {2},
                      .refFrames = references,
                      .gapsAllowed = gaps,
                      .interlaced = true,
                      .vui = MaxDecFrameBuffering(size, declared)};
        const Bytes stream = Stream(sps, {}, slices);
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        ASSERT_EQ(Describe(support::DecodeStream(stream)), Ranks(rank));
        ASSERT_EQ(Describe(support::DecodeStream(stream, {.threading = true})), Ranks(rank)) << "with workers";
        ASSERT_EQ(Describe(support::DecodeThroughNativeBlocks(stream)), Ranks(rank)) << "in native mode";
    }
}

}  // namespace
}  // namespace script
