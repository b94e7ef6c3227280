#include <algorithm>
#include <bit>
#include <functional>

#include "common/ErrorCodes.h"
#include "interfaces/Attributes.h"
#include "tests/H264VidEncode/support/TestEncoder.h"
#include "tests/codec/ModuleFixture.h"
#include "tests/codec/OtherStreams.h"
#include "tests/support/RbspBits.h"
#include "tests/support/StreamDecoder.h"

namespace {

using namespace support;
// The streams here have no B pictures that are references, and no other pictures that are not.
bool IsB(const Sample& sample) {
    for (const std::span<const uint8_t> unit : SplitNalUnits(sample.bytes))
        if (const int type = unit[3] & 0x1F; type == 1 || type == 5) return (unit[3] & 0x60) == 0;
    return false;
}

// An I or P picture is displayed after the B pictures that follow it in the stream.
size_t DisplayIndex(const std::vector<Sample>& samples, size_t index) {
    if (IsB(samples[index])) return index - 1;
    while (index + 1 < samples.size() && IsB(samples[index + 1])) ++index;
    return index;
}

class Scrubbing : public ModuleFixture {
protected:
    // Decodes each anchor from the one before it into its own state, and compares it with playback. Returns where the
    // anchors lie.
    static std::vector<size_t> DecodeAnchorsInOrder(host::FrameDecoder& decoder, const std::vector<Sample>& samples,
                                                    const std::vector<Bytes>& expected, std::vector<Bytes>& states) {
        std::vector<size_t> anchors;
        for (size_t index = 0; index < samples.size(); ++index) {
            if (IsB(samples[index])) continue;
            const ByteSpan reference = anchors.empty() ? ByteSpan() : states[anchors.back()];
            EXPECT_TRUE(Same(decoder.Decode(samples[index].bytes, reference, {}, states[index]),
                             expected[DisplayIndex(samples, index)]))
                << "sample " << index;
            anchors.push_back(index);
        }
        return anchors;
    }

