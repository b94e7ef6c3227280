#include "interfaces/Attributes.h"
#include "tests/codec/ModuleFixture.h"
#include "tests/support/StreamDecoder.h"

namespace {

using namespace support;
using Encoding = ModuleFixture;

constexpr Failure kTooSmall{36, -30};

// Samples of the same stream differ in the padding that each call added.
Bytes WithoutPadding(const std::vector<Sample>& samples) {
    std::vector<Sample> trimmed = samples;
    for (Sample& sample : trimmed)
        while (sample.bytes.back() == 0) sample.bytes.pop_back();
    return Concatenate(trimmed);
}

// What the descriptions say of each picture, which must not depend on how the host took the samples.
std::vector<std::tuple<SamplePictureType, bool, uint32_t>> Described(const std::vector<Sample>& samples) {
    std::vector<std::tuple<SamplePictureType, bool, uint32_t>> described;
    for (const auto& [bytes, description] : samples)
        described.emplace_back(description.type, description.hasParameterSets, description.picturesSinceIntra);
    return described;
}

TEST_F(Encoding, DescriptionsTellWhereEachPictureBeginsAndWhatItIs) {
    // The flush holds the end of one GOP and the start of the next.
    const host::Format format = Format(kBPictureFormat);
    const std::vector<Sample> samples = Encode(format, CodedRaw(format), MovingClip(format.coded), 14);
    ASSERT_EQ(samples.size(), 14u);

    std::string types;
    for (const auto& [bytes, description] : samples) {
        const auto units = SplitNalUnits(bytes);
        const bool intra = description.type == SamplePictureType::I;
        ASSERT_EQ(units.size(), intra ? 3u : 1u) << types;
        EXPECT_LE(units[0].data() - bytes.data(), 1);
        EXPECT_EQ(description.hasParameterSets, intra);

        // After the start code: nal_unit_type, then first_mb_in_slice 0 and the slice_type, which ends in P, B or I.
        const auto slice = units.back().subspan(3);
        EXPECT_EQ(slice[0] & 31, intra ? 5 : 1);
        const int zeros = std::countl_zero(uint8_t(slice[1] << 1));
        const char type = "PBI"[(((slice[1] & 127) >> (6 - 2 * zeros)) - 1) % 5];
        EXPECT_EQ("?IPB"[CodeOf(description.type)], type);
        types += type;
        EXPECT_EQ(description.picturesSinceIntra, types.size() - 1 - types.rfind('I'));
    }
    EXPECT_EQ(types.substr(0, 7), "IPBBPBB");
    EXPECT_EQ(types.rfind('I'), 12u);
}

TEST_F(Encoding, SmallOutputBuffersLoseNothing) {
    constexpr int kFrames = 20;
    const host::Format format = Format(kProxyFormat);
    const FrameSource clip = MovingClip(format.coded);
    const std::vector<Sample> expected = Encode(format, CodedRaw(format), clip, kFrames);

    // Some capacities hold a P picture but not an I picture, one holds parameter sets only, and none is a whole word.
    const size_t capacities[] = {expected[0].bytes.size() - 5, 63, 100'001, 3, expected[1].bytes.size() + 1};
    host::Encoder encoder(host, plugin.CreateCodec(), format, CodedRaw(format));
    std::vector<Sample> samples;
    int refusals = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        encoder.SetOutputCapacity(capacities[frame % std::size(capacities)]);
        const Failure failure = FailureOf([&] {
            const host::EncodedData encoded = encoder.Encode(clip(frame));
            EXPECT_EQ(encoded.bytes.size() % 4, 0u) << "the host stores samples in whole words";
            AppendSamples(encoded, samples);
        });
        EXPECT_TRUE(failure == Failure() || failure == kTooSmall) << frame;
        refusals += failure == kTooSmall;
    }
    EXPECT_GT(refusals, 0);

    // A flush into less than a word has no room for what waits, and needs none when nothing does.
    for (const size_t capacity : {63, 3}) {
        encoder.SetOutputCapacity(capacity);
        EXPECT_EQ(FailureOf([&] { encoder.Flush(); }), kTooSmall) << capacity;
    }
    encoder.SetOutputCapacity(1 << 20);
    AppendSamples(encoder.Flush(), samples);
    encoder.SetOutputCapacity(3);
    EXPECT_TRUE(encoder.Flush().bytes.empty());
    EXPECT_TRUE(WithoutPadding(samples) == WithoutPadding(expected));
    for (const Sample& sample : samples)
        EXPECT_EQ(sample.description.hasParameterSets, sample.description.type == SamplePictureType::I);
}

// The host cannot take samples that it has no room to describe, so they come with the next call.
TEST_F(Encoding, SamplesWithoutRoomForTheirDescriptionsWait) {
    constexpr int kFrames = 6;
    const host::Format format = Format(kProxyFormat);
    const FrameSource clip = MovingClip(format.coded);
    const std::vector<Sample> expected = Encode(format, CodedRaw(format), clip, kFrames);
    for (const auto& [bytes, withMemory, refusal] :
         {std::tuple{kMinSampleDescSize - 1, true, 260u}, {kMinSampleDescSize, false, 264u}}) {
        host::Encoder encoder(host, plugin.CreateCodec(), format, CodedRaw(format));
        std::vector<Sample> samples;
        // Two calls in a row, and then two flushes.
        for (int frame = 0; frame < kFrames + 2; ++frame) {
            const bool refused = frame == 2 || frame == 3 || frame >= kFrames;
            if (refused) encoder.SetDescriptionCapacity(bytes, withMemory);
            const Failure failure = FailureOf(
                [&] { AppendSamples(frame < kFrames ? encoder.Encode(clip(frame)) : encoder.Flush(), samples); });
            EXPECT_EQ(failure.first, refused ? refusal : 0u) << frame;
            encoder.SetDescriptionCapacity(4096);
        }
        AppendSamples(encoder.Flush(), samples);
        EXPECT_TRUE(WithoutPadding(samples) == WithoutPadding(expected)) << refusal;
    }
}

// Pictures that waited come out together, and a description of the smallest size that the host may give has room
// for a dozen samples only. Those that do not fit wait for the next call, as when the description is missing.
TEST_F(Encoding, WaitingSamplesComeAsTheirDescriptionsFit) {
    const host::Format format = Format(kProxyFormat);
    const FrameSource clip = MovingClip(format.coded);
    constexpr int kWaiting = 16, kFrames = kWaiting + 3;
    const std::vector<Sample> expected = Encode(format, CodedRaw(format), clip, kFrames);
    for (const bool smallOutput : {false, true}) {
        SCOPED_TRACE(smallOutput ? "pictures wait for room" : "pictures wait for a description");
        host::Encoder encoder(host, plugin.CreateCodec(), format, CodedRaw(format));
        std::vector<Sample> samples;
        for (int frame = 0; frame < kFrames; ++frame) {
            const bool waits = frame < kWaiting;
            encoder.SetOutputCapacity(waits && smallOutput ? 8 : 1 << 22);
            encoder.SetDescriptionCapacity(kMinSampleDescSize, !waits || smallOutput);
            const uint32_t result = FailureOf([&] { AppendSamples(encoder.Encode(clip(frame)), samples); }).first;
            if (waits)
                EXPECT_TRUE(result == 0 || result == 36 || result == 264) << frame << ": " << result;
            else
                EXPECT_EQ(result, 0u) << frame;
        }
        encoder.SetDescriptionCapacity(1 << 16);
        AppendSamples(encoder.Flush(), samples);
        EXPECT_EQ(samples.size(), expected.size());
        EXPECT_TRUE(WithoutPadding(samples) == WithoutPadding(expected));
        EXPECT_EQ(Described(samples), Described(expected));
    }

    // A flush that cannot describe everything that waits is refused, and gives it all once it can.
    host::Encoder encoder(host, plugin.CreateCodec(), format, CodedRaw(format));
    encoder.SetOutputCapacity(1 << 22);
    encoder.SetDescriptionCapacity(kMinSampleDescSize, false);
    std::vector<Sample> samples;
    for (int frame = 0; frame < kWaiting; ++frame) FailureOf([&] { encoder.Encode(clip(frame)); });
    encoder.SetDescriptionCapacity(kMinSampleDescSize);
    EXPECT_EQ(FailureOf([&] { AppendSamples(encoder.Flush(), samples); }).first, 260u);
    encoder.SetDescriptionCapacity(1 << 16);
    AppendSamples(encoder.Flush(), samples);
    const std::vector<Sample> shorter = Encode(format, CodedRaw(format), clip, kWaiting);
    EXPECT_TRUE(WithoutPadding(samples) == WithoutPadding(shorter));
    EXPECT_EQ(Described(samples), Described(shorter));
}

// A host that exports twice with one configuration gets two streams, each of which decodes alone.
TEST_F(Encoding, AStreamAfterAFlushBeginsAfresh) {
    for (const uint32_t id : {kBPictureFormat, kProxyFormat}) {
        const host::Format format = Format(id);
        const FrameSource clip = MovingClip(format.coded);
        const Bytes expected = Concatenate(Encode(format, CodedRaw(format), clip, 4));
        host::Encoder encoder(host, plugin.CreateCodec(), format, CodedRaw(format));
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<Sample> samples;
            for (int frame = 0; frame < 4; ++frame) AppendSamples(encoder.Encode(clip(frame)), samples);
            AppendSamples(encoder.Flush(), samples);
            EXPECT_TRUE(Concatenate(samples) == expected) << id << " pass " << pass;
        }
    }
}

