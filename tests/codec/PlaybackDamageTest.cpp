// Playback of streams with whole units lost, repeated or added, against the clean decode of the same stream.
#include <algorithm>

#include "host/Clip.h"
#include "tests/H264VidEncode/support/TestEncoder.h"
#include "tests/codec/PlaybackFixture.h"

namespace {

using namespace support;

using Units = std::vector<Bytes>;   // of one access unit, each with its start code
using Stream = std::vector<Units>;  // access units in decoding order

int TypeOf(const Bytes& unit) { return unit[3] & 31; }

Stream AccessUnits(ByteSpan stream, int picturesPerSample = 1) {
    Stream units;
    for (const Sample& sample : SplitIntoSamples(stream, picturesPerSample)) {
        Units& unit = units.emplace_back();
        for (const ByteSpan nal : SplitNalUnits(sample.bytes)) unit.emplace_back(nal.begin(), nal.end());
    }
    return units;
}

Stream AccessUnits(const std::vector<Sample>& samples) { return AccessUnits(Concatenate(samples)); }

// The first access unit from `from` on that begins a sequence with its sets.
size_t NextIdr(const Stream& stream, size_t from) {
    for (size_t i = from; i < stream.size(); ++i)
        if (std::ranges::any_of(stream[i], [](const Bytes& unit) { return TypeOf(unit) == 7; })) return i;
    return stream.size();
}

// 352x288, as the CIF format plays it.
Stream EncodeCif(int frames, encoder::FieldCodingMode coding, int bFrames, int gop) {
    const host::Clip clip(352, 288);
    TestEncoder encoder(352, 288);
    encoder.SetFieldCoding(coding);
    encoder.SetBFrameCount(bFrames);
    encoder.SetKeyFramePeriod(gop);
    encoder.SetIdrFramePeriod(gop);
    EXPECT_EQ(encoder.EncodeClip(frames, [&](int frame) { return clip.Planar420(frame); }), 0);
    return AccessUnits(encoder.Stream(), coding == encoder::FieldCodingMode::Fields ? 2 : 1);
}

class PlaybackDamage : public PlaybackFixture {
protected:
    PlaybackDamage() { format_ = Format(kCifFormat); }

    // In whole samples, one to an access unit, or else in chunks of `chunk` bytes.
    std::vector<Bytes> Play(const Stream& stream, size_t chunk = 0) {
        std::vector<Sample> samples;
        for (const Units& units : stream) {
            Bytes& sample = samples.emplace_back().bytes;
            for (const Bytes& unit : units) sample.insert(sample.end(), unit.begin(), unit.end());
        }
        return PlayThrough(samples, Chunks(chunk));
    }
};

// SEI messages, filler data, end of sequence and of stream, and the reserved types need no parameter set, and may come
// before the first one.
TEST_F(PlaybackDamage, UnitsThatNeedNoSetAreNotRefusedBeforeTheFirstSet) {
    format_ = Format(kProxyFormat);
    const Stream stream = AccessUnits(Encode(format_, CodedRaw(format_), MovingClip(format_.coded), 4));
    const std::vector<Bytes> expected = Play(stream);
    ASSERT_EQ(expected.size(), 4u);

    Bytes userData{0, 0, 1, 6, 5, 17};  // user_data_unregistered: a UUID and one byte
    userData.insert(userData.end(), 17, 0x5A);
    userData.push_back(0x80);
    for (const Bytes& unit : {userData, Bytes{0, 0, 1, 12, 0xFF, 0x80}, Bytes{0, 0, 1, 10}, Bytes{0, 0, 1, 11},
                              Bytes{0, 0, 1, 16, 0x80}, Bytes{0, 0, 1, 24, 0x80}}) {
        Stream damaged = stream;
        damaged[0].insert(damaged[0].begin(), unit);
        for (const size_t chunk : {size_t{0}, size_t{1000}}) {
            EXPECT_TRUE(Play(damaged, chunk) == expected) << "type " << TypeOf(unit) << " chunk " << chunk;
            EXPECT_TRUE(failures_.empty())
                << "type " << TypeOf(unit) << " chunk " << chunk << ": " << failures_.front().second;
        }
    }
}

// A frame that comes twice is refused, and no picture is lost for it; so must be a field pair that comes twice.
TEST_F(PlaybackDamage, APictureThatComesTwiceIsRefusedOnce) {
    using enum encoder::FieldCodingMode;
    for (const auto& [coding, bFrames, at] :
         {std::tuple{Frames, 0, 2}, std::tuple{Fields, 0, 2}, std::tuple{Fields, 1, 1}, std::tuple{Fields, 1, 2}}) {
        const Stream stream = EncodeCif(8, coding, bFrames, 8);
        const std::vector<Bytes> expected = Play(stream);
        ASSERT_EQ(expected.size(), 8u);
        Stream damaged = stream;
        damaged.insert(damaged.begin() + at, stream[at]);
        for (const size_t chunk : {size_t{0}, size_t{1000}}) {
            SCOPED_TRACE(testing::Message() << (coding == Fields ? "fields" : "frames") << " with " << bFrames
                                            << " B, access unit " << at << " twice, chunk " << chunk);
            const std::vector<Bytes> frames = Play(damaged, chunk);
            EXPECT_EQ(frames.size(), expected.size());
            EXPECT_TRUE(frames == expected);
            EXPECT_FALSE(failures_.empty());
        }
    }
}

// Without the IDR picture, the next pictures take up the picture order count of the sequence before; they may be
// wrong, but the pictures decoded before the loss still come out first, in their order.
TEST_F(PlaybackDamage, PicturesBeforeALostIdrPictureComeOutFirst) {
    using enum encoder::FieldCodingMode;
    std::vector<std::pair<std::string, Stream>> streams{{"P frames", EncodeCif(24, Frames, 0, 8)},
                                                        {"B frames", EncodeCif(24, Frames, 2, 8)},
                                                        {"P fields", EncodeCif(12, Fields, 0, 4)}};
    for (auto& [name, stream] : streams) {
        const std::vector<Bytes> expected = Play(stream);
        ASSERT_EQ(expected.size(), stream.size());
        const size_t idr = NextIdr(stream, 1), after = NextIdr(stream, idr + 1);
        ASSERT_LT(after, stream.size());
        // The IDR slice goes, and with a field pair only its first field.
        Stream damaged = stream;
        Units& units = damaged[idr];
        units.erase(std::ranges::find_if(units, [](const Bytes& unit) { return TypeOf(unit) == 5; }));
        for (const size_t chunk : {size_t{0}, size_t{1000}}) {
            SCOPED_TRACE(testing::Message()
                         << name << " without the IDR picture of access unit " << idr << ", chunk " << chunk);
            const std::vector<Bytes> frames = Play(damaged, chunk);
            ASSERT_GE(frames.size(), stream.size() - 1);
            EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + ptrdiff_t(idr), frames.begin()));
            const auto exact = ptrdiff_t(stream.size() - after);
            EXPECT_TRUE(std::equal(expected.end() - exact, expected.end(), frames.end() - exact));
        }
    }
}

}  // namespace