    // A host that steps back through its pictures has the references of a B picture at hand, and decodes it long
    // after them, when the decoder has gone on to other pictures and to later groups of pictures, each with its
    // sequence parameter set. Direct prediction needs the motion that the later reference had, and the decoder's own
    // frame stores hold no more than 16 frames.
    void ExpectBPicturesRightLongAfterTheirReferences(const host::Format& format, const host::RawFormat& raw,
                                                      const std::vector<Sample>& samples) {
        const std::vector<Bytes> expected = Play(format, raw, samples);
        ASSERT_EQ(expected.size(), samples.size());
        host::FrameDecoder decoder(host, plugin.CreateCodec(), format, raw, samples[0].bytes);

        std::vector<Bytes> states(samples.size(), decoder.NewState());
        const std::vector<size_t> anchors = DecodeAnchorsInOrder(decoder, samples, expected, states);
        ASSERT_GE(anchors.size(), size_t{20});

        // The latest B pictures first, then back to the earliest.
        Bytes current = decoder.NewState();
        for (size_t later = anchors.size() - 1; later > 0; --later)
            for (size_t index = anchors[later] + 1; index < samples.size() && IsB(samples[index]); ++index) {
                SCOPED_TRACE(testing::Message() << "sample " << index);
                EXPECT_TRUE(Same(
                    decoder.Decode(samples[index].bytes, states[anchors[later - 1]], states[anchors[later]], current),
                    expected[DisplayIndex(samples, index)]));
            }
    }
};

TEST_F(Scrubbing, GopsInAnyOrderAndCachedPicturesEqualStraightPlayback) {
    for (const uint32_t id : {kCifFormat, kBPictureFormat}) {
        constexpr size_t kGop = 12;
        const host::Format format = Format(id);
        const std::vector<Sample> samples = Encode(format, CodedRaw(format), MovingClip(format.coded), 2 * kGop + 5);
        const std::vector<Bytes> expected = Play(format, Raw(format), samples);
        host::FrameDecoder decoder(host, plugin.CreateCodec(), format, Raw(format), samples[0].bytes);

        // The first visit to a GOP is abandoned halfway.
        for (const auto& [first, count] : {std::pair(kGop, kGop / 2), {2 * kGop, 5}, {0, kGop}, {kGop, kGop}}) {
            ASSERT_EQ(samples[first].description.type, SamplePictureType::I);
            Bytes older = decoder.NewState(), newer = decoder.NewState(), current = decoder.NewState();
            for (size_t index = first; index < first + count; ++index) {
                SCOPED_TRACE(testing::Message() << "format " << id << " sample " << index);
                const Bytes& picture = expected[DisplayIndex(samples, index)];
                if (IsB(samples[index])) {
                    EXPECT_TRUE(Same(decoder.Decode(samples[index].bytes, older, newer, current), picture));
                    EXPECT_TRUE(Same(decoder.Decode({}, older, newer, current, kShowSecondReference),
                                     expected[DisplayIndex(samples, index - (IsB(samples[index - 1]) ? 2 : 1))]));
                    continue;
                }
                std::swap(older, newer);
                EXPECT_TRUE(Same(decoder.Decode(samples[index].bytes, older, {}, newer), picture));
                EXPECT_TRUE(Same(decoder.Show(newer), picture));
            }
        }
    }
}

TEST_F(Scrubbing, BPicturesComeOutRightLongAfterTheirReferences) {
    const host::Format format = Format(kBPictureFormat);
    ExpectBPicturesRightLongAfterTheirReferences(format, Raw(format),
                                                 Encode(format, CodedRaw(format), MovingClip(format.coded), 61));
}

// Streams of other encoders: in field pairs, either field first, and in MBAFF frames, which keep the motion of their
// field macroblocks too; and in open groups of pictures, whose B pictures before an I picture that is not IDR predict
// from it and from the P picture before it, with weights by their distances too.
TEST_F(Scrubbing, BPicturesOfOtherStreamsComeOutRightLongAfterTheirReferences) {
    using enum encoder::FieldCodingMode;
    using enum encoder::WeightedBipred;
    const OtherStream kStreams[] = {
        {"field pairs", Fields, false, true, 15, 15, Off},
        {"MBAFF", Frames, true, true, 15, 15, Off},
        {"field pairs, bottom field first", Fields, false, false, 15, 15, Off},
        {"open groups of field pairs", Fields, false, true, 6, 30, Off},
        {"open groups, implicit weights", Frames, false, true, 6, 30, Implicit},
    };
    const host::Format format = Format(kCifFormat);
    for (const OtherStream& stream : kStreams) {
        SCOPED_TRACE(stream.name);
        ExpectBPicturesRightLongAfterTheirReferences(format, CodedRaw(format), Write(stream, 61));
    }
}

TEST_F(Scrubbing, FieldPairsAreDecodedAgainFromTheSnapshotOfTheirReference) {
    constexpr int kFrames = 11;
    const host::Format format = Format(kCifFormat);
    const host::Clip clip(352, 288);
    TestEncoder encoder(352, 288);
    encoder.SetFieldCoding(encoder::FieldCodingMode::Fields);
    encoder.SetBFrameCount(1);
    encoder.SetRefFrameCount(1);
    ASSERT_EQ(encoder.EncodeClip(kFrames, [&](int frame) { return clip.Planar420(frame); }), 0);
    const std::vector<Sample> samples = SplitIntoSamples(encoder.Stream(), 2);
    const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
    ASSERT_EQ(expected.size(), size_t{kFrames});

    const Ref<ICodec> codec = plugin.CreateCodec();
    host::FrameDecoder decoder(host, codec, format, CodedRaw(format), samples[0].bytes);
    std::vector<Bytes> states(kFrames, decoder.NewState());
    const auto decode = [&](int anchor) {  // I, P, P, ... without the B picture that follows each P
        const Bytes& sample = samples[std::max(2 * anchor - 1, 0)].bytes;
        return Same(decoder.Decode(sample, anchor ? states[anchor - 1] : ByteSpan(), {}, states[anchor]),
                    expected[2 * anchor]);
    };
    for (const int anchor : {0, 1, 2, 3, 4, 2, 5, 1, 4}) EXPECT_TRUE(decode(anchor)) << anchor;
    EXPECT_FALSE(Same(ByteSpan(states[1]).first(6112), ByteSpan(states[2]).first(6112)));
    Bytes current = decoder.NewState();
    for (const int later : {2, 4, 1, 5, 3}) {  // the B picture between anchors later - 1 and later
        EXPECT_TRUE(Same(decoder.Decode(samples[2 * later].bytes, states[later - 1], states[later], current),
                         expected[2 * later - 1]))
            << later;
    }

    // After a flush, the old snapshots are another decoder's, and a scribbled one is nobody's. A P picture predicts
    // from its reference all the same; a B picture would come out wrong, and is refused.
    EXPECT_EQ(codec->FlushBuffers(nullptr), 0u);
    EXPECT_TRUE(decode(0));
    std::fill_n(states[0].begin(), 6112, 0xA5);
    EXPECT_TRUE(decode(1));
    EXPECT_EQ(FailureOf([&] { decoder.Decode(samples[4].bytes, states[1], states[2], current); }).second,
              kErrorPictureNotFound);
}

// A P field pair predicts from its reference frame and from its own first field, whichever field comes first. Where
// the stream keeps a single reference frame, as here, the second field predicts from the first alone (8.2.5.3). What
// the host decoded just before, such as the IDR picture of another group, changes nothing.
TEST_F(Scrubbing, PFieldPairsComeOutRightWhateverWasDecodedBefore) {
    constexpr size_t kGop = 6;
    const host::Format format = Format(kCifFormat);
    const host::Clip clip(352, 288);
    for (const bool topFieldFirst : {true, false}) {
        SCOPED_TRACE(topFieldFirst ? "top field first" : "bottom field first");
        TestEncoder encoder(352, 288);
        encoder.SetFieldCoding(encoder::FieldCodingMode::Fields);
        encoder.SetFieldParity(topFieldFirst);
        encoder.SetBFrameCount(0);
        encoder.SetRefFrameCount(1);
        encoder.SetKeyFramePeriod(kGop);
        encoder.SetIdrFramePeriod(kGop);
        ASSERT_EQ(encoder.EncodeClip(2 * kGop, [&](int frame) { return clip.Planar420(frame); }), 0);
        const std::vector<Sample> samples = SplitIntoSamples(encoder.Stream(), 2);
        const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
        ASSERT_EQ(expected.size(), 2 * kGop);

        host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
        std::vector<Bytes> states(samples.size(), decoder.NewState());
        for (size_t index = 0; index < samples.size(); ++index) {
            const ByteSpan reference = index % kGop ? ByteSpan(states[index - 1]) : ByteSpan();
            EXPECT_TRUE(Same(decoder.Decode(samples[index].bytes, reference, {}, states[index]), expected[index]))
                << index;
        }
        Bytes current = decoder.NewState();
        for (size_t index = 1; index < kGop; ++index) {
            decoder.Decode(samples[kGop].bytes, {}, {}, current);
            EXPECT_TRUE(Same(decoder.Decode(samples[index].bytes, states[index - 1], {}, current), expected[index]))
                << "after the next IDR picture, " << index;
        }
    }
}

// In coding order I0 P3 B1 B2 I6 B4 B5, B4 and B5 predict from P3 and I6, and need the bookkeeping of I6 decoded after
// P3. A host that decoded I6 after a flush, or before P3, has no state that holds both, and the B pictures are refused.
TEST_F(Scrubbing, BPicturesWhoseLaterReferenceDoesNotHoldTheEarlierAreRefused) {
    const host::Format format = Format(kCifFormat);
    const std::vector<Sample> samples =
        Write({"", encoder::FieldCodingMode::Frames, false, true, 6, 30, encoder::WeightedBipred::Implicit}, 9);
    ASSERT_TRUE(IsB(samples[5]) && IsB(samples[6]) && !IsB(samples[4]));
    const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);