TEST_F(Encoding, AReconfiguredInstanceBehavesLikeANewOne) {
    const Ref<ICodec> reused = plugin.CreateCodec();
    // Rescaled, then resampled without scene cuts, then standard definition with them.
    for (const uint32_t id : {3478u, kProxyFormat, kCifFormat}) {
        const host::Format format = Format(id);
        const FrameSource clip = MovingClip(format.frame);
        const FrameSource withCut = [&](int frame) { return clip(frame < 4 ? frame : frame + 100); };

        // A stream that is left unfinished must leave no trace either.
        host::Encoder(host, reused, format, Raw(format)).Encode(clip(9));
        const std::vector<Sample> samples = Encode(format, Raw(format), withCut, 7);
        EXPECT_TRUE(Concatenate(Encode(format, Raw(format), withCut, 7, reused)) == Concatenate(samples)) << id;
        host::StreamDecoder(host, reused, format, Raw(format), [](ByteSpan) {}).DecodeChunk(samples[0].bytes);
        EXPECT_TRUE(Play(format, Raw(format), samples, reused) == Play(format, Raw(format), samples)) << id;
    }
}

TEST_F(Encoding, AFailedConfigurationLetsNoFrameThrough) {
    const host::Format format = Format(kProxyFormat);
    const host::RawFormat raw = Raw(format);
    const Ref<ICodec> codec = plugin.CreateCodec();
    EXPECT_EQ(codec->FlushBuffers(nullptr), 35u);

    const auto resultWith = [&](const Attribute<uint32_t>& attribute, uint32_t value) {
        host::Encoder encoder(host, codec, format, raw);
        const auto changed = Ref<CDF>::Adopt(format.object->Duplicate());
        Set(*changed, attribute, value);
        const CMResult result = codec->SetInputOutputDataFormats(raw.object.get(), changed.get());
        EXPECT_EQ(FailureOf([&] { encoder.Encode(Bytes(raw.frameBytes)); }).first, 39u);
        return result;
    };
    EXPECT_EQ(resultWith(DFA_CompressionId, 3469), 9u);
    EXPECT_EQ(resultWith(DFA_CompressionId, kCifFormat), 9u);  // of another signal standard
    EXPECT_EQ(resultWith(DFA_CodedHeight, 90), 23u);

    host::Encoder encoder(host, codec, format, raw);
    EXPECT_EQ(FailureOf([&] { encoder.Encode(Bytes(raw.frameBytes - 1)); }).first, 128u);
}

