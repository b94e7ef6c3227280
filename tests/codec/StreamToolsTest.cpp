/*
 * Runs the stream helpers on short H.264 byte strings written as hexadecimal text: cutting out NAL
 * units, classifying slices, recording frames, interleaving chroma and changing the picture size
 * in a sequence parameter set. Hex builds both the inputs and the expected bytes. The rewriter
 * tests go through Rewrite, which turns the reported length into the size of the output, and read
 * the result back with FindNextNalUnit and ParseSequenceParameterSet.
 */
#include <gmock/gmock.h>

#include <string>

#include "codec/encode/FrameInfo.h"
#include "codec/scale/PlanarPicture.h"
#include "codec/stream/Headers.h"
#include "codec/stream/SpsRewriter.h"

namespace {

using namespace codec;
using Bytes = std::vector<uint8_t>;
using testing::ElementsAre;

// Spaces are for the reader.
Bytes Hex(std::string text) {
    std::erase(text, ' ');
    Bytes bytes;
    // Two digits make one byte; stoi throws on a pair that does not start with a hexadecimal
    // digit, so a mistyped case fails loudly.
    for (size_t i = 0; i < text.size(); i += 2) bytes.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

TEST(NalUnits, AreCutAtStartCodesOfEitherLength) {
    // Bytes ahead of the first start code are dropped. Of the four zeros after 65 in the second
    // case, three belong to the next four-byte start code and one stays with the earlier unit. A
    // start code with nothing behind it opens no unit, so in the third case it stays in the unit
    // before it.
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {"0000000167aa 00000168bb", {"0000000167aa", "00000168bb"}},
        {"ff01 0000016500 0000000141", {"0000016500", "0000000141"}},
        {"00000165aa 000001", {"00000165aa000001"}},
        {"00000001", {}},
        {"0000026500", {}},
    };
    for (const auto& [text, expected] : cases) {
        const Bytes stream = Hex(text);
        // FindNextNalUnit moves this past the unit it returns, so repeated calls walk the stream
        // and the call after the last unit finds nothing.
        size_t offset = 0;
        for (const char* unit : expected)
            EXPECT_THAT(FindNextNalUnit(stream, offset).value().bytes, testing::ElementsAreArray(Hex(unit))) << text;
        EXPECT_FALSE(FindNextNalUnit(stream, offset)) << text;
    }
    EXPECT_TRUE(HasThreeStartCodes(Hex(cases[0].first)));
    EXPECT_FALSE(HasThreeStartCodes(Hex(cases[2].first)));
}

TEST(NalUnits, ASampleIsClassifiedByItsReadableSliceThatPredictsTheMost) {
    using enum SamplePictureKind;
    // The byte after the header holds two Exp-Golomb numbers, the first macroblock and the slice
    // type. 88 is 1 0001000, so 0 and 7 (I); 98 starts 1 00110, so 0 and 5 (P); 9c starts 1 00111,
    // so 0 and 6 (B). A slice with no payload or only zeros is passed over, and among readable
    // ones B outranks P, which outranks I, in whatever order they come.
    const std::pair<const char*, SamplePictureKind> cases[] = {{"0000016742 00000168ce", None},
                                                               {"0000016588", I},
                                                               {"0000014198", P},
                                                               {"000001219c", B},
                                                               {"000001419c", B},
                                                               {"0000010380", P},
                                                               {"00000141 0000016588", I},
                                                               {"000001410000000000", None},
                                                               {"0000016588 0000014198", P},
                                                               {"0000016588 000001419c 0000014198", B}};
    for (const auto& [text, kind] : cases) EXPECT_EQ(ClassifySamplePicture(Hex(text)), kind) << text;
    // The empty first slice is skipped here too, so the first readable one decides.
    EXPECT_TRUE(BeginsWithIntraSlice(Hex("00000141 0000016588 0000014198")));
    EXPECT_FALSE(BeginsWithIntraSlice(Hex("0000014198 0000016588")));
}

TEST(FrameInfo, OnlyTheScanToleratesOtherUnits) {
    const Bytes output = Hex("0000014198 00000106ffff 0000016588 0000010b");
    FrameInfoBuilder builder;
    const EncodedUnitScan scan = builder.ScanEncodedUnits(output);
    // Offset and length: the first slice takes bytes 0 to 4, and the SEI unit has a three-byte
    // start code, a header and two payload bytes.
    EXPECT_THAT(scan.seiUnits, ElementsAre(testing::FieldsAre(5, 6)));
    EXPECT_TRUE(scan.sliceCount == 2 && scan.hasIntraPicture && scan.hasEndOfStream && !scan.hasEndOfSequence);
    EXPECT_THAT(builder.Records(), ElementsAre(testing::FieldsAre(SamplePictureType::P, 0, false, 1),
                                               testing::FieldsAre(SamplePictureType::I, 0, true, 0)));
    // The same bytes that the scan accepted are refused here because of the units that are not
    // slices.
    EXPECT_EQ(builder.BuildFrameInfo(output), -25);
}

TEST(PlanarPicture, ChromaIsInterleavedCbFirst) {
    const Bytes picture = Hex("0102030405060708 b1b2 c1c2");
    Bytes out(12);
    // A 4x2 picture needs 8 luma and 2 + 2 chroma bytes, so 11 are one too few.
    EXPECT_EQ(InterleaveChromaPlanes(PlanesOf(picture.data(), {4, 2}), {4, 2}, std::span(out).first(11)), -24);
    EXPECT_EQ(InterleaveChromaPlanes(PlanesOf(picture.data(), {4, 2}), {4, 2}, out), 0);
    EXPECT_EQ(out, Hex("0102030405060708 b1c1b2c2"));
}

// 1920x1080 with a VUI whose 32-bit tick of 1 needs emulation prevention; and 352x288 that may hold fields.
const char* const kProgressiveSps = "00000001 67640028ac2cec0780227e5c0502000003000200 057e411e1108a7";
const char* const kInterlacedSps = "000001 674d001ef40b0924";
// A picture parameter set, which the rewriter has to pass on unchanged behind the new sequence
// parameter set.
const char* const kRest = "00000168de3c30";

// The size of `output` on entry is the capacity offered; on return it is cut to the length
// written. A length left at -1 would make the resize throw, so the rewriter has to set it on
// refusal as well.
RewriteResult Rewrite(const Bytes& input, int width, int height, Bytes& output) {
    int32_t length = -1;
    const RewriteResult result = RewriteSpsPictureSize(input.data(), int32_t(input.size()), output.data(),
                                                       int32_t(output.size()), &length, width, height);
    output.resize(size_t(length));
    return result;
}

TEST(SpsRewriter, TheDecoderReadsTheNewSizeAndRewritingBackRestoresEveryByte) {
    const std::tuple<const char*, PictureSize> sets[] = {{kProgressiveSps, {1920, 1080}}, {kInterlacedSps, {352, 288}}};
    for (const auto& [text, ownSize] : sets) {
        const Bytes input = Hex(std::string(text) + kRest);
        // 718 is no multiple of 16, so it takes 45 macroblocks, or 720 pixels, with 2 cropped. The
        // own size checks that a rewrite without a change works too.
        for (const PictureSize size : {ownSize, {16, 32}, {1280, 720}, {718, 484}, {4096, 2160}}) {
            // `restored` has exactly the original size, so the way back must also fit without a
            // spare byte.
            Bytes changed(100), restored(input.size());
            ASSERT_EQ(Rewrite(input, size.width, size.lines, changed), RewriteResult::Ok);
            size_t offset = 0;
            SequenceParameterSetInfo sps;
            ASSERT_EQ(ParseSequenceParameterSet(FindNextNalUnit(changed, offset).value(), sps), 0);
            EXPECT_EQ(std::pair(CroppedWidth(sps), CroppedHeight(sps)), std::pair(size.width, size.lines));
            // The offset now stands at the end of the first unit, so this compares everything
            // behind it.
            EXPECT_EQ(Bytes(changed.begin() + ptrdiff_t(offset), changed.end()), Hex(kRest));

            ASSERT_EQ(Rewrite(changed, ownSize.width, ownSize.lines, restored), RewriteResult::Ok);
            EXPECT_EQ(restored, input) << size.width;
        }
    }
}

TEST(SpsRewriter, RefusesWhatItCannotReadOrWrite) {
    const Bytes input = Hex(kProgressiveSps);
    const auto resultOf = [](const Bytes& bytes, int width, size_t capacity) {
        Bytes output(capacity);
        const RewriteResult result = Rewrite(bytes, width, 1080, output);
        // A refusal must report a length of 0, not a partial result.
        EXPECT_TRUE(output.empty());
        return int(result);
    };
    EXPECT_EQ(resultOf(input, 0, 100), -4);
    EXPECT_EQ(resultOf(input, 1920, input.size() - 1), -8);
    EXPECT_EQ(resultOf(Hex("0000026742"), 1920, 100), -10);
    // After the byte d3, the bits 00000000 1 00000001 read as 257 - 1 = 256, one above the 255
    // that H.264 allows. The run of ones holds enough entries for such a cycle, so the count
    // itself must cause the refusal, not the end of the data.
    EXPECT_EQ(resultOf(Hex("000001 6742001e d3 00 80 ff" + std::string(200, 'f')), 1920, 200), -7);  // a cycle of 256
    // Size 4 leaves the bare start code, which counts as an unreadable set (-7), not as a missing
    // one (-10).
    for (size_t size = 4; size < input.size(); ++size)
        EXPECT_EQ(resultOf(Bytes(input.begin(), input.begin() + ptrdiff_t(size)), 1280, 100), -7) << size;
}

}  // namespace