    for (const bool flush : {true, false}) {
        SCOPED_TRACE(flush ? "I6 after a flush" : "I6 before P3");
        const Ref<ICodec> codec = plugin.CreateCodec();
        host::FrameDecoder decoder(host, codec, format, CodedRaw(format), samples[0].bytes);
        Bytes i0 = decoder.NewState(), p3 = decoder.NewState(), i6 = decoder.NewState(), b = decoder.NewState();
        EXPECT_TRUE(Same(decoder.Decode(samples[0].bytes, {}, {}, i0), expected[0]));
        if (!flush) {
            EXPECT_TRUE(Same(decoder.Decode(samples[4].bytes, {}, {}, i6), expected[6]));
        }
        EXPECT_TRUE(Same(decoder.Decode(samples[1].bytes, i0, {}, p3), expected[3]));
        if (flush) {
            EXPECT_EQ(codec->FlushBuffers(nullptr), 0u);
            EXPECT_TRUE(Same(decoder.Decode(samples[4].bytes, {}, {}, i6), expected[6]));
        }
        for (const size_t index : {5, 6})
            EXPECT_EQ(FailureOf([&] { decoder.Decode(samples[index].bytes, p3, i6, b); }).second, kErrorPictureNotFound)
                << index;
        // Decoded again in their order, the anchors give the B pictures.
        EXPECT_TRUE(Same(decoder.Decode(samples[0].bytes, {}, {}, i0), expected[0]));
        EXPECT_TRUE(Same(decoder.Decode(samples[1].bytes, i0, {}, p3), expected[3]));
        EXPECT_TRUE(Same(decoder.Decode(samples[4].bytes, {}, {}, i6), expected[6]));
        EXPECT_TRUE(Same(decoder.Decode(samples[5].bytes, p3, i6, b), expected[4]));
    }
}

