// A picture that the encoder refused is not one of its stream: it must not change which idr_pic_id the next stream's
// IDR picture carries.
#include "tests/codec/ModuleFixture.h"
#include "tests/memory/ModuleHeap.h"
#include "tests/support/StreamDecoder.h"

namespace {

using namespace support;
using IdrPicIdAfterRefusal = ModuleFixture;

// One stream: the pictures given, then a flush. Empty when a call failed.
std::vector<Sample> StreamOf(host::Encoder& encoder, const std::vector<Bytes>& pictures) {
    std::vector<Sample> samples;
    try {
        for (const Bytes& picture : pictures) AppendSamples(encoder.Encode(picture), samples);
        AppendSamples(encoder.Flush(), samples);
    } catch (const std::exception&) {
        return {};
    }
    return samples;
}

// A stream of one picture that met a refusal before it took one, and a stream of none between two: the IDR pictures
// on either side of the end of the stream still differ in idr_pic_id.
TEST_F(IdrPicIdAfterRefusal, ARefusedPictureIsNoneOfItsStream) {
    const host::Format format = Format(kProxyFormat);
    const FrameSource clip = MovingClip(format.coded);
    for (const bool noneBetween : {false, true}) {
        SCOPED_TRACE(noneBetween ? "a stream of none between" : "a refused picture, then one");
        int shown = 0;
        for (int64_t count = 0; count < 400; ++count) {
            host::Encoder encoder(host, plugin.CreateCodec(), format, CodedRaw(format));
            std::vector<Sample> before;
            if (noneBetween) {
                before = StreamOf(encoder, {clip(0)});
                ASSERT_EQ(before.size(), 1u);
            }
            module_heap::RefuseAfter(count);
            bool refused = false;
            try {
                encoder.Encode(clip(1));
            } catch (const std::exception&) {
                refused = true;
            }
            if (!module_heap::StopRefusing()) break;
            if (!refused) continue;
            if (noneBetween ? !StreamOf(encoder, {}).empty() : (before = StreamOf(encoder, {clip(2)})).size() != 1)
                continue;
            const std::vector<Sample> after = StreamOf(encoder, {clip(3)});
            if (after.empty()) continue;
            ++shown;
            SCOPED_TRACE(testing::Message() << "allocation " << count);
            EXPECT_NE(IdrPicIdOf(before.back().bytes), IdrPicIdOf(after.front().bytes));
        }
        EXPECT_GT(shown, 0);
    }
}

}  // namespace
