#include "interfaces/Attributes.h"
#include "tests/codec/ModuleFixture.h"
#include "tests/support/RbspBits.h"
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
        // Each sample opens an access unit, with the zero_byte of H.264 B.1.2.
        EXPECT_EQ(units[0].data() - bytes.data(), 1);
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

// Two IDR access units in a row differ in idr_pic_id (H.264 7.4.3), so that a host that keeps one-picture streams in
// one file does not have the second taken for a copy of the first (7.4.1.2.4).
TEST_F(Encoding, ConsecutiveIdrPicturesAcrossAFlushDifferInIdrPicId) {
    for (const uint32_t id : {kProxyFormat, kBPictureFormat, 3450u, 3452u}) {
        SCOPED_TRACE(id);
        const host::Format format = Format(id);
        host::Encoder encoder(host, plugin.CreateCodec(), format, CodedRaw(format));
        const FrameSource clip = MovingClip(format.coded);
        std::vector<uint32_t> idrPicIds;
        for (int stream = 0; stream < 3; ++stream) {
            std::vector<Sample> samples;
            AppendSamples(encoder.Encode(clip(stream)), samples);
            AppendSamples(encoder.Flush(), samples);
            ASSERT_EQ(samples.size(), 1u);
            idrPicIds.push_back(IdrPicIdOf(samples[0].bytes));
        }
        EXPECT_NE(idrPicIds[0], idrPicIds[1]);
        EXPECT_NE(idrPicIds[1], idrPicIds[2]);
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
    // Every size that the raster adapter takes from the host's object must be the row's.
    for (const auto& [attribute, value] : {std::pair{DFA_CodedHeight, 90u},
                                           {DFA_CodedWidth, 352u},
                                           {DFA_RasterWidth, 1920u},
                                           {DFA_RasterHeight, 1080u},
                                           {DFA_FieldCount, 2u}})
        EXPECT_EQ(resultWith(attribute, value), 23u) << value;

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

// A buffer that ends inside a word takes only the samples that fit its whole words, so that their padding stays
// inside it; what does not fit comes with the next call.
TEST_F(Encoding, ABufferThatEndsInsideAWordIsNotWrittenPastItsEnd) {
    constexpr int kFrames = 8;
    const host::Format format = Format(kProxyFormat);
    const FrameSource clip = MovingClip(format.coded);
    constexpr size_t kRoomy = size_t{1} << 20;

    // The bytes that each call writes before its padding, when every call has room.
    std::vector<size_t> written;
    std::vector<Sample> expected;
    {
        host::Encoder encoder(host, plugin.CreateCodec(), format, CodedRaw(format));
        encoder.SetOutputCapacity(kRoomy);
        for (int frame = 0; frame < kFrames; ++frame) {
            std::vector<Sample> call;
            AppendSamples(encoder.Encode(clip(frame)), call);
            written.push_back(call.empty() ? 0 : WithoutPadding(call).size());
            expected.insert(expected.end(), call.begin(), call.end());
        }
        AppendSamples(encoder.Flush(), expected);
    }

    host::Encoder encoder(host, plugin.CreateCodec(), format, CodedRaw(format));
    std::vector<Sample> samples;
    int cuts = 0;
    bool waiting = false;
    for (int frame = 0; frame < kFrames; ++frame) {
        // A capacity of exactly those bytes, when they end inside a word and nothing else waits.
        const bool cut = !waiting && written[frame] % 4 != 0;
        const size_t capacity = cut ? written[frame] : kRoomy;
        encoder.SetOutputCapacity(capacity);
        const host::EncodedData encoded = encoder.Encode(clip(frame));
        EXPECT_LE(encoded.bytes.size(), capacity / 4 * 4) << frame;
        AppendSamples(encoded, samples);
        waiting = cut;
        cuts += cut;
    }
    EXPECT_GT(cuts, 0);
    encoder.SetOutputCapacity(kRoomy);
    AppendSamples(encoder.Flush(), samples);
    EXPECT_TRUE(WithoutPadding(samples) == WithoutPadding(expected));
}

// The formats of the lowest rate keep their GOPs rigid; the others start a GOP where the scene cuts.
TEST_F(Encoding, OnlyTheLowestRateIgnoresSceneCuts) {
    constexpr int kFrames = 10, kCut = 5;
    for (const auto& [id, restarts] : {std::pair{kProxyFormat, false}, {kCifFormat, true}}) {
        const host::Format format = Format(id);
        const FrameSource clip = MovingClip(format.coded);
        // From the cut on, every sample is inverted: a different scene.
        const FrameSource cutClip = [&](int frame) {
            Bytes bytes = clip(frame);
            if (frame >= kCut)
                for (uint8_t& byte : bytes) byte = uint8_t(255 - byte);
            return bytes;
        };
        std::string types;
        for (const Sample& sample : Encode(format, CodedRaw(format), cutClip, kFrames))
            types += "?IPB"[CodeOf(sample.description.type)];
        EXPECT_EQ(types, restarts ? "IPPPPIPPPP" : "IPPPPPPPPP") << id;
    }
}

// The proxies code most cuts as P pictures. Each cut is sized by what the look-ahead expects of its scene, which keeps
// the stream near its rate: sized by the cheap ramp before it, the detailed scene would open far too coarse and climb
// back only slowly.
TEST_F(Encoding, AProxyHoldsItsRateAcrossCutsCodedAsPPictures) {
    constexpr int kFrames = 40, kSceneLength = 5;
    for (const uint32_t id : {kProxyFormat, 3475u}) {
        const host::Format format = Format(id);
        const host::RawFormat raw = CodedRaw(format);
        const FrameSource clip = MovingClip(format.coded);
        // A luma ramp, stepped down the picture, that moves a sample a picture; neutral chroma.
        const FrameSource ramp = [&](int frame) {
            Bytes bytes(raw.frameBytes);
            const size_t rowBytes = raw.frameBytes / raw.size.height;
            for (size_t i = 0; i < bytes.size(); ++i) {
                const size_t x = i % rowBytes / 2, y = i / rowBytes;
                bytes[i] = i % 2 ? uint8_t(16 + (x + y / 4 + size_t(frame)) * 200 / (raw.size.width + 200)) : 128;
            }
            return bytes;
        };
        const FrameSource cuts = [&](int frame) { return frame / kSceneLength % 2 ? clip(3 * frame) : ramp(frame); };

        size_t bytes = 0;
        for (const Sample& sample : Encode(format, raw, cuts, kFrames)) bytes += sample.bytes.size();
        const double rateBytes = format.bitRate / 8.0 * kFrames / format.frameRate;
        EXPECT_GT(double(bytes), 0.6 * rateBytes) << id;
        EXPECT_LT(double(bytes), 1.2 * rateBytes) << id;
    }
}

// The sequence parameter set of each format, against H.264 7.3.2.1.1 and E.1.1 and what the format is.
TEST_F(Encoding, TheSequenceParameterSetDescribesTheFormat) {
    struct Expected {
        uint32_t id;
        uint32_t profile, level;
        bool bPictures;
        uint32_t aspectRatioIdc;
        uint32_t ticks;  // num_units_in_tick, two to a frame at 180 kHz
        uint32_t codedFrameHeight;
    };
    const Expected cases[] = {
        {kProxyFormat, 66, 30, false, 255, 1501, 180}, {3450, 66, 20, false, 3, 3002, 240},
        {kCifFormat, 66, 30, false, 2, 3600, 288},     {kBPictureFormat, 77, 31, true, 1, 3600, 540},
        {3464, 100, 40, true, 1, 3753, 1080},          {3452, 100, 40, true, 255, 3600, 1080},
    };
    for (const Expected& expected : cases) {
        SCOPED_TRACE(expected.id);
        const host::Format format = Format(expected.id);
        const std::vector<Sample> samples = Encode(format, CodedRaw(format), MovingClip(format.coded), 1);
        ASSERT_FALSE(samples.empty());
        const auto units = SplitNalUnits(samples[0].bytes);
        ASSERT_FALSE(units.empty());
        ASSERT_EQ(units[0][3] & 31, 7);
        RbspBits sps(units[0]);

        EXPECT_EQ(sps.Read(8), expected.profile);
        const uint32_t constraints = sps.Read(8);
        EXPECT_EQ(constraints >> 7, expected.profile == 66 ? 1u : 0u) << "constraint_set0_flag";
        EXPECT_EQ(constraints >> 6 & 1, expected.profile != 100 ? 1u : 0u) << "constraint_set1_flag";
        EXPECT_EQ(sps.Read(8), expected.level);
        sps.ReadUe();  // seq_parameter_set_id
        if (expected.profile == 100) {
            EXPECT_EQ(sps.ReadUe(), 1u) << "chroma_format_idc";
            EXPECT_EQ(sps.ReadUe() + sps.ReadUe() + sps.Read(1) + sps.Read(1), 0u);
        }
        sps.ReadUe();  // log2_max_frame_num_minus4
        if (const uint32_t type = sps.ReadUe(); type == 0)
            sps.ReadUe();
        else
            ASSERT_EQ(type, 2u) << "pic_order_cnt_type";
        const uint32_t references = sps.ReadUe();
        sps.Read(1);  // gaps_in_frame_num_value_allowed_flag
        const uint32_t widthInMbs = sps.ReadUe() + 1, heightInMapUnits = sps.ReadUe() + 1;
        const uint32_t frameMbsOnly = sps.Read(1);
        if (!frameMbsOnly) sps.Read(1);
        sps.Read(1);  // direct_8x8_inference_flag
        uint32_t crop[4] = {};
        if (sps.Read(1))
            for (uint32_t& offset : crop) offset = sps.ReadUe();
        EXPECT_EQ(16 * widthInMbs - 2 * (crop[0] + crop[1]), format.coded.width);
        EXPECT_EQ((2 - frameMbsOnly) * 16 * heightInMapUnits - 2 * (2 - frameMbsOnly) * (crop[2] + crop[3]),
                  expected.codedFrameHeight);

        ASSERT_EQ(sps.Read(1), 1u) << "vui_parameters_present_flag";
        ASSERT_EQ(sps.Read(1), 1u) << "aspect_ratio_info_present_flag";
        const uint32_t idc = sps.Read(8);
        EXPECT_EQ(idc, expected.aspectRatioIdc);
        // The formats with a sample aspect ratio of their own are all wide.
        if (idc == 255) {
            const uint32_t sarWidth = sps.Read(16), sarHeight = sps.Read(16);
            EXPECT_EQ(sarWidth, 16u);
            EXPECT_EQ(sarHeight, 9u);
        }
        if (sps.Read(1)) sps.Read(1);  // overscan
        if (sps.Read(1)) {             // video_signal_type_present_flag
            sps.Read(4);
            if (sps.Read(1)) sps.Read(24);
        }
        if (sps.Read(1)) sps.ReadUe(), sps.ReadUe();  // chroma_loc_info_present_flag
        ASSERT_EQ(sps.Read(1), 1u) << "timing_info_present_flag";
        EXPECT_EQ(sps.Read(32), expected.ticks);
        EXPECT_EQ(sps.Read(32), 180'000u);
        EXPECT_EQ(sps.Read(1), 1u) << "fixed_frame_rate_flag";
        EXPECT_EQ(sps.Read(1) + sps.Read(1), 0u) << "no HRD parameters";
        sps.Read(1);        // pic_struct_present_flag
        if (sps.Read(1)) {  // bitstream_restriction_flag
            sps.Read(1), sps.ReadUe(), sps.ReadUe(), sps.ReadUe(), sps.ReadUe();
            const uint32_t reorder = sps.ReadUe(), buffering = sps.ReadUe();
            // A B picture waits for the anchor after it (H.264 E.2.1).
            EXPECT_EQ(reorder, expected.bPictures ? 1u : 0u);
            EXPECT_GE(buffering, std::max(references, reorder));
        }
    }
}

// A call that has no sample to hand over needs no room to describe one.
TEST_F(Encoding, ACallThatProducesNothingNeedsNoDescriptionMemory) {
    constexpr int kFrames = 3;
    const host::Format format = Format(kProxyFormat);
    const FrameSource clip = MovingClip(format.coded);
    const std::vector<Sample> expected = Encode(format, CodedRaw(format), clip, kFrames);
    for (const auto& [bytes, withMemory] : {std::pair{kMinSampleDescSize - 1, true}, {kMinSampleDescSize, false}}) {
        host::Encoder encoder(host, plugin.CreateCodec(), format, CodedRaw(format));
        std::vector<Sample> samples;
        // The encoder holds the first picture back until it has seen the next.
        encoder.SetDescriptionCapacity(bytes, withMemory);
        const Failure failure = FailureOf([&] { EXPECT_TRUE(encoder.Encode(clip(0)).bytes.empty()); });
        EXPECT_EQ(failure, Failure()) << bytes;
        encoder.SetDescriptionCapacity(4096);
        for (int frame = 1; frame < kFrames; ++frame) AppendSamples(encoder.Encode(clip(frame)), samples);
        AppendSamples(encoder.Flush(), samples);
        EXPECT_TRUE(WithoutPadding(samples) == WithoutPadding(expected)) << bytes;
    }
}

}  // namespace