// Streams of other encoders that keep several reference frames, whose P pictures also predict from frames before
// their reference. Decoded in order, each anchor finds those in the decoder's frame stores. A host that steps back
// hands in the state of the one reference it has, and the stores have been decoded into since: a picture that
// predicts from a frame that neither holds is refused, and never comes out wrong.
TEST_F(Scrubbing, PicturesOfStreamsOfSeveralReferenceFramesComeOutRightOrAreRefused) {
    using enum encoder::FieldCodingMode;
    using enum encoder::WeightedBipred;
    const OtherStream kStreams[] = {
        {"frames", Frames, false, true, 30, 30, Off, 3, 0},
        {"field pairs", Fields, false, true, 30, 30, Off, 2, 0},
        {"frames and B pictures", Frames, false, true, 30, 30, Off, 3, 2},
    };
    const host::Format format = Format(kCifFormat);
    for (const OtherStream& stream : kStreams) {
        SCOPED_TRACE(stream.name);
        const std::vector<Sample> samples = Write(stream, 30);
        const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
        ASSERT_EQ(expected.size(), samples.size());
        host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
        std::vector<Bytes> states(samples.size(), decoder.NewState());
        const std::vector<size_t> anchors = DecodeAnchorsInOrder(decoder, samples, expected, states);

        int refused = 0;
        Bytes current = decoder.NewState();
        const auto rightOrRefused = [&](size_t index, ByteSpan first, ByteSpan second) {
            bool right = false;
            const Failure failure = FailureOf([&] {
                right = Same(decoder.Decode(samples[index].bytes, first, second, current),
                             expected[DisplayIndex(samples, index)]);
            });
            if (failure.second == kErrorPictureNotFound) ++refused;
            return right || failure.second == kErrorPictureNotFound;
        };
        for (size_t k = 1; k < anchors.size(); ++k)  // the B pictures, after all anchors
            for (size_t index = anchors[k] + 1; index < samples.size() && IsB(samples[index]); ++index)
                EXPECT_TRUE(rightOrRefused(index, states[anchors[k - 1]], states[anchors[k]])) << "B " << index;
        for (size_t k = anchors.size() - 1; k > 0; --k)
            EXPECT_TRUE(rightOrRefused(anchors[k], states[anchors[k - 1]], {})) << "back, " << anchors[k];
        EXPECT_GT(refused, 0);
    }
}

// The sequence parameter set under another id, which no picture refers to.
Bytes WithOtherId(std::span<const uint8_t> sps) {
    RbspBits rbsp(sps);
    rbsp.Read(24);  // profile_idc, the constraint flags, level_idc
    EXPECT_EQ(rbsp.ReadUe(), 0u);
    std::vector<bool> bits(rbsp.bits.begin(), rbsp.bits.begin() + 24);
    RbspBits::PutUe(bits, 1);
    bits.insert(bits.end(), rbsp.bits.begin() + static_cast<ptrdiff_t>(rbsp.at), rbsp.bits.end());
    while (!bits.back()) bits.pop_back();
    return rbsp.Unit(bits);
}

// The sequence parameter set of one of the plug-in's streams, cropping `top` units at the top and `bottom` at the
// bottom.
Bytes WithCrop(std::span<const uint8_t> sps, uint32_t top, uint32_t bottom) {
    RbspBits rbsp(sps);
    const uint32_t profile_idc = rbsp.Read(8);
    rbsp.Read(16);
    rbsp.ReadUe();  // seq_parameter_set_id
    if (profile_idc == 100) {
        for (int i = 0; i < 3; ++i) rbsp.ReadUe();       // chroma_format_idc and the bit depths
        EXPECT_EQ(rbsp.Read(2), 0u) << "scaling lists";  // and the lossless bypass
    }
    rbsp.ReadUe();  // log2_max_frame_num_minus4
    EXPECT_EQ(rbsp.ReadUe(), 0u) << "pic_order_cnt_type";
    rbsp.ReadUe();                              // log2_max_pic_order_cnt_lsb_minus4
    rbsp.ReadUe();                              // max_num_ref_frames
    rbsp.Read(1);                               // gaps_in_frame_num_value_allowed_flag
    for (int i = 0; i < 2; ++i) rbsp.ReadUe();  // the width and height
    if (!rbsp.Read(1)) rbsp.Read(1);            // frame_mbs_only_flag, mb_adaptive_frame_field_flag
    rbsp.Read(1);                               // direct_8x8_inference_flag
    std::vector<bool> bits(rbsp.bits.begin(), rbsp.bits.begin() + static_cast<ptrdiff_t>(rbsp.at));
    if (rbsp.Read(1))
        for (int i = 0; i < 4; ++i) rbsp.ReadUe();
    bits.push_back(true);
    for (const uint32_t offset : {0U, 0U, top, bottom}) RbspBits::PutUe(bits, offset);
    bits.insert(bits.end(), rbsp.bits.begin() + static_cast<ptrdiff_t>(rbsp.at), rbsp.bits.end());
    while (!bits.back()) bits.pop_back();
    return rbsp.Unit(bits);
}

// The sequence parameter sets of a sample, each changed by `change`.
void ChangeSequence(Sample& sample, const std::function<Bytes(std::span<const uint8_t>)>& change) {
    Bytes rebuilt;
    for (const std::span<const uint8_t> unit : SplitNalUnits(sample.bytes)) {
        const Bytes copy = (unit[3] & 0x1F) == 7 ? change(unit) : Bytes(unit.begin(), unit.end());
        rebuilt.insert(rebuilt.end(), copy.begin(), copy.end());
    }
    sample.bytes = rebuilt;
}

Bytes Join(std::span<const uint8_t> first, std::span<const uint8_t> second) {
    Bytes joined(first.begin(), first.end());
    joined.insert(joined.end(), second.begin(), second.end());
    return joined;
}

