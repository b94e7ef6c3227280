/*
 * Encodes short clips and takes the resulting bytes apart, checking parameter sets, the order of
 * units, both ways of framing them and the descriptions attached to pictures. Small readers
 * consume a span from the front, and each unit can be reduced to its bare bytes or to one letter.
 * That lets a byte stream be compared with length-prefixed pictures, and a whole stream with a
 * short string. The last tests compare streams made with and without worker threads, and check the
 * refusal when threads lack a slice size.
 */
#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "host/Clip.h"
#include "tests/H264VidEncode/support/TestEncoder.h"

namespace encoder {
namespace {

using support::FormatClass;
using support::TestEncoder;
using Bytes = std::vector<uint8_t>;
using Reader = std::span<const uint8_t>;

constexpr int kWidth = 64, kHeight = 64;

Bytes ClipPicture(int number) {
    static const host::Clip clip(kWidth, kHeight);
    return clip.Planar420(number);
}

// Calls the getter twice, as a caller must: a buffer that is too small only gets the needed size
// back in size, and one of exactly that size gets the header. The two return values tell these
// outcomes apart.
Bytes Header(CH264VidEncodeIf& encoder, int (CH264VidEncodeIf::*get)(uint8_t*, uint32_t&)) {
    uint8_t too_small[1];
    uint32_t size = sizeof too_small;
    EXPECT_EQ((encoder.*get)(too_small, size), kSuccessful);
    Bytes header(size);
    EXPECT_EQ((encoder.*get)(header.data(), size), kHeaderCopied);
    return header;
}

std::string Hex(Reader bytes) {
    std::string text;
    // The high half of the byte comes first, so 0x67 becomes "67".
    for (const uint8_t byte : bytes) text += {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 15]};
    return text;
}

Bytes Take(Reader& reader, size_t count) {
    // A count beyond the end yields what is left. A wrong length in the stream then shows up as a
    // mismatch instead of a read out of bounds.
    count = std::min(count, reader.size());
    Bytes bytes(reader.begin(), reader.begin() + static_cast<ptrdiff_t>(count));
    reader = reader.subspan(count);
    return bytes;
}

Bytes TakeWithLength(Reader& reader, int length_bytes) {
    size_t length = 0;
    // The highest byte comes first, so 01 2C is 300. The configuration record uses two length
    // bytes and the pictures four.
    for (const uint8_t byte : Take(reader, length_bytes)) length = length << 8 | byte;
    return Take(reader, length);
}

// The first byte that is 1 ends the start code, so this works with two zeros before it or three.
Bytes WithoutStartCode(Reader unit) { return {std::ranges::find(unit, 1) + 1, unit.end()}; }

// A letter for each unit: Delimiter, Sps, Pps, the SEI messages buffering, timing and user data, IDR and other slices.
std::string UnitLetters(const TestEncoder& encoder) {
    std::string letters;
    for (const BufferElemPtr& element : encoder.coded) {
        const Bytes unit = WithoutStartCode(element->GetData());
        // The low five bits of a unit's first byte are its type, which indexes the letters: 0x67 &
        // 31 is 7, an S. For SEI, type 6, the second byte tells the messages apart.
        const int type = unit[0] & 31;
        letters += type == 6 ? "bt???u"[unit[1]] : "?-???I?SPD"[type];
    }
    return letters;
}

TEST(OutputFormat, ParameterSetsOfTwoPluginFormatsMatchTheOnesWorkedByHand) {
    TestEncoder high(1920, 1080);
    high.UsePluginSettings(FormatClass::BPictures, 21'000'000, 12);
    high.SetProfile(Profile::High);
    high.SetLevel(11);
    ASSERT_EQ(high.Start(), kSuccessful);
    // Comparing whole headers, start code included, pins each bit of them, so any change to how a
    // setting is written shows here.
    EXPECT_EQ(Hex(Header(high, &CH264VidEncodeIf::GetSequenceParameterSet)),
              "0000000167640028ac2cec0780227e5c050200001c2000057e411e1108a7");
    EXPECT_EQ(Hex(Header(high, &CH264VidEncodeIf::GetPictureParameterSet)), "0000000168de3c30");

    TestEncoder proxy(352, 240);
    proxy.UsePluginSettings(FormatClass::LowRate, 800'000, 15);
    proxy.SetAspectRatioIdc(3);
    proxy.SetPictureDuration(3002, true);
    proxy.SetLevel(8);
    ASSERT_EQ(proxy.Start(), kSuccessful);
    EXPECT_EQ(Hex(Header(proxy, &CH264VidEncodeIf::GetSequenceParameterSet)),
              "000000016742e01eda0587ec0c400002ee8000afc825");
    EXPECT_EQ(Hex(Header(proxy, &CH264VidEncodeIf::GetPictureParameterSet)), "0000000168de3c80");
}

TEST(OutputFormat, UnitsComeInTheOrderOfAnAccessUnit) {
    // Three pictures with a key period of 2: the first is IDR, and the third gets headers again
    // without being IDR, unless headers are limited to IDR pictures. With two slices each slice
    // letter is doubled, and buffering comes only with the IDR. In field coding each field has its
    // own delimiter, and the IDR picture's second field is an ordinary slice.
    const std::pair<std::string, std::function<void(TestEncoder&)>> cases[] = {
        {"SPI-SP-", [](auto&) {}},
        {"SPI--", [](auto& e) { e.SetHeaderRepeatMode(HeaderRepeatMode::BeforeIdr); }},
        {"DSPID-DSP-", [](auto& e) { e.SetOutputFormat(OutputFormat::ByteStream); }},
        {"DID-D-", [](auto& e) { e.SetOutputFormat(OutputFormat::ByteStreamWithoutHeaders); }},
        {"SPbtuIItu--SPtu--", [](auto& e) { e.SetPicStructPresent(true), e.SetUserDataSei(true), e.SetSliceCount(2); }},
        {"DSPID-D-D-DSP-D-",
         [](auto& e) { e.SetAccessUnitDelimiters(true), e.SetFieldCoding(FieldCodingMode::Fields); }},
    };
    for (const auto& [letters, configure] : cases) {
        TestEncoder encoder(kWidth, kHeight);
        encoder.SetKeyFramePeriod(2);
        configure(encoder);
        ASSERT_EQ(encoder.EncodeClip(3, ClipPicture), kSuccessful);
        EXPECT_EQ(UnitLetters(encoder), letters);
    }
}

TEST(OutputFormat, TheConfigurationRecordAndLengthPrefixedPicturesHoldTheUnitsOfTheByteStream) {
    // Each element must begin with this many zero bytes, ahead of its first unit.
    constexpr size_t kReserve = 16;
    TestEncoder annex_b(kWidth, kHeight), prefixed(kWidth, kHeight);
    prefixed.SetOutputFormat(OutputFormat::LengthPrefixed);
    for (TestEncoder* encoder : {&annex_b, &prefixed}) {
        encoder->SetBFrameCount(2);
        encoder->SetSliceCount(2);
        encoder->SetUserDataSei(true);
        encoder->SetOutputReserve(kReserve);
        ASSERT_EQ(encoder->EncodeClip(5, ClipPicture), kSuccessful);
    }
    std::vector<Bytes> expected;
    // Here each unit is an element of its own, so the reserve is cut off first and then the start
    // code.
    for (const BufferElemPtr& unit : annex_b.coded)
        expected.push_back(WithoutStartCode(unit->GetData().subspan(kReserve)));

    const Bytes record = Header(prefixed, &CH264VidEncodeIf::GetAvcConfigRecord);
    // The record does not depend on the output format of the encoder that is asked for it.
    EXPECT_EQ(record, Header(annex_b, &CH264VidEncodeIf::GetAvcConfigRecord));
    Reader reader = record;
    EXPECT_EQ(Take(reader, 6), (Bytes{1, 77, 0x40, 10, 0xFF, 0xE1}));
    // The record supplies the two parameter sets that open the byte stream, so units starts with
    // them and the pictures add the rest.
    std::vector<Bytes> units{TakeWithLength(reader, 2)};
    EXPECT_EQ(Take(reader, 1), Bytes{1});
    units.push_back(TakeWithLength(reader, 2));
    EXPECT_TRUE(reader.empty());

    ASSERT_EQ(prefixed.coded.size(), 5u);
    for (const BufferElemPtr& picture : prefixed.coded) {
        reader = picture->GetData();
        // The reported size includes the reserve.
        EXPECT_EQ(picture->GetAttachment()->data_size, reader.size());
        EXPECT_EQ(Take(reader, kReserve), Bytes(kReserve));
        while (!reader.empty()) units.push_back(TakeWithLength(reader, 4));
    }
    EXPECT_EQ(units, expected);
}

TEST(OutputFormat, DescriptionsCoverAllSlicesOfBothFields) {
    TestEncoder encoder(kWidth, kHeight);
    encoder.SetFieldCoding(FieldCodingMode::Fields);
    encoder.SetSliceCount(2);
    encoder.SetBFrameCount(1);
    encoder.SetRefFrameCount(2);
    encoder.SetQualityReport(true);
    ASSERT_EQ(encoder.Start(), kSuccessful);
    for (int i = 0; i < 5; ++i) {
        CH264VidEncDescImpl wishes;
        // Pictures 3 and 4 both ask for 0x10, but only picture 4 reports it, within 48. Picture 3
        // reports 0.
        wishes.key_flags = i >= 3 ? 0x10 : 0;
        ASSERT_EQ(encoder.Encode(ClipPicture(i), &wishes), kSuccessful);
    }
    ASSERT_EQ(encoder.Finish(), kSuccessful);

    const uint32_t key_flags[] = {12, 0, 3, 0, 48};
    for (int i = 0; i < 5; ++i) {
        const CH264VidEncDescImpl& description = *encoder.reconstructed.at(i)->GetAttachment();
        const MacroblockCounts& counts = description.macroblock_counts;
        // 64 by 64 samples are 16 macroblocks. The sum comes out right only if the counts of both
        // slices of both fields are added together.
        EXPECT_EQ(counts.inter + counts.intra + counts.skipped + counts.direct, 16);
        EXPECT_EQ(counts.field, 16);
        EXPECT_EQ(description.key_flags, key_flags[i]);

        const Bytes source = ClipPicture(i), reconstruction = encoder.Reconstruction(i);
        uint64_t luma_ssd = 0;
        // Luma comes first in the planar layout, so the first kWidth * kHeight bytes are enough.
        // The report must match exactly, not nearly.
        for (int s = 0; s < kWidth * kHeight; ++s)
            luma_ssd += (source[s] - reconstruction[s]) * (source[s] - reconstruction[s]);
        EXPECT_EQ(description.distortion.ssd[0], luma_ssd) << i;
    }
}

TEST(WorkerPools, ThreadsDoNotChangeTheStream) {
    constexpr int kLarger = 128;  // high enough for every band to get rows
    const host::Clip clip(kLarger, kLarger);
    for (const FieldCodingMode fields : {FieldCodingMode::Frames, FieldCodingMode::Fields}) {
        for (const bool mbaff : {false, true}) {
            // Builds a fresh encoder with equal settings for either value of threads. Rate control
            // and slices of limited size are on, so a result that depended on the timing of
            // threads would alter later bytes.
            const auto stream = [&](bool threads) {
                TestEncoder encoder(kLarger, kLarger);
                encoder.SetMultiThreading(threads);
                encoder.SetWorkerCount(4);
                encoder.SetSliceSize(500);
                encoder.SetBFrameCount(2);
                encoder.SetBitRate(400'000, 0, 0, 0, false);
                encoder.SetFieldCoding(fields);
                encoder.SetMbaff(mbaff);
                EXPECT_EQ(encoder.EncodeClip(7, [&](int i) { return clip.Planar420(i); }), kSuccessful);
                return encoder.Stream();
            };
            EXPECT_EQ(stream(true), stream(false));
        }
    }
}

TEST(WorkerPools, ThreadsNeedASliceSize) {
    TestEncoder encoder(kWidth, kHeight);
    encoder.SetMultiThreading(true);
    // Must come before the encoder runs, since the message goes straight to standard output. The
    // comparison is exact, and the message ends without a newline.
    testing::internal::CaptureStdout();
    EXPECT_EQ(encoder.EncodeClip(1, ClipPicture), kErrorInMemoryAllocation);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Multi-threading not supported on this platform");
    EXPECT_TRUE(encoder.coded.empty());
}

}  // namespace
}  // namespace encoder
