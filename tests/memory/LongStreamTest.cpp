// Streams as long as a programme: what only shows after tens of thousands of pictures.
#include "tests/codec/ModuleFixture.h"
#include "tests/support/StreamDecoder.h"

namespace {

using namespace support;
using LongStream = ModuleFixture;

// The nal_unit_type of the first slice of a sample.
int NalUnitTypeOf(ByteSpan sample) {
    for (const ByteSpan unit : SplitNalUnits(sample))
        if (const int type = unit[3] & 31; type == 1 || type == 5) return type;
    return 0;
}

// idr_pic_id counts the pictures of a stream modulo 65536. A stream of 65537 pictures whose last is an IDR picture,
// here at a scene cut, ends with the idr_pic_id that the first IDR picture of the next stream would carry; two IDR
// access units in a row must differ in it (H.264 7.4.3).
TEST_F(LongStream, IdrPicIdOfTheNextStreamDiffersAfterItHasWrapped) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "65537 pictures take a sanitized build ten minutes; the plain build runs them in half a minute";
#endif
    constexpr int kPictures = 65537;
    const host::Format format = Format(kCifFormat);  // starts a GOP at a scene cut
    const Bytes flat(CodedRaw(format).frameBytes, 128);
    const Bytes cut = MovingClip(format.coded)(7);
    host::Encoder encoder(host, plugin.CreateCodec(), format, CodedRaw(format));
    Bytes last;
    const auto keepLast = [&](const host::EncodedData& data) {
        if (data.pictures.empty()) return;
        const ByteSpan sample = data.Sample(data.pictures.size() - 1);
        last.assign(sample.begin(), sample.end());
    };
    for (int picture = 0; picture + 1 < kPictures; ++picture) keepLast(encoder.Encode(flat));
    keepLast(encoder.Encode(cut));
    keepLast(encoder.Flush());
    ASSERT_EQ(NalUnitTypeOf(last), 5);

    std::vector<Sample> next;
    AppendSamples(encoder.Encode(flat), next);
    AppendSamples(encoder.Flush(), next);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NE(IdrPicIdOf(last), IdrPicIdOf(next[0].bytes));
}

}  // namespace