// A picture whose first slice is I, and whose others predict, is decoded again from its reference after other
// pictures: the P second field of an I frame that is not IDR, and a P picture of two slices that begins with an I
// slice.
TEST_F(Scrubbing, PicturesThatBeginWithAnISliceAreDecodedAgainFromTheirReference) {
    const host::Format format = Format(kCifFormat);
    const host::Clip clip(352, 288);
    const auto encode = [&](bool fields, int slices, int intraPeriod, int bFrames) {
        TestEncoder encoder(352, 288);
        encoder.SetFieldCoding(fields ? encoder::FieldCodingMode::Fields : encoder::FieldCodingMode::Frames);
        encoder.SetSliceCount(slices);
        encoder.SetBFrameCount(bFrames);
        encoder.SetRefFrameCount(1);
        encoder.SetKeyFramePeriod(intraPeriod);
        encoder.SetIdrFramePeriod(30);
        encoder.SetKeyFrameOnSceneCut(false);
        EXPECT_EQ(encoder.EncodeClip(30, [&](int frame) { return clip.Planar420(frame); }), 0);
        return SplitIntoSamples(encoder.Stream(), fields ? 2 : 1);
    };
    const auto slicesOf = [](const Sample& sample) {
        std::vector<ByteSpan> slices;
        for (const ByteSpan unit : SplitNalUnits(sample.bytes))
            if (const int type = unit[3] & 0x1F; type == 1 || type == 5) slices.push_back(unit);
        return slices;
    };

    // The I slice of one stream's I picture, then the P slice of the other's P picture at the same place.
    std::vector<Sample> mixed = encode(false, 2, 30, 0);
    const std::vector<Sample> intra = encode(false, 2, 10, 0);
    for (const size_t index : {10, 20}) {
        const std::vector<ByteSpan> first = slicesOf(intra[index]), second = slicesOf(mixed[index]);
        ASSERT_TRUE(first.size() == 2 && second.size() == 2);
        mixed[index].bytes = Join(first[0], second[1]);
    }
    for (const auto& [name, samples] : {std::pair("field pairs", encode(true, 1, 10, 2)),
                                        std::pair("a P picture that begins with an I slice", mixed)}) {
        SCOPED_TRACE(name);
        const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
        ASSERT_EQ(expected.size(), samples.size());
        host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
        std::vector<Bytes> states(samples.size(), decoder.NewState());
        const std::vector<size_t> anchors = DecodeAnchorsInOrder(decoder, samples, expected, states);
        // Each anchor again, after an anchor at the other end of the stream.
        Bytes current = decoder.NewState();
        for (size_t k = 1; k < anchors.size(); ++k) {
            const size_t other = k < anchors.size() / 2 ? anchors.size() - 1 : 1;
            decoder.Decode(samples[anchors[other]].bytes, states[anchors[other - 1]], {}, current);
            EXPECT_TRUE(Same(decoder.Decode(samples[anchors[k]].bytes, states[anchors[k - 1]], {}, current),
                             expected[DisplayIndex(samples, anchors[k])]))
                << "again, " << anchors[k];
        }
    }
}

// A field pair of an I field and a P field brings its sequence parameter set, and a new instance decodes it without a
// Preset, as it does an I frame.
TEST_F(Scrubbing, AnIFrameWithAPSecondFieldNeedsNoPreset) {
    const host::Format format = Format(kCifFormat);
    const host::Clip clip(352, 288);
    TestEncoder encoder(352, 288);
    encoder.SetFieldCoding(encoder::FieldCodingMode::Fields);
    ASSERT_EQ(encoder.EncodeClip(3, [&](int frame) { return clip.Planar420(frame); }), 0);
    const std::vector<Sample> samples = SplitIntoSamples(encoder.Stream(), 2);
    const host::RawFormat raw = CodedRaw(format);
    const Bytes expected = Play(format, raw, samples).at(0);

    const Ref<ICodec> codec = plugin.CreateCodec();
    ASSERT_EQ(codec->SetInputOutputDataFormats(format.object.get(), raw.object.get()), 0u);
    Bytes state(GetOr(*format.object, DFA_PictureStateSize)), frame(raw.frameBytes);
    const Ref<BufferDescriptor> sample = host.NewBuffer(samples[0].bytes.data(), samples[0].bytes.size()),
                                none = host.NewBuffer();
    EXPECT_EQ(codec->DecodeFrame(sample.get(), none.get(), none.get(), none.get(), host.NewBuffer(state.data()).get(),
                                 host.NewBuffer(frame.data()).get(), 0),
              0u);
    EXPECT_TRUE(Same(frame, expected));
}

