// Consecutive pictures whose headers are alike and which are distinct all the same.

#include <gtest/gtest.h>

#include "tests/Decoder/Scripts.h"
#include "tests/support/NativeDecoder.h"

namespace script {
namespace {

// After memory_management_control_operation 5 the numbering begins again, so the next field pair may have the frame_num
// and pic_order_cnt_lsb of the pair with the operation: it is a picture of its own (7.4.1.2.4 does not tell them apart,
// FollowsMmco5 does for frames).
TEST(AlikeHeaders, APairAfterMmco5MayRepeatTheHeaderOfTheFirstField) {
    const Sps interlaced{.interlaced = true};
    const Slice aTop = Idr(10).Top(), aBottom = Ref(0, 1, 11).Bottom();
    const struct {
        const char* name;
        std::vector<Slice> slices;
        const char* expected;
    } cases[] = {
        {"operation in the first field",
         {aTop, aBottom, Ref(1, 8, 20).Top().Mmco({5}), Ref(0, 1, 21).Bottom(), Ref(1, 8, 30).Top(),
          Ref(1, 9, 31).Bottom()},
         "10/11 20/21 30/31"},
        {"frames, for comparison", {Idr(10), Ref(1, 4, 20).Mmco({5}), Ref(1, 4, 30)}, "10 20 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = Stream(interlaced, {}, c.slices);
        EXPECT_EQ(Describe(support::DecodeStream(stream)), c.expected);
        EXPECT_EQ(Describe(support::DecodeStream(stream, {.threading = true})), c.expected) << "with workers";
        EXPECT_EQ(Describe(support::DecodeThroughNativeBlocks(stream)), c.expected) << "in native mode";
    }
}

// A frame_num equal to PrevRefFrameNum is no gap (8.2.5.2): here a field that is no reference, after the reference
// field of the same frame_num, which it does not pair with. The pictures that wait for output are not handed out early
// for it.
TEST(AlikeHeaders, AFieldAtPrevRefFrameNumKeepsTheOutputOrder) {
    const Bytes stream = Stream(
        {.interlaced = true}, {},
        {Idr(10).Top(), Ref(0, 1, 11).Bottom(), Ref(1, 8, 20).Top(), Ref(1, 9, 21).Bottom().NonRef(),
         Ref(2, 4, 30).Top().NonRef(), Ref(2, 5, 31).Bottom().NonRef(), Ref(2, 12, 40), Ref(3, 10, 50).NonRef()});
    // In order of picture order count: 0/1, 4/5, 8, 9, 10, 12.
    const char* expected = "10/11 30/31 20/128 128/21 50 40";
    EXPECT_EQ(Describe(support::DecodeStream(stream)), expected);
    EXPECT_EQ(Describe(support::DecodeStream(stream, {.threading = true})), expected) << "with workers";
    EXPECT_EQ(Describe(support::DecodeThroughNativeBlocks(stream)), expected) << "in native mode";
}

}  // namespace
}  // namespace script
