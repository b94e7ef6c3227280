// A picture that the encoder refused is not one of its stream: it must not change which idr_pic_id the next stream's
// IDR picture carries.
#include "tests/codec/ModuleFixture.h"
#include "tests/memory/ModuleHeap.h"
#include "tests/support/StreamDecoder.h"

namespace {

using namespace support;
using IdrPicIdAfterRefusal = ModuleFixture;

// One stream: the pictures given, then a flush. Empty when a call failed.
std::vector<Bytes> StreamOf(host::Encoder& encoder, const std::vector<Bytes>& pictures) {
    std::vector<Bytes> samples;
    try {
        for (const Bytes& picture : pictures) {
            const host::EncodedData data = encoder.Encode(picture);
            for (size_t i = 0; i < data.pictures.size(); ++i)
                samples.emplace_back(data.Sample(i).begin(), data.Sample(i).end());
        }
        const host::EncodedData data = encoder.Flush();
        for (size_t i = 0; i < data.pictures.size(); ++i)
            samples.emplace_back(data.Sample(i).begin(), data.Sample(i).end());
    } catch (const std::exception&) {
        return {};
    }
    return samples;
}

TEST_F(IdrPicIdAfterRefusal, ARefusedPictureDoesNotCountInTheStream) {
    const host::Format format = Format(kProxyFormat);
    const FrameSource clip = MovingClip(format.coded);
    int shown = 0;
    for (int64_t count = 0; count < 400; ++count) {
        host::Encoder encoder(host, plugin.CreateCodec(), format, CodedRaw(format));
        // The first picture of the first stream meets a refused allocation; a second picture takes its place.
        module_heap::RefuseAfter(count);
        bool refused = false;
        try {
            encoder.Encode(clip(0));
        } catch (const std::exception&) {
            refused = true;
        }
        if (!module_heap::StopRefusing()) break;
        if (!refused) continue;
        const std::vector<Bytes> first = StreamOf(encoder, {clip(1)});
        const std::vector<Bytes> second = StreamOf(encoder, {clip(2)});
        if (first.size() != 1 || second.empty()) continue;
        ++shown;
        SCOPED_TRACE(testing::Message() << "allocation " << count);
        EXPECT_NE(IdrPicIdOf(first.back()), IdrPicIdOf(second.front()));
    }
    EXPECT_GT(shown, 0);
}

TEST_F(IdrPicIdAfterRefusal, AStreamOfNothingBetweenTwoDoesNotLetThemRepeatTheId) {
    const host::Format format = Format(kProxyFormat);
    const FrameSource clip = MovingClip(format.coded);
    int shown = 0;
    for (int64_t count = 0; count < 400; ++count) {
        host::Encoder encoder(host, plugin.CreateCodec(), format, CodedRaw(format));
        const std::vector<Bytes> first = StreamOf(encoder, {clip(0)});
        ASSERT_EQ(first.size(), 1u);
        // The only picture of the next stream meets a refused allocation, and the host ends that stream.
        module_heap::RefuseAfter(count);
        bool refused = false;
        try {
            encoder.Encode(clip(1));
        } catch (const std::exception&) {
            refused = true;
        }
        if (!module_heap::StopRefusing()) break;
        if (!refused) continue;
        const std::vector<Bytes> nothing = StreamOf(encoder, {});
        if (!nothing.empty()) continue;
        const std::vector<Bytes> third = StreamOf(encoder, {clip(2)});
        if (third.empty()) continue;
        ++shown;
        SCOPED_TRACE(testing::Message() << "allocation " << count);
        EXPECT_NE(IdrPicIdOf(first.back()), IdrPicIdOf(third.front()));
    }
    EXPECT_GT(shown, 0);
}

}  // namespace