// Each sequence parameter set comes with a second one of another id, and the second group of pictures with another
// level_idc, as a stream may have at an IDR picture. The decoder takes them in, as in playback, and goes on.
TEST_F(Scrubbing, OtherSequenceParameterSetsOfTheSameSizeKeepEarlierPicturesAtHand) {
    const host::Format format = Format(kBPictureFormat);
    std::vector<Sample> samples = Encode(format, CodedRaw(format), MovingClip(format.coded), 15);
    ASSERT_EQ(samples[12].description.type, SamplePictureType::I);
    ChangeSequence(samples[0], [](std::span<const uint8_t> sps) { return Join(sps, WithOtherId(sps)); });
    ChangeSequence(samples[12], [](std::span<const uint8_t> sps) {
        Bytes changed(sps.begin(), sps.end());
        ++changed[3 + 3];  // level_idc
        return Join(changed, WithOtherId(changed));
    });
    const std::vector<Bytes> expected = Play(format, Raw(format), samples);
    host::FrameDecoder decoder(host, plugin.CreateCodec(), format, Raw(format), samples[0].bytes);

    std::vector<Bytes> states(samples.size(), decoder.NewState());
    for (size_t index = 0, last = 0; index < samples.size(); ++index) {
        if (IsB(samples[index])) continue;
        SCOPED_TRACE(testing::Message() << "sample " << index);
        const ByteSpan reference = index == 0 ? ByteSpan() : states[last];
        EXPECT_TRUE(Same(decoder.Decode(samples[index].bytes, reference, {}, states[index]),
                         expected[DisplayIndex(samples, index)]));
        last = index;
    }
    ASSERT_TRUE(IsB(samples[2]) && !IsB(samples[1]));
    Bytes current = decoder.NewState();
    EXPECT_TRUE(Same(decoder.Decode(samples[2].bytes, states[0], states[1], current), expected[1]));
}

// The samples of a stream bring no parameter sets but with their I pictures. After a sample of another part, whose sets
// have the same ids and picture size but code otherwise, a picture that predicts from pictures decoded under the
// earlier sets would be parsed under the later ones: it is refused, until the earlier I picture brings its sets back.
TEST_F(Scrubbing, PicturesThatPredictFromPicturesUnderOtherParameterSetsAreRefused) {
    using enum encoder::EntropyMode;
    const host::Format format = Format(kCifFormat);
    const host::Clip clip(352, 288);
    const auto encode = [&](FormatClass settings, encoder::EntropyMode entropy, int frames) {
        TestEncoder encoder(352, 288);
        encoder.UsePluginSettings(settings, 1'500'000, 12);
        encoder.SetEntropyMode(entropy);
        EXPECT_EQ(encoder.EncodeClip(frames, [&](int frame) { return clip.Planar420(frame); }), 0);
        return SplitIntoSamples(encoder.Stream());
    };
    const auto unitOf = [](const Sample& sample, int type) {
        for (const ByteSpan unit : SplitNalUnits(sample.bytes))
            if ((unit[3] & 0x1F) == type) return Bytes(unit.begin(), unit.end());
        return Bytes();
    };
    const std::vector<Sample> first = encode(FormatClass::BPictures, Cavlc, 7);  // I0 P3 B1 B2 P6 B4 B5
    ASSERT_TRUE(!IsB(first[1]) && IsB(first[2]) && IsB(first[3]));
    const std::vector<Bytes> expected = Play(format, CodedRaw(format), first);

    const struct {
        const char* name;
        FormatClass settings;  // LowRate has another frame_num length and order count type
        encoder::EntropyMode entropy;
        bool otherSequenceSet;
    } kLaterParts[] = {
        {"another sequence set", FormatClass::LowRate, Cavlc, true},
        {"a CABAC picture set alone", FormatClass::BPictures, Cabac, false},
    };
    for (const auto& later : kLaterParts) {
        SCOPED_TRACE(later.name);
        const std::vector<Sample> second = encode(later.settings, later.entropy, 1);
        const bool otherSps = unitOf(second[0], 7) != unitOf(first[0], 7);
        ASSERT_TRUE(otherSps == later.otherSequenceSet && otherSps != (unitOf(second[0], 8) != unitOf(first[0], 8)))
            << "the later part changes one set of the two";
        host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), first[0].bytes);
        Bytes i0 = decoder.NewState(), p3 = decoder.NewState(), other = decoder.NewState(), b = decoder.NewState();
        EXPECT_TRUE(Same(decoder.Decode(first[0].bytes, {}, {}, i0), expected[0]));
        EXPECT_TRUE(Same(decoder.Decode(first[1].bytes, i0, {}, p3), expected[3]));
        decoder.Decode(second[0].bytes, {}, {}, other);

        for (const auto& [index, newer] : {std::pair<size_t, ByteSpan>{1, {}}, {2, p3}, {3, p3}})
            EXPECT_EQ(FailureOf([&] { decoder.Decode(first[index].bytes, i0, newer, b); }).second,
                      kErrorPictureNotFound)
                << "sample " << index;

        EXPECT_TRUE(Same(decoder.Decode(first[0].bytes, {}, {}, i0), expected[0]));
        EXPECT_TRUE(Same(decoder.Decode(first[1].bytes, i0, {}, p3), expected[3]));
        for (const size_t index : {2, 3})
            EXPECT_TRUE(Same(decoder.Decode(first[index].bytes, i0, p3, b), expected[index - 1])) << "sample " << index;
    }
}