// A format coded at a reduced size reaches the host only through the buffer of the raster adapter that resizes its
// lines, which a raster of a high-definition standard does not get. Such a pair is refused in both directions, unless
// the raster is the coded picture itself.
TEST_F(Encoding, AReducedFormatTakesNoRasterOfHighDefinition) {
    using enum DF_RasterGeometryType_t;
    using enum DF_ComponentType_t;
    const host::Format format = Format(kCifFormat);
    const Ref<ICodec> codec = plugin.CreateCodec();
    const auto resultWith = [&](bool encodes, DF_RasterGeometryType_t geometry, DF_ComponentType_t type) {
        const host::RawFormat raw = host::MakeRawFormat(host, format, host::kYuv8, geometry);
        Set(*raw.object, DFA_SignalStandard, DF_SignalStandard_t::Hd1080Interlaced);
        Set(*raw.object, DFA_ComponentType, type);
        return encodes ? codec->SetInputOutputDataFormats(raw.object.get(), format.object.get())
                       : codec->SetInputOutputDataFormats(format.object.get(), raw.object.get());
    };
    for (const bool encodes : {false, true}) {
        EXPECT_EQ(resultWith(encodes, Active, Byte), 40u) << encodes;
        // No line length is known for this type, so no buffer could be checked.
        EXPECT_EQ(resultWith(encodes, Active, DF_ComponentType_t{512}), 40u) << encodes;
        EXPECT_EQ(resultWith(encodes, Coded, Byte), 0u) << encodes;
    }
}

TEST_F(Encoding, TheCodecsOwnParametersAnswerByDirection) {
    const Ref<ICodec> codec = plugin.CreateCodec();
    const host::Format format = Format(kProxyFormat);
    Ref<ICMDebug> debug;
    Query(*codec, debug);
    int32_t code = 1;
    EXPECT_EQ(Set(*codec, CP_Option, 5), 32u);
    EXPECT_EQ(GetOr(*codec, CP_Opaque9D9F), 65535);
    EXPECT_EQ(Set(*codec, CP_Opaque9D9F, 1), 42u);
    EXPECT_EQ(debug->GetLastCodecError(&code), 30u);

    const host::Encoder encoder(host, codec, format, Raw(format));
    EXPECT_EQ(Set(*codec, CP_Option, 5) + Set(*codec, CP_Opaque5DDB, 5), 0u);
    EXPECT_EQ(GetOr(*codec, CP_Option), 1u);
    EXPECT_EQ(GetOr(*codec, CP_Opaque5DDB), 32767);
    EXPECT_EQ(GetOr(*codec, CP_Opaque174C), 16u);
    EXPECT_EQ(debug->GetLastCodecError(nullptr), 1u);

    const host::StreamDecoder decoder(host, codec, format, Raw(format), nullptr);
    Set(*codec, CP_Option, 5);
    EXPECT_EQ(GetOr(*codec, CP_Option), 5u);
}

}  // namespace
