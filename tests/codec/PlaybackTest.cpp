#include "common/ErrorCodes.h"
#include "interfaces/Attributes.h"
#include "tests/H264VidEncode/support/TestEncoder.h"
#include "tests/codec/PlaybackFixture.h"
#include "tests/support/ConformanceSuite.h"
#include "tests/support/RbspBits.h"
#include "tests/support/StreamDecoder.h"

namespace {

using namespace support;

class Playback : public PlaybackFixture {
protected:
    std::vector<Sample> EncodeClip(uint32_t id, int frames) {
        format_ = Format(id);
        return Encode(format_, CodedRaw(format_), MovingClip(format_.coded), frames);
    }
};

TEST_F(Playback, HoweverAStreamIsCutItGivesTheSamePictures) {
    for (const uint32_t id : {kProxyFormat, kBPictureFormat}) {
        const std::vector<Sample> samples = EncodeClip(id, 17);
        const std::vector<Bytes> expected = PlayThrough(samples);
        ASSERT_EQ(expected.size(), 17u);
        for (const bool preset : {false, true}) {
            SCOPED_TRACE(testing::Message() << id << " preset " << preset);
            EXPECT_TRUE(PlayThrough(SplitIntoSamples(Concatenate(samples), 3), {}, preset) == expected);
            EXPECT_TRUE(PlayThrough(samples, RandomCuts(40'000), preset) == expected);
            if (id == kProxyFormat) {
                EXPECT_TRUE(PlayThrough(samples, RandomCuts(5), preset) == expected);
            }
            EXPECT_TRUE(failures_.empty());
        }
    }
}

TEST_F(Playback, AfterDamageDecodingIsExactAgainFromTheNextIdrPicture) {
    constexpr size_t kSecondGop = 15;
    const std::vector<Sample> samples = EncodeClip(kProxyFormat, 20);
    const std::vector<Bytes> expected = PlayThrough(samples);

    for (int trial = 0; trial < 40; ++trial) {
        std::vector<Sample> damaged = samples;
        for (int hit = 0; hit < 4; ++hit) {
            Bytes& bytes = damaged[hit == 0 && trial % 4 == 0 ? 0 : random_() % kSecondGop].bytes;
            const size_t at = random_() % (trial % 2 ? bytes.size() : std::min<size_t>(bytes.size(), 40));
            if (hit == 3) bytes.resize(at + 1);
            bytes[at] = uint8_t(random_());
        }
        const std::vector<Bytes> frames = trial % 3 ? PlayThrough(damaged) : PlayThrough(damaged, RandomCuts(3000));
        const auto good = ptrdiff_t(samples.size() - kSecondGop);
        ASSERT_GE(std::ssize(frames), good) << trial;
        EXPECT_TRUE(std::equal(frames.end() - good, frames.end(), expected.end() - good)) << trial;
    }
}

// At 240 lines, fields need a macroblock row more than frames do.
TEST_F(Playback, FollowsASpliceThatChangesTheMacroblockRows) {
    const std::vector<Sample> frames = EncodeClip(3491, 3);
    const host::Clip clip(352, 240);
    TestEncoder encoder(352, 240);
    encoder.SetFieldCoding(encoder::FieldCodingMode::Fields);
    encoder.SetBFrameCount(1);
    ASSERT_EQ(encoder.EncodeClip(5, [&](int frame) { return clip.Planar420(frame); }), 0);
    const std::vector<Sample> fields = SplitIntoSamples(encoder.Stream(), 2);

    std::vector<Sample> spliced;
    std::vector<Bytes> expected;
    for (const std::vector<Sample>& samples : {frames, fields, frames}) {
        std::ranges::copy(samples, std::back_inserter(spliced));
        std::ranges::copy(PlayThrough(samples), std::back_inserter(expected));
    }
    ASSERT_EQ(expected.size(), 11u);
    EXPECT_TRUE(PlayThrough(spliced) == expected);
    EXPECT_TRUE(failures_.empty());
    EXPECT_TRUE(PlayThrough(spliced, RandomCuts(3000)) == expected);
}

// The last slice of a sample is cut short, and the next sample opens with a slice that names a picture parameter set
// that does not exist: the host hears of both failures, whether the slices are decoded on workers (CIF) or not. So it
// does with the cut slice at the end of the stream, whose failure only the end of the stream reports.
TEST_F(Playback, EachFailingUnitOfAStreamOfSeveralSlicesIsReported) {
    for (const auto& [id, width, height] : {std::tuple{kCifFormat, 352, 288}, std::tuple{uint32_t{3456}, 320, 360}}) {
        format_ = Format(id);
        const host::Clip clip(width, height);
        TestEncoder encoder(width, height);
        encoder.SetSliceCount(4);
        ASSERT_EQ(encoder.EncodeClip(8, [&](int frame) { return clip.Planar420(frame); }), 0);
        const std::vector<Sample> samples = SplitIntoSamples(encoder.Stream());
        for (const size_t at : {size_t{3}, samples.size() - 1}) {
            std::vector<Sample> damaged = samples;
            Bytes& sample = damaged[at].bytes;
            const std::vector<ByteSpan> units = SplitNalUnits(sample);
            sample.resize(units.back().data() - sample.data() + units.back().size() / 3);
            size_t expected = 1;
            if (at + 1 < samples.size()) {
                // first_mb_in_slice 0, slice_type P and pic_parameter_set_id 7, then the stop bit.
                const Bytes slice{0, 0, 0, 1, 0x41, 0xC4, 0x40};
                damaged[at + 1].bytes.insert(damaged[at + 1].bytes.begin(), slice.begin(), slice.end());
                expected = 2;
            }
            EXPECT_EQ(PlayThrough(damaged).size(), samples.size()) << id << " cut in " << at;
            EXPECT_EQ(failures_.size(), expected) << id << " cut in " << at;
        }
    }
}

// A host may read a file in blocks as large as the stream buffer, and a filler unit may take most of one.
TEST_F(Playback, ChunksAsLargeAsTheStreamBufferArePlayed) {
    constexpr size_t kCapacity = 8 << 20;
    std::vector<Sample> samples = EncodeClip(kProxyFormat, 12);
    const std::vector<Bytes> expected = PlayThrough(samples);
    for (const size_t at : {0, 5}) {
        Bytes& sample = samples[at].bytes;
        const size_t fill = kCapacity - sample.size() - 4 * (at + 1);  // ends on the first chunk's last byte or not
        sample.insert(sample.end(), {0, 0, 1, 12});                    // filler data
        sample.insert(sample.end(), fill - 5, 0xFF);
        sample.push_back(0x80);
    }
    EXPECT_TRUE(PlayThrough(samples, [=] { return kCapacity; }) == expected);
    EXPECT_TRUE(failures_.empty());

    // A unit larger than twice the buffer could never end in it: it is cut, and the pictures around it come out.
    Bytes& sample = samples[8].bytes;
    sample.insert(sample.end(), {0, 0, 1, 12});
    sample.insert(sample.end(), 2 * kCapacity + 1, 0xFF);
    EXPECT_TRUE(PlayThrough(samples, [=] { return kCapacity / 2; }) == expected);
}

// Before any sequence parameter set there is no decoder, which is no lack of memory.
TEST_F(Playback, PicturesBeforeTheirSequenceParameterSetAreRefusedForIt) {
    std::vector<Sample> samples = EncodeClip(kProxyFormat, 2);
    samples.erase(samples.begin());
    EXPECT_TRUE(PlayThrough(samples).empty());
    EXPECT_EQ(failures_.at(0).second, kErrorSpsUnitNotFound);
}

// The sequence parameter set of the first sample under another id.
Bytes SequenceSetUnder(const Sample& sample, uint32_t id) {
    for (const ByteSpan unit : SplitNalUnits(sample.bytes)) {
        if ((unit[3] & 31) != 7) continue;
        RbspBits rbsp(unit);
        rbsp.Read(24);  // profile_idc, the constraint flags and level_idc
        rbsp.ReadUe();
        std::vector<bool> bits(rbsp.bits.begin(), rbsp.bits.begin() + 24);
        RbspBits::PutUe(bits, id);
        bits.insert(bits.end(), rbsp.bits.begin() + ptrdiff_t(rbsp.at), rbsp.bits.end());
        while (!bits.back()) bits.pop_back();
        return rbsp.Unit(bits);
    }
    return {};
}

TEST_F(Playback, AStreamOfAnotherSizeIsRefusedWhereverItBegins) {
    const std::vector<Sample> other = EncodeClip(kCifFormat, 3);
    std::vector<Sample> samples = EncodeClip(kProxyFormat, 3);
    const std::vector<Bytes> expected = PlayThrough(samples);

    EXPECT_TRUE(PlayThrough(other).empty());
    EXPECT_EQ(failures_, std::vector<Failure>(3, {1, -12}));

    samples.insert(samples.end(), other.begin(), other.end());
    EXPECT_TRUE(PlayThrough(samples) == expected);
    EXPECT_EQ(failures_, std::vector<Failure>(3, {1, -12}));

    // After the format's set under id 1, the decoder still holds it under id 0, where the other stream's set goes.
    const Bytes again = SequenceSetUnder(samples[0], 1);
    ASSERT_FALSE(again.empty());
    samples[2].bytes.insert(samples[2].bytes.end(), again.begin(), again.end());
    for (const size_t chunk : {size_t{0}, size_t{1000}}) {
        EXPECT_TRUE(PlayThrough(samples, Chunks(chunk)) == expected) << chunk;
        EXPECT_FALSE(failures_.empty());
        for (const Failure& failure : failures_) EXPECT_EQ(failure.second, -12) << chunk;
    }

    // The format's set under id 1 after the other stream's refused one starts the decoder; the other stream's slices,
    // under id 0, are refused all the same, and the format's stream comes out whole.
    std::vector<Sample> refusedFirst = other;
    Bytes withSet;
    for (const ByteSpan unit : SplitNalUnits(other[0].bytes)) {
        withSet.insert(withSet.end(), unit.begin(), unit.end());
        if ((unit[3] & 31) == 7) withSet.insert(withSet.end(), again.begin(), again.end());
    }
    refusedFirst[0].bytes = withSet;
    refusedFirst.insert(refusedFirst.end(), samples.begin(), samples.begin() + 3);
    for (const size_t chunk : {size_t{0}, size_t{1000}}) {
        EXPECT_TRUE(PlayThrough(refusedFirst, Chunks(chunk)) == expected) << chunk;
        EXPECT_FALSE(failures_.empty());
        for (const Failure& failure : failures_) EXPECT_EQ(failure.second, -12) << chunk;
    }
}

TEST_F(Playback, TheStatusesTellTheHostWhatToDoNext) {
    const std::vector<Sample> samples = EncodeClip(kProxyFormat, 1);
    const host::RawFormat raw = CodedRaw(format_);
    const Ref<ICodec> codec = plugin.CreateCodec();
    ASSERT_EQ(codec->SetInputOutputDataFormats(format_.object.get(), raw.object.get()), 0u);

    Bytes frame(raw.frameBytes + 8);
    using Outcome = std::tuple<uint32_t, uint32_t, uint32_t>;  // result, input status, output status
    const auto process = [&](ByteSpan input, uint32_t status, size_t misalignment = 0) {
        const auto in = host.NewBuffer(input.data(), input.size()),
                   out = host.NewBuffer(&frame[misalignment], raw.frameBytes);
        Set(*in, BDA_Status, BD_BufferStatus_t{status});
        const CMResult result = codec->ProcessBuffers(in.get(), out.get());
        return Outcome(result, CodeOf(GetOr(*in, BDA_Status)), CodeOf(GetOr(*out, BDA_Status)));
    };
    EXPECT_EQ(process({}, 256), Outcome(0, 256, 64));
    EXPECT_EQ(process({}, 0), Outcome(1, 0, 0));
    EXPECT_EQ(process(samples[0].bytes, 0, 8), Outcome(8, 0, 0));
    EXPECT_EQ(process(Bytes(100, 7), 0), Outcome(36, 0, 0));
    EXPECT_EQ(process(samples[0].bytes, 0), Outcome(0, 2, 64));
    // Beyond the stream buffer's 8 MiB, and then as much as it holds, beside the unit that is still arriving.
    EXPECT_EQ(process(Bytes((8 << 20) + 1), 0), Outcome(0, 4, 64));
    EXPECT_EQ(process(Bytes(8 << 20), 0), Outcome(0, 2, 64));
    EXPECT_EQ(process({}, 256), Outcome(0, 256, 8));

    EXPECT_EQ(codec->FlushBuffers(nullptr), 0u);
    EXPECT_EQ(std::get<0>(process(samples[0].bytes, 1)), 0u);
    EXPECT_EQ(process(samples[0].bytes, 2), Outcome(36, 2, 0));
}

TEST_F(Playback, CameraFootageHasTheLumaThatTheDecoderGivesAlone) {
    const auto read = [](const char* name) { return ConformanceStream{ConformanceDirectory() / name, ""}.Read(); };
    if (!exists(ConformanceDirectory() / "cabac-frame-01.264")) GTEST_SKIP() << "no conformance streams";
    const Bytes stream = read("cabac-frame-01.264");
    format_ = Format(kCifFormat);
    const std::vector<DecodedFrame> expected = DecodeStream(stream).frames;
    const std::vector<Bytes> frames = PlayThrough({{stream, {}}}, RandomCuts(5000));
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t n = 0; n < frames.size(); ++n) {
        // The host's raster reserves the codes 0 and 255.
        for (size_t i = 0; i < expected[n].luma.size(); ++i)
            ASSERT_EQ(frames[n][2 * i + 1], std::clamp<int>(expected[n].luma[i], 1, 254)) << n << ' ' << i;
    }

    EXPECT_TRUE(PlayThrough(SplitIntoSamples(read("cavlc-mono-01.264"))).empty());
    EXPECT_EQ(failures_.at(0), Failure(1, -8));
}

}  // namespace