// The second group of pictures crops at the top instead of at the bottom, to the same size.
TEST_F(Scrubbing, ASequenceThatCropsElsewhereIsShownAsItCrops) {
    const host::Format format = Format(kBPictureFormat);  // 540 lines in 544
    std::vector<Sample> samples = Encode(format, CodedRaw(format), MovingClip(format.coded), 13);
    ASSERT_EQ(samples[12].description.type, SamplePictureType::I);
    ChangeSequence(samples[12], [](std::span<const uint8_t> sps) {
        // The zero byte of the next unit's four-byte start code may follow.
        const Bytes same = WithCrop(sps, 0, 2);
        EXPECT_TRUE(Same(same, sps.first(same.size())) && sps.size() - same.size() <= 1) << "the rewriting itself";
        return WithCrop(sps, 2, 0);
    });

    host::FrameDecoder alone(host, plugin.CreateCodec(), format, Raw(format), samples[12].bytes);
    Bytes state = alone.NewState();
    const ByteSpan decoded = alone.Decode(samples[12].bytes, {}, {}, state);
    const Bytes expected(decoded.begin(), decoded.end());
    host::FrameDecoder decoder(host, plugin.CreateCodec(), format, Raw(format), samples[0].bytes);
    Bytes first = decoder.NewState(), second = decoder.NewState();
    decoder.Decode(samples[0].bytes, {}, {}, first);
    EXPECT_TRUE(Same(decoder.Decode(samples[12].bytes, {}, {}, second), expected));
    EXPECT_TRUE(Same(decoder.Show(second), expected));
}

// A picture kept from before a sequence that crops elsewhere is shown as it was cropped when it was decoded.
TEST_F(Scrubbing, APictureKeptFromBeforeACropChangeShowsAsDecoded) {
    const host::Format format = Format(kBPictureFormat);  // 540 lines in 544
    std::vector<Sample> samples = Encode(format, CodedRaw(format), MovingClip(format.coded), 13);
    ASSERT_EQ(samples[12].description.type, SamplePictureType::I);
    ChangeSequence(samples[12], [](std::span<const uint8_t> sps) { return WithCrop(sps, 2, 0); });
    host::FrameDecoder decoder(host, plugin.CreateCodec(), format, Raw(format), samples[0].bytes);
    Bytes first = decoder.NewState(), second = decoder.NewState();
    const ByteSpan decoded = decoder.Decode(samples[0].bytes, {}, {}, first);
    const Bytes expected(decoded.begin(), decoded.end());
    decoder.Decode(samples[12].bytes, {}, {}, second);
    EXPECT_TRUE(Same(decoder.Show(first), expected)) << "after the sequence that crops at the top";
}

// At 240 lines, fields store a macroblock row more than frames do. A host that keeps pictures from both sides of such
// a splice sees each of them as it was decoded, whichever side the decoder is on now.
TEST_F(Scrubbing, PicturesKeptFromBothSidesOfASpliceShowAsDecoded) {
    const host::Format format = Format(3491);
    const std::vector<Sample> frames = Encode(format, CodedRaw(format), MovingClip(format.coded), 1);
    const host::Clip clip(352, 240);
    TestEncoder encoder(352, 240);
    encoder.SetFieldCoding(encoder::FieldCodingMode::Fields);
    ASSERT_EQ(encoder.EncodeClip(1, [&](int frame) { return clip.Planar420(frame + 30); }), 0);
    const std::vector<Sample> fields = SplitIntoSamples(encoder.Stream(), 2);
    const Bytes frameExpected = Play(format, CodedRaw(format), frames).at(0);
    const Bytes fieldExpected = Play(format, CodedRaw(format), fields).at(0);

    // Presetting with the fields gives states large enough for both.
    host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), fields[0].bytes);
    Bytes frameState = decoder.NewState(), fieldState = decoder.NewState();
    EXPECT_TRUE(Same(decoder.Decode(frames[0].bytes, {}, {}, frameState), frameExpected));
    EXPECT_TRUE(Same(decoder.Decode(fields[0].bytes, {}, {}, fieldState), fieldExpected));
    EXPECT_TRUE(Same(decoder.Show(frameState), frameExpected)) << "the frame picture, after the fields";
    EXPECT_TRUE(Same(decoder.Decode(frames[0].bytes, {}, {}, frameState), frameExpected));
    EXPECT_TRUE(Same(decoder.Show(fieldState), fieldExpected)) << "the field picture, after the frames";
}

