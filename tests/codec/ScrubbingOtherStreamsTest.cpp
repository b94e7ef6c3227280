#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "codec/stream/Headers.h"
#include "codec/stream/NalUnitSpan.h"
#include "common/ErrorCodes.h"
#include "tests/H264VidEncode/support/TestEncoder.h"
#include "tests/codec/ModuleFixture.h"
#include "tests/codec/OtherStreams.h"
#include "tests/support/ConformanceSuite.h"
#include "tests/support/RbspBits.h"
#include "tests/support/StreamDecoder.h"

namespace {

using namespace support;

// What the rewriting of a stream needs of its sequence parameter set.
struct Sps {
    int log2FrameNum = 4, pocType = 0, log2PocLsb = 4, frameMbsOnly = 1;
};

Sps ParseSps(ByteSpan unit) {
    RbspBits bits(unit);
    Sps sps;
    const uint32_t profile = bits.Read(8);
    bits.Read(16);
    bits.ReadUe();
    if (profile == 100 || profile == 110 || profile == 122 || profile == 144) {
        if (bits.ReadUe() == 3) bits.Read(1);
        bits.ReadUe();
        bits.ReadUe();
        bits.Read(1);
        if (bits.Read(1))
            for (int i = 0; i < 8; ++i)
                if (bits.Read(1)) {
                    int last = 8, next = 8;
                    for (int j = 0; j < (i < 6 ? 16 : 64); ++j) {
                        if (next) next = (last + bits.ReadSe() + 256) % 256;
                        last = next ? next : last;
                    }
                }
    }
    sps.log2FrameNum = int(bits.ReadUe()) + 4;
    sps.pocType = int(bits.ReadUe());
    if (sps.pocType == 0) sps.log2PocLsb = int(bits.ReadUe()) + 4;
    EXPECT_EQ(sps.pocType, 0);
    bits.ReadUe();
    bits.Read(1);
    bits.ReadUe();
    bits.ReadUe();
    sps.frameMbsOnly = int(bits.Read(1));
    return sps;
}

// Makes the first B picture after each anchor (in decode order) a reference picture with nal_ref_idc `refIdc`, and
// renumbers frame_num after it. For CAVLC streams of the plug-in's encoder, of frames or of field pairs.
Bytes MakeReferenceBs(ByteSpan stream, int refIdc) {
    Sps sps;
    Bytes out;
    int bump = 0, pendingBump = 0;
    bool afterAnchor = false, converting = false, inFirstField = false;
    for (const ByteSpan unit : SplitNalUnits(stream)) {
        const int type = unit[3] & 31;
        if (type == 7) sps = ParseSps(unit);
        if (type != 1 && type != 5) {
            out.insert(out.end(), unit.begin(), unit.end());
            continue;
        }
        RbspBits fields(unit);
        const uint32_t firstMb = fields.ReadUe(), sliceType = fields.ReadUe() % 5;
        const int ref = unit[3] >> 5 & 3;
        fields.ReadUe();  // pps
        const size_t frameNumAt = fields.at;
        const uint32_t frameNum = fields.Read(sps.log2FrameNum);
        bool field = false;
        if (!sps.frameMbsOnly && fields.Read(1)) {
            field = true;
            fields.Read(1);
        }
        if (firstMb == 0) {
            const bool second = field && inFirstField;
            if (!second) {
                bump += pendingBump;
                pendingBump = 0;
                if (type == 5) bump = 0;
                converting = sliceType == 1 && ref == 0 && afterAnchor;
                afterAnchor = sliceType != 1;
                if (converting) pendingBump = 1;
            }
            inFirstField = field && !second;
        }
        std::vector<bool> bits = fields.bits;
        while (!bits.back()) bits.pop_back();  // the stop bit stays
        const uint32_t renumbered = (frameNum + uint32_t(bump)) % (1U << sps.log2FrameNum);
        for (int i = 0; i < sps.log2FrameNum; ++i)
            bits[frameNumAt + size_t(i)] = (renumbered >> (sps.log2FrameNum - 1 - i) & 1) != 0;
        uint8_t header = unit[3];
        if (converting) {
            if (type == 5) fields.ReadUe();
            fields.Read(sps.log2PocLsb);
            if (!field) fields.ReadSe();  // delta_pic_order_cnt_bottom
            fields.Read(1);               // direct_spatial_mv_pred_flag
            if (fields.Read(1)) fields.ReadUe(), fields.ReadUe();
            for (int list = 0; list < 2; ++list)
                if (fields.Read(1))
                    for (uint32_t idc; (idc = fields.ReadUe()) != 3;) fields.ReadUe();
            bits.insert(bits.begin() + ptrdiff_t(fields.at), false);  // adaptive_ref_pic_marking_mode_flag
            header = uint8_t((header & 0x9F) | refIdc << 5);
        }
        fields.head[3] = header;
        const Bytes rebuilt = fields.Unit(bits);
        out.insert(out.end(), rebuilt.begin(), rebuilt.end());
    }
    return out;
}

// A frame or a field pair, with the parameter sets before it; whether it is a reference.
struct FrameSample {
    Bytes bytes;
    bool reference = false;
};

std::vector<FrameSample> SplitIntoFrames(ByteSpan stream) {
    std::vector<FrameSample> samples;
    codec::SequenceParameterSetInfo sps;
    bool pendingField = false, pendingBottom = false;
    uint32_t pendingFrameNum = 0;
    Bytes prefix;
    size_t offset = 0;
    while (const auto unit = codec::FindNextNalUnit(stream, offset)) {
        Bytes bytes(unit->bytes.begin() + (unit->startCodeSize == 4 ? 1 : 0), unit->bytes.end());
        if (unit->Type() == codec::NalType::Sps) codec::ParseSequenceParameterSet(*unit, sps);
        if (!unit->IsSliceData()) {
            prefix.insert(prefix.end(), bytes.begin(), bytes.end());
            continue;
        }
        RbspBits bits(bytes);
        const uint32_t firstMb = bits.ReadUe();
        bits.ReadUe();
        bits.ReadUe();
        const uint32_t frameNum = bits.Read(sps.log2_max_frame_num);
        bool field = false, bottom = false;
        if (!sps.frame_mbs_only_flag && (field = bits.Read(1) != 0)) bottom = bits.Read(1) != 0;
        if (firstMb == 0) {
            const bool second = field && pendingField && pendingBottom != bottom && pendingFrameNum == frameNum;
            if (!second || samples.empty()) samples.push_back({{}, unit->RefIdc() != 0});
            pendingField = field && !second;
            pendingBottom = bottom;
            pendingFrameNum = frameNum;
        }
        Bytes& out = samples.back().bytes;
        out.insert(out.end(), prefix.begin(), prefix.end());
        prefix.clear();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return samples;
}

class ScrubbingOtherStreams : public ModuleFixture {
protected:
    std::vector<Sample> Conformance(const char* name) {
        const auto path = ConformanceDirectory() / name;
        if (!exists(path)) return {};
        return SplitIntoSamples(ConformanceStream{path, ""}.Read());
    }

    // The same with a field pair to each sample, as `SplitIntoFrames` finds them.
    std::vector<Sample> ConformanceFrames(const char* name) {
        const auto path = ConformanceDirectory() / name;
        if (!exists(path)) return {};
        std::vector<Sample> samples;
        for (FrameSample& frame : SplitIntoFrames(ConformanceStream{path, ""}.Read()))
            samples.push_back({std::move(frame.bytes), {}});
        return samples;
    }
};

// With a key-frame period of 10 and IDR pictures only every 40, the P pictures after the I picture at 20 predict from
// the pictures before it too. A host that jumps there and plays on hands in the states it has; pictures that it
// cannot have must be refused.
TEST_F(ScrubbingOtherStreams, PlayingOnFromAnIPictureThatIsNotIdr) {
    const host::Format format = Format(kCifFormat);
    using enum encoder::WeightedBipred;
    const std::vector<Sample> samples =
        Write({"", encoder::FieldCodingMode::Frames, false, true, 10, 40, Off, 3, 0, false}, 30);
    const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
    ASSERT_EQ(expected.size(), size_t{30});

    for (const bool firstGroupBefore : {false, true}) {
        SCOPED_TRACE(firstGroupBefore ? "after the first group" : "at once");
        host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
        std::vector<Bytes> states(samples.size(), decoder.NewState());
        EXPECT_TRUE(EachFromTheOneBefore(decoder, samples, states, expected, firstGroupBefore ? 10 : 0));
        EXPECT_TRUE(Same(decoder.Decode(samples[20].bytes, {}, {}, states[20]), expected[20]));
        // Each P picture from the one before it, until one is refused.
        for (size_t i = 21; i < 30; ++i) {
            bool right = false;
            const Failure failure = FailureOf(
                [&] { right = Same(decoder.Decode(samples[i].bytes, states[i - 1], {}, states[i]), expected[i]); });
            if (failure.second == kErrorPictureNotFound) break;
            EXPECT_EQ(failure, Failure()) << i;
            EXPECT_TRUE(right) << i;
        }
    }
}

// In I0 P3 B1 B2 I6 B4 B5, B4 and B5 are displayed before I6 and predict from P3 too. A host that jumps to I6 has a
// state without P3, in which the lists of B4 and B5 would name other pictures: they are refused, in order they are not.
TEST_F(ScrubbingOtherStreams, BPicturesBeforeAnIPictureDecodedAfterAJump) {
    const host::Format format = Format(kCifFormat);
    const std::vector<Sample> samples =
        Write({"", encoder::FieldCodingMode::Frames, false, true, 6, 30, encoder::WeightedBipred::Off, 1, 2, false}, 7);
    const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
    ASSERT_EQ(expected.size(), size_t{7});
    host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
    Bytes i0 = decoder.NewState(), p3 = decoder.NewState(), i6 = decoder.NewState(), b = decoder.NewState();
    ASSERT_TRUE(Same(decoder.Decode(samples[0].bytes, {}, {}, i0), expected[0]));
    ASSERT_TRUE(Same(decoder.Decode(samples[1].bytes, i0, {}, p3), expected[3]));
    ASSERT_TRUE(Same(decoder.Decode(samples[4].bytes, p3, {}, i6), expected[6]));
    ASSERT_TRUE(Same(decoder.Decode(samples[5].bytes, p3, i6, b), expected[4])) << "in order";

    for (const bool afterI0 : {false, true}) {
        SCOPED_TRACE(afterI0 ? "after I0" : "at once");
        host::FrameDecoder jumping(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
        if (afterI0) {
            ASSERT_TRUE(Same(jumping.Decode(samples[0].bytes, {}, {}, i0), expected[0]));
        }
        ASSERT_TRUE(Same(jumping.Decode(samples[4].bytes, {}, {}, i6), expected[6]));
        for (const size_t index : {5, 6}) {
            EXPECT_TRUE(RightOrRefused(jumping, samples[index].bytes, {}, i6, b, expected[index - 1])) << index;
            EXPECT_TRUE(RightOrRefused(jumping, samples[index].bytes, i6, {}, b, expected[index - 1])) << index;
            EXPECT_TRUE(RightOrRefused(jumping, samples[index].bytes, p3, i6, b, expected[index - 1])) << index;
        }
    }
}

// The second field of an IDR picture predicts from its first field alone. A host that gives each sample the state of
// the one before, that of an IDR field pair too, gets every pair right, also where the decoder puts the IDR picture
// into the store that held the host's reference, as it does with the second group here.
TEST_F(ScrubbingOtherStreams, IdrFieldPairsGivenAReference) {
    const host::Format format = Format(kCifFormat);
    const std::vector<Sample> samples =
        Write({"", encoder::FieldCodingMode::Fields, false, true, 9, 9, encoder::WeightedBipred::Off, 1, 0, false}, 19);
    const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
    ASSERT_EQ(expected.size(), samples.size());
    host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
    std::vector<Bytes> states(samples.size(), decoder.NewState());
    EXPECT_TRUE(EachFromTheOneBefore(decoder, samples, states, expected, samples.size()));
}

// In I0 P1 b2 b3 b4 b5 (displayed I0 b2 b3 P1 b4 b5), b4 and b5 predict from I0 and P1 alone, both before them.
TEST_F(ScrubbingOtherStreams, ABPictureGivenOneReferenceState) {
    const std::vector<Sample> samples = Conformance("cabac-frame-02.264");
    if (samples.empty()) GTEST_SKIP() << "no conformance streams";
    const host::Format format = Format(kCifFormat);
    const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
    host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
    Bytes i0 = decoder.NewState(), p1 = decoder.NewState(), other = decoder.NewState(), b = decoder.NewState();
    ASSERT_TRUE(Same(decoder.Decode(samples[0].bytes, {}, {}, i0), expected[0]));
    ASSERT_TRUE(Same(decoder.Decode(samples[1].bytes, i0, {}, p1), expected[3]));
    ASSERT_TRUE(Same(decoder.Decode(samples[4].bytes, p1, {}, b), expected[4])) << "in order";
    // Later, as when stepping back: after the next IDR picture.
    decoder.Decode(samples[6].bytes, {}, {}, other);
    EXPECT_TRUE(RightOrRefused(decoder, samples[4].bytes, p1, {}, b, expected[4])) << "first";
    EXPECT_TRUE(RightOrRefused(decoder, samples[4].bytes, {}, p1, b, expected[4])) << "second";
}

// I0 P1 P2 b3 P4 b5 ...: b3 is displayed between I0 and P1, but follows P2 in the stream, whose bookkeeping its lists
// need. frame_num tells that a reference picture came between P1 and b3.
TEST_F(ScrubbingOtherStreams, ABPictureAfterTheAnchorThatFollowsItsReferences) {
    const std::vector<Sample> samples = Conformance("cabac-frame-09.264");
    if (samples.empty()) GTEST_SKIP() << "no conformance streams";
    const host::Format format = Format(kCifFormat);
    const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
    host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
    Bytes i0 = decoder.NewState(), p1 = decoder.NewState(), p2 = decoder.NewState(), b = decoder.NewState();
    ASSERT_TRUE(Same(decoder.Decode(samples[0].bytes, {}, {}, i0), expected[0]));
    ASSERT_TRUE(Same(decoder.Decode(samples[1].bytes, i0, {}, p1), expected[2]));
    ASSERT_TRUE(Same(decoder.Decode(samples[2].bytes, p1, {}, p2), expected[4]));
    EXPECT_TRUE(RightOrRefused(decoder, samples[3].bytes, i0, p1, b, expected[1]));
}

// The IDR picture at 6 brings a sequence parameter set of the same id with other scaling lists. b2, before it, is
// decoded under the set that was active for it.
TEST_F(ScrubbingOtherStreams, ABPictureAfterItsSequenceParameterSetWasReplaced) {
    const std::vector<Sample> samples = Conformance("cavlc-frame-01.264");
    if (samples.empty()) GTEST_SKIP() << "no conformance streams";
    const host::Format format = Format(kCifFormat);
    const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
    host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
    Bytes i0 = decoder.NewState(), p1 = decoder.NewState(), i6 = decoder.NewState(), b = decoder.NewState();
    ASSERT_TRUE(Same(decoder.Decode(samples[0].bytes, {}, {}, i0), expected[0]));
    ASSERT_TRUE(Same(decoder.Decode(samples[1].bytes, i0, {}, p1), expected[3]));
    ASSERT_TRUE(Same(decoder.Decode(samples[2].bytes, i0, p1, b), expected[1])) << "in order";
    ASSERT_TRUE(Same(decoder.Decode(samples[6].bytes, {}, {}, i6), expected[6]));
    EXPECT_TRUE(RightOrRefused(decoder, samples[2].bytes, i0, p1, b, expected[1]));
}

// A reference B field pair of nal_ref_idc 2 is as much a reference as one of nal_ref_idc 1: its second field predicts
// from its first, and the P pictures after it from both.
TEST_F(ScrubbingOtherStreams, ReferenceBFieldPairsOfAnyNalRefIdc) {
    const host::Format format = Format(kCifFormat);
    const Bytes stream = WriteStream(
        {"", encoder::FieldCodingMode::Fields, false, true, 30, 30, encoder::WeightedBipred::Off, 3, 3, false}, 9);
    for (const int refIdc : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "nal_ref_idc " << refIdc);
        // In coding order I0 P4 B1 b2 b3 P8 B5 ..., with B1 and B5 references.
        const std::vector<Sample> samples = SplitIntoSamples(MakeReferenceBs(stream, refIdc), 2);
        const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
        ASSERT_EQ(expected.size(), size_t{9});
        host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
        Bytes i0 = decoder.NewState(), p4 = decoder.NewState(), b1 = decoder.NewState(), p8 = decoder.NewState();
        ASSERT_TRUE(Same(decoder.Decode(samples[0].bytes, {}, {}, i0), expected[0]));
        ASSERT_TRUE(Same(decoder.Decode(samples[1].bytes, i0, {}, p4), expected[4]));
        EXPECT_TRUE(RightOrRefused(decoder, samples[2].bytes, i0, p4, b1, expected[1])) << "B1";
        EXPECT_TRUE(RightOrRefused(decoder, samples[5].bytes, b1, {}, p8, expected[8])) << "P8";
    }
}

// A reference B field pair between a P picture and an I picture that is not IDR: I0 P3 B1 b2 I6 B4 b5 ..., with B1
// and B4 references. Direct prediction takes the co-located field from the first entry of list 1 (8.4.1.2.1), as in
// playback.
TEST_F(ScrubbingOtherStreams, AReferenceBFieldPairBeforeAnIPictureThatIsNotIdr) {
    const host::Format format = Format(kCifFormat);
    const Bytes stream = WriteStream(
        {"", encoder::FieldCodingMode::Fields, false, true, 6, 30, encoder::WeightedBipred::Off, 3, 2, false}, 13);
    for (const int refIdc : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "nal_ref_idc " << refIdc);
        const std::vector<Sample> samples = SplitIntoSamples(MakeReferenceBs(stream, refIdc), 2);
        const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
        ASSERT_EQ(expected.size(), size_t{13});
        host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
        Bytes i0 = decoder.NewState(), p3 = decoder.NewState(), b1 = decoder.NewState(), i6 = decoder.NewState(),
              b4 = decoder.NewState();
        ASSERT_TRUE(Same(decoder.Decode(samples[0].bytes, {}, {}, i0), expected[0]));
        ASSERT_TRUE(Same(decoder.Decode(samples[1].bytes, i0, {}, p3), expected[3]));
        ASSERT_TRUE(Same(decoder.Decode(samples[2].bytes, i0, p3, b1), expected[1]));
        ASSERT_TRUE(Same(decoder.Decode(samples[4].bytes, b1, {}, i6), expected[6]));
        EXPECT_TRUE(Same(decoder.Decode(samples[5].bytes, p3, i6, b4), expected[4]));
    }
}

// Marking may take the earlier anchor out of the bookkeeping of the later one: a P picture that makes a long-term
// reference and gives up the short-term one before it, or one after which only selected references stay. The B
// pictures between the two predict from what the later one keeps, and a host that gives them the states of the
// anchors on either side gets them as in playback.
TEST_F(ScrubbingOtherStreams, BPicturesAfterAnAnchorWhoseMarkingDroppedTheEarlierOne) {
    using Describe = std::function<void(int, encoder::CH264VidEncDescImpl&)>;
    const std::pair<const char*, Describe> kMarkings[] = {
        {"long-term references",
         [](int index, encoder::CH264VidEncDescImpl& picture) {
             picture.key_flags = index % 6 < 2 ? encoder::kKeyMarked : 0U;
         }},
        {"selected references",
         [](int index, encoder::CH264VidEncDescImpl& picture) { picture.user_byte = index % 5 == 0; }},
    };
    const host::Format format = Format(kCifFormat);
    const host::Clip clip(352, 288);
    for (const auto& [name, describe] : kMarkings) {
        SCOPED_TRACE(name);
        TestEncoder encoder(352, 288);
        encoder.SetRefFrameCount(3);
        encoder.SetBFrameCount(2);
        encoder.SetKeyFramePeriod(12);
        encoder.SetIdrFramePeriod(24);
        encoder.SetKeyFrameOnSceneCut(false);
        ASSERT_EQ(encoder.Start(), 0);
        for (int frame = 0; frame < 24; ++frame) {
            encoder::CH264VidEncDescImpl description;
            describe(frame, description);
            ASSERT_EQ(encoder.Encode(clip.Planar420(frame), &description), 0);
        }
        ASSERT_EQ(encoder.Finish(), 0);
        // I0 P3 B1 B2 P6 B4 B5 ...: the anchors are the references.
        const std::vector<FrameSample> frames = SplitIntoFrames(encoder.Stream());
        std::vector<Sample> samples;
        for (const FrameSample& frame : frames) samples.push_back({frame.bytes, {}});
        const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
        ASSERT_EQ(expected.size(), samples.size());

        host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
        std::vector<Bytes> states(samples.size(), decoder.NewState());
        Bytes b = decoder.NewState();
        std::optional<size_t> earlier, later;
        for (size_t index = 0; index < samples.size(); ++index) {
            SCOPED_TRACE(testing::Message() << "sample " << index);
            const auto state = [&](std::optional<size_t> i) { return i ? ByteSpan(states[*i]) : ByteSpan(); };
            if (frames[index].reference) {
                size_t shown = index;
                while (shown + 1 < samples.size() && !frames[shown + 1].reference) ++shown;
                ASSERT_TRUE(
                    Same(decoder.Decode(samples[index].bytes, state(later), {}, states[index]), expected[shown]));
                earlier = std::exchange(later, index);
            } else {
                bool right = false;
                EXPECT_EQ(FailureOf([&] {
                              right = Same(decoder.Decode(samples[index].bytes, state(earlier), state(later), b),
                                           expected[index - 1]);
                          }),
                          Failure());
                EXPECT_TRUE(right);
            }
        }
    }
}

// A P picture given no reference has nothing to predict from, whether or not frame_num follows on from the bookkeeping.
TEST_F(ScrubbingOtherStreams, APPictureGivenNoReferenceIsRefused) {
    const host::Format format = Format(kCifFormat);
    const std::vector<Sample> samples =
        Write({"", encoder::FieldCodingMode::Frames, false, true, 15, 15, encoder::WeightedBipred::Off, 3, 0}, 4);
    for (const size_t index : {1, 3}) {
        host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
        Bytes current = decoder.NewState();
        EXPECT_EQ(FailureOf([&] { decoder.Decode(samples[index].bytes, {}, {}, current); }).second,
                  kErrorPictureNotFound)
            << index;
    }
}

// Each sample decoded in decode order, a reference with the state of the reference before it, a picture that is not
// a reference with those of the two references before it, must be one of the pictures of playback. Decoded again
// from last to first with the same states, each must be the same picture or be refused.
TEST_F(ScrubbingOtherStreams, ConformanceStreamsInDecodeOrderAndBack) {
    const host::Format format = Format(kCifFormat);
    const auto streams = ReadManifest(ConformanceDirectory());
    if (streams.empty()) GTEST_SKIP() << "no conformance streams";
    for (const ConformanceStream& stream : streams) {
        if (stream.Name().find("mono") != std::string::npos) continue;  // 4:0:0 does not fit the format
        SCOPED_TRACE(stream.Name());
        const std::vector<FrameSample> frames = SplitIntoFrames(stream.Read());
        std::vector<Sample> samples;
        for (const FrameSample& frame : frames) samples.push_back({frame.bytes, {}});
        const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
        ASSERT_EQ(expected.size(), samples.size());
        host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
        std::vector<Bytes> states(samples.size(), decoder.NewState());
        Bytes current = decoder.NewState();

        using References = std::pair<std::optional<size_t>, std::optional<size_t>>;
        std::vector<References> references(samples.size());
        std::vector<std::optional<Bytes>> decoded(samples.size());
        const auto decode = [&](size_t index, std::span<uint8_t> out) {
            const auto state = [&](std::optional<size_t> i) { return i ? ByteSpan(states[*i]) : ByteSpan(); };
            Bytes picture;
            const Failure failure = FailureOf([&] {
                const ByteSpan frame = decoder.Decode(samples[index].bytes, state(references[index].first),
                                                      state(references[index].second), out);
                picture.assign(frame.begin(), frame.end());
            });
            return std::pair(failure.second, picture);
        };

        std::optional<size_t> earlier, later;
        std::vector<bool> matched(expected.size());
        for (size_t index = 0; index < samples.size(); ++index) {
            const bool reference = frames[index].reference;
            references[index] = reference ? References{later, {}} : References{earlier, later};
            const auto [error, picture] = decode(index, reference ? states[index] : current);
            if (reference) earlier = std::exchange(later, index);
            if (error == kErrorPictureNotFound) continue;  // B pictures whose earlier state the later does not hold
            ASSERT_EQ(error, 0) << "sample " << index;
            decoded[index] = picture;
            bool found = false;
            for (size_t n = 0; n < expected.size() && !found; ++n)
                if (!matched[n] && Same(picture, expected[n])) found = matched[n] = true;
            EXPECT_TRUE(found) << "in order, sample " << index << " is no picture of playback";
        }
        for (size_t index = samples.size(); index-- > 0;) {
            if (!decoded[index]) continue;
            const auto [error, picture] = decode(index, current);
            EXPECT_TRUE(error == kErrorPictureNotFound || (error == 0 && Same(picture, *decoded[index])))
                << "back, sample " << index << " error " << error;
        }
    }
}

// The states that another instance wrote hold the pictures all the same: a P picture of a stream of one reference
// frame predicts from the one that the host gives, whatever this instance decoded before.
TEST_F(ScrubbingOtherStreams, APPictureFromTheStateOfAnotherInstance) {
    const host::Format format = Format(kCifFormat);
    const std::vector<Sample> samples = Encode(format, CodedRaw(format), MovingClip(format.coded), 8);
    const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
    host::FrameDecoder first(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
    std::vector<Bytes> states(samples.size(), first.NewState());
    ASSERT_TRUE(EachFromTheOneBefore(first, samples, states, expected, samples.size()));

    host::FrameDecoder second(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
    Bytes own = second.NewState(), current = second.NewState();
    ASSERT_TRUE(Same(second.Decode(samples[0].bytes, {}, {}, own), expected[0]));
    EXPECT_TRUE(Same(second.Decode(samples[5].bytes, states[4], {}, current), expected[5]));

    // The same for a P field pair in an instance that has decoded nothing but its preset.
    std::vector<Sample> pair = ConformanceFrames("cavlc-field-02.264");
    if (pair.empty()) return;
    ASSERT_GE(pair.size(), 2u);
    pair.resize(2);
    host::FrameDecoder third(host, plugin.CreateCodec(), format, CodedRaw(format), pair[0].bytes);
    Bytes i0 = third.NewState(), p1 = third.NewState();
    ASSERT_TRUE(Same(third.Decode(pair[0].bytes, {}, {}, i0), Play(format, CodedRaw(format), pair)[0]));
    const ByteSpan inOrder = third.Decode(pair[1].bytes, i0, {}, p1);
    const Bytes right(inOrder.begin(), inOrder.end());
    host::FrameDecoder fourth(host, plugin.CreateCodec(), format, CodedRaw(format), pair[0].bytes);
    EXPECT_TRUE(RightOrRefused(fourth, pair[1].bytes, i0, {}, current, right)) << "field pair";
}

// A stream may bring a picture parameter set of another id with any picture. The pictures after it that use the set
// of id 0 are decoded under the same sets as before.
TEST_F(ScrubbingOtherStreams, APictureSetOfAnotherIdMidwayChangesNothing) {
    const host::Format format = Format(kBPictureFormat);
    std::vector<Sample> samples = Encode(format, CodedRaw(format), MovingClip(format.coded), 7);  // I0 P3 B1 B2 P6
    Bytes other;
    for (const ByteSpan unit : SplitNalUnits(samples[0].bytes))
        if ((unit[3] & 0x1F) == 8) {
            RbspBits pps(unit);
            ASSERT_EQ(pps.ReadUe(), 0u) << "pic_parameter_set_id";
            std::vector<bool> bits;
            RbspBits::PutUe(bits, 1);
            bits.insert(bits.end(), pps.bits.begin() + ptrdiff_t(pps.at), pps.bits.end());
            while (!bits.back()) bits.pop_back();  // the stop bit stays
            other = pps.Unit(bits);
        }
    ASSERT_FALSE(other.empty());
    samples[2].bytes.insert(samples[2].bytes.begin(), other.begin(), other.end());
    const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
    ASSERT_EQ(expected.size(), samples.size());
    host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
    Bytes i0 = decoder.NewState(), p3 = decoder.NewState(), p6 = decoder.NewState(), b = decoder.NewState();
    ASSERT_TRUE(Same(decoder.Decode(samples[0].bytes, {}, {}, i0), expected[0]));
    ASSERT_TRUE(Same(decoder.Decode(samples[1].bytes, i0, {}, p3), expected[3]));
    ASSERT_TRUE(Same(decoder.Decode(samples[2].bytes, i0, p3, b), expected[1]));
    EXPECT_TRUE(Same(decoder.Decode(samples[3].bytes, i0, p3, b), expected[2]));
    EXPECT_TRUE(Same(decoder.Decode(samples[4].bytes, p3, {}, p6), expected[6]));
}

// cavlc-frame-02 keeps a single reference frame: I0 P1 b2 b3 P4 b5 b6 ..., displayed I0 b2 b3 P1 b5 b6 P4. Each b
// predicts from the P before it in the stream alone, for the earlier reference left the bookkeeping when that P came.
// A host that gives each b the pictures on either side gets it; given a later P than its own, the b is refused.
TEST_F(ScrubbingOtherStreams, BPicturesOfAStreamOfOneReferenceFrame) {
    const std::vector<Sample> samples = Conformance("cavlc-frame-02.264");
    if (samples.empty()) GTEST_SKIP() << "no conformance streams";
    const host::Format format = Format(kCifFormat);
    const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
    host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
    std::vector<Bytes> states(samples.size(), decoder.NewState());
    Bytes b = decoder.NewState();
    ASSERT_TRUE(Same(decoder.Decode(samples[0].bytes, {}, {}, states[0]), expected[0]));
    for (size_t p = 1; p < 13; p += 3) {
        const size_t before = p == 1 ? 0 : p - 3;
        ASSERT_TRUE(Same(decoder.Decode(samples[p].bytes, states[before], {}, states[p]), expected[p + 2])) << p;
        for (const size_t i : {p + 1, p + 2})
            EXPECT_TRUE(Same(decoder.Decode(samples[i].bytes, states[before], states[p], b), expected[i - 1])) << i;
    }
    for (const size_t i : {2, 3})
        EXPECT_EQ(FailureOf([&] { decoder.Decode(samples[i].bytes, states[1], states[4], b); }).second,
                  kErrorPictureNotFound)
            << i;
}

// cavlc-field-01 keeps several reference frames: I0 P1 b2 b3 P4 ... in field pairs, displayed I0 b2 b3 P1. Given a
// later P than its own, a b would find its earlier reference in that P's bookkeeping and predict from the wrong lists.
TEST_F(ScrubbingOtherStreams, ABFieldPairGivenALaterReferenceThanItsOwn) {
    std::vector<Sample> samples = ConformanceFrames("cavlc-field-01.264");
    if (samples.empty()) GTEST_SKIP() << "no conformance streams";
    samples.resize(5);
    const host::Format format = Format(kCifFormat);
    const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
    host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
    Bytes i0 = decoder.NewState(), p1 = decoder.NewState(), p4 = decoder.NewState(), b = decoder.NewState();
    ASSERT_TRUE(Same(decoder.Decode(samples[0].bytes, {}, {}, i0), expected[0]));
    ASSERT_TRUE(Same(decoder.Decode(samples[1].bytes, i0, {}, p1), expected[3]));
    ASSERT_TRUE(Same(decoder.Decode(samples[4].bytes, p1, {}, p4), expected[4]));
    for (const size_t i : {2, 3}) {
        EXPECT_TRUE(Same(decoder.Decode(samples[i].bytes, i0, p1, b), expected[i - 1])) << i;
        EXPECT_EQ(FailureOf([&] { decoder.Decode(samples[i].bytes, p1, p4, b); }).second, kErrorPictureNotFound) << i;
    }
}

}  // namespace