// Motion in the host's memory: a field flag on every macroblock of a progressive frame of an odd number of macroblock
// rows, whose last row has no pair to look in. No stream of the sequence could set it, and it changes nothing.
TEST_F(Scrubbing, ScribbledMotionStaysInsideTheFrame) {
    const host::Format format = Format(3491);  // 15 rows of macroblocks
    const host::Clip clip(352, 240);
    TestEncoder encoder(352, 240);
    encoder.UsePluginSettings(FormatClass::BPictures, 4'000'000, 12);
    ASSERT_EQ(encoder.EncodeClip(61, [&](int frame) { return clip.Planar420(frame); }), 0);
    const std::vector<Sample> samples = SplitIntoSamples(encoder.Stream());
    ASSERT_TRUE(IsB(samples[2]) && !IsB(samples[1]));
    const std::vector<Bytes> expected = Play(format, CodedRaw(format), samples);
    host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0].bytes);
    std::vector<Bytes> states(samples.size(), decoder.NewState());
    // Later anchors take the frame stores, so that the motion of the first two comes from their states.
    for (size_t index = 0, last = 0; index < samples.size(); ++index) {
        if (IsB(samples[index])) continue;
        decoder.Decode(samples[index].bytes, index ? ByteSpan(states[last]) : ByteSpan(), {}, states[index]);
        last = index;
    }
    // The motion ends the state: 84 bytes a macroblock, whose first word has the field flag in bit 0.
    constexpr size_t kMotionBytes = 84 * (352 / 16) * (240 / 16);
    for (Bytes* state : {&states[0], &states[1]})
        for (size_t at = state->size() - kMotionBytes; at < state->size(); at += 84) (*state)[at] |= 1;
    Bytes current = decoder.NewState();
    EXPECT_TRUE(Same(decoder.Decode(samples[2].bytes, states[0], states[1], current), expected[1]));
}

// At 240 lines, fields need a macroblock row more than frames do.
TEST_F(Scrubbing, AStateOfUnstatedSizeHoldsOnlyWhatASuccessfulPresetPublished) {
    const host::Format format = Format(3491);
    TestEncoder encoder(352, 240);
    encoder.SetFieldCoding(encoder::FieldCodingMode::Fields);
    ASSERT_EQ(encoder.EncodeClip(1, [](int) { return Bytes(352 * 360, 99); }), 0);
    const Bytes stream = encoder.Stream();
    const Ref<BufferDescriptor> sample = host.NewBuffer(stream.data(), stream.size()), none = host.NewBuffer();

    const host::RawFormat raw = Raw(format);
    const Ref<ICodec> codec = plugin.CreateCodec();
    ASSERT_EQ(codec->SetInputOutputDataFormats(format.object.get(), raw.object.get()), 0u);
    const auto decode = [&] {
        const Bytes state(GetOr(*format.object, DFA_PictureStateSize)), frame(raw.frameBytes);
        return codec->DecodeFrame(sample.get(), none.get(), none.get(), none.get(), host.NewBuffer(state.data()).get(),
                                  host.NewBuffer(frame.data()).get(), 0);
    };
    EXPECT_EQ(codec->Preset(sample.get(), Format(kCifFormat).object.get(), nullptr), 200u);
    EXPECT_EQ(decode(), 1u);
    EXPECT_EQ(codec->Preset(sample.get(), format.object.get(), nullptr), 0u);
    EXPECT_EQ(decode(), 0u);
}

TEST_F(Scrubbing, RefusesWhatItCannotDecodeOrStore) {
    const host::Format format = Format(kProxyFormat), other = Format(kCifFormat);
    const std::vector<Sample> samples = Encode(format, CodedRaw(format), MovingClip(format.coded), 2);
    const Bytes foreign = Encode(other, CodedRaw(other), MovingClip(other.coded), 1)[0].bytes;
    const auto open = [&](ByteSpan sample) {
        return host::FrameDecoder(host, plugin.CreateCodec(), format, Raw(format), sample);
    };
    EXPECT_EQ(FailureOf([&] { open(foreign); }).first, 200u);
    EXPECT_EQ(FailureOf([&] { open(ByteSpan(samples[0].bytes).first(9)); }), Failure(36, -13));

    host::FrameDecoder decoder = open(samples[0].bytes);
    Bytes state = decoder.NewState(), small(state.size() - 1);
    EXPECT_EQ(state.size(), GetOr(*format.object, DFA_PictureStateSize));
    EXPECT_EQ(FailureOf([&] { decoder.Decode(samples[0].bytes, {}, {}, {}); }), Failure(36, -5));
    EXPECT_EQ(FailureOf([&] { decoder.Decode(samples[0].bytes, {}, {}, small); }), Failure(1, -7));
    EXPECT_EQ(FailureOf([&] { decoder.Decode(samples[1].bytes, small, {}, state); }), Failure(1, -7));
    // A sample of parameter sets alone reads nothing of the states that it is given.
    Bytes sets;
    for (const ByteSpan unit : SplitNalUnits(samples[0].bytes))
        if (const int type = unit[3] & 0x1F; type == 7 || type == 8) sets.insert(sets.end(), unit.begin(), unit.end());
    Bytes tiny(16);
    EXPECT_EQ(FailureOf([&] { decoder.Decode(sets, tiny, tiny, state); }), Failure(1, -7));
    EXPECT_EQ(FailureOf([&] { decoder.Decode({}, state, state, state, 64); }), Failure(36, -3));
    EXPECT_EQ(FailureOf([&] { decoder.Decode(foreign, {}, {}, state); }), Failure(1, -12));
    EXPECT_EQ(FailureOf([&] { decoder.Decode(samples[1].bytes, state, {}, state); }), Failure(5, -2));
    EXPECT_EQ(FailureOf([&] { decoder.Decode(samples[0].bytes, {}, {}, state); }), Failure());
}

}  // namespace
