/*
 * Tests how compression formats and codec ids are listed and looked up, in the cache and in the
 * builder, and how capability masks become uncompressed formats. Row makes the records, the
 * fixture's codec turns them into format objects, and Walk steps through a listing until it ends.
 */
#include <gmock/gmock.h>

#include "interfaces/Attributes.h"
#include "plugin/capabilities/CompressionCapabilities.h"
#include "plugin/capabilities/FormatAttributes.h"
#include "tests/plugin/TestCodec.h"

namespace {

using namespace plugin;
using enum DF_SignalStandard_t;
using CodecOperation_t::Decode, CodecOperation_t::DecodeAlternate, CodecOperation_t::Encode;
using testing::ElementsAre;

constexpr Guid kFirstCodec{1}, kSecondCodec{2};

CompInfo_t Row(uint32_t id, DF_SignalStandard_t standard, uint32_t width = 1920, uint32_t height = 1080) {
    CompInfo_t row;
    row.compressionId = id;
    row.signalStandard = standard;
    row.codedWidth = width;
    row.codedHeight = height;
    row.secondBitRate = 20'000'000;
    return row;
}

// `attribute` of every format that `step` delivers.
template <typename Step>
std::vector<uint32_t> Walk(Step step, const Attribute<uint32_t>& attribute) {
    std::vector<uint32_t> values;
    CDF* format = nullptr;
    // The same pointer goes into each step and comes back with the next format, so it must start
    // as null. Result 29 marks the end of the list, and whatever the last step left in the pointer
    // is released here.
    CMResult result;
    while ((result = step(&format)) == 0) values.push_back(GetOr(*format, attribute));
    if (format) format->Release();
    EXPECT_EQ(result, 29u);
    return values;
}

class Capabilities : public testing::Test {
protected:
    TQSResult Add(const CompInfo_t& row, const Guid& decoder, const Guid& encoder) {
        return AddCapability(cache_, *codec_->CreateCDFFromCompInfo(row), decoder, encoder);
    }

    host::Host host_;
    Ref<TestCodec> codec_ = TestCodec::Create(host_);
    CDFCache cache_;
};

TEST_F(Capabilities, TheCacheKeepsTheFirstObjectOfAKeyAndMergesCodecIds) {
    Add(Row(7, Sd625, 352), kNullGuid, kFirstCodec);
    Add(Row(5, Custom, 1280, 720), kFirstCodec, kNullGuid);
    // Same id and standard as the first row, so no new entry: the width stays 352 and the encoder
    // stays kFirstCodec. Only the decoder, which was null until now, is filled in.
    Add(Row(7, Sd625, 720), kSecondCodec, kSecondCodec);
    // Custom formats are told apart by their raster as well, so this becomes a third entry beside
    // 1280 by 720.
    Add(Row(5, Custom, 1920, 1080), kSecondCodec, kNullGuid);
    EXPECT_EQ(cache_.Add(host_.NewDataFormat(true).get()), kTqsInvalidArgument);

    EXPECT_EQ(cache_.GetEntryCount(), 3u);
    EXPECT_THAT(Walk([&](CDF** io) { return NextCapability(cache_, io); }, DFA_CodedWidth),
                ElementsAre(352, 1280, 1920));
    EXPECT_EQ(cache_.GetCodecId(7, Sd625, Encode), kFirstCodec);
    EXPECT_EQ(cache_.GetCodecId(7, Sd625, DecodeAlternate), kSecondCodec);
    EXPECT_EQ(cache_.GetCodecIdByRaster(5, 1280, 720, Decode), kFirstCodec);

    Ref<CDF> found;
    EXPECT_EQ(cache_.Find(7, Sd525, found.Receive()), kTqsNoEntry);
    // A custom format cannot be found by id and standard alone. That is an invalid argument and
    // not a missing entry, and FindByRaster is the call to use.
    EXPECT_EQ(cache_.Find(5, Custom, found.Receive()), kTqsInvalidArgument);
    ASSERT_EQ(cache_.FindByRaster(5, 1920, 1080, found.Receive()), kTqsOk);
    EXPECT_EQ(cache_.GetCodecIdForFormat(*found, Decode), kSecondCodec);
}

TEST_F(Capabilities, ACodecThatOnlyEncodesNamesNoDecoderAndAFailedHookLeavesOneAttributeOut) {
    const CapabilityRange ranges[1] = {};
    codec_->capabilities = {kFirstCodec, {Row(9, Sd525)}, {}, ranges, {}};

    Ref<CDF> format;
    ASSERT_EQ(codec_->GetCapabilities(format.Receive()), 0u);
    cache_.Add(format.get());
    EXPECT_EQ(cache_.GetCodecId(9, Sd525, Encode), kFirstCodec);
    EXPECT_EQ(cache_.GetCodecId(9, Sd525, Decode), kNullGuid);
    EXPECT_EQ(GetOr(*format, DFA_PictureStateSize), 1920u);
    // 77 is the fallback given to GetOr. Getting it back shows that the attribute is absent,
    // although GetCapabilities reported success.
    EXPECT_EQ(GetOr(*format, DFA_MaxFrameSize, 77), 77u);
}

TEST_F(Capabilities, TheBuilderListsByKeyAndOffersCustomFormatsInThreeLargeRasters) {
    const CompInfo_t rows[] = {Row(8, Sd625, 352), Row(3, Custom), Row(8, Sd625, 720)};
    compression_capabilities builder(host_.Factory(), rows, kFirstCodec, true, false);
    const auto step = [&](CDF** io) { return builder.GetCapabilities(io); };
    // Sorted by id, so the custom row 3 comes before row 8 although it was given second. The
    // second row with id 8 and Sd625 repeats a key and is not listed.
    EXPECT_THAT(Walk(step, DFA_CodedWidth), ElementsAre(2048, 3840, 4096, 352));
    // The bit rate follows the number of pixels, starting from 20,000,000 at 1920 by 1080. 3840 by
    // 2160 has four times the pixels and gets 80,000,000, and 960 by 540 below has a quarter and
    // gets 5,000,000.
    EXPECT_THAT(Walk(step, DFA_SecondBitRate), ElementsAre(21'333'333, 80'000'000, 85'333'333, 20'000'000));

    const auto find = [&](const CompInfo_t& row) { return builder.FindCompInfo(*codec_->CreateCDFFromCompInfo(row)); };
    // The result points into the caller's array, which must therefore outlive the builder. It is
    // the first row with the key, even when a later one is asked for.
    EXPECT_EQ(find(rows[2]).get(), &rows[0]);
    EXPECT_EQ(find(Row(3, Custom, 960, 540))->secondBitRate, 5'000'000u);
    EXPECT_EQ(find(Row(3, Custom, 1919)), nullptr);
    EXPECT_EQ(find(Row(4, Sd625)), nullptr);
}

TEST_F(Capabilities, MasksExpandIntoFormatsThatCarryTheirRasterSize) {
    std::vector<UncompressedFormatParams_t> list;
    ExpandCapabilityMasks({16, 3, 1, 1, 2, 73, 1, 14, 1, 3, {}, 16, {}}, list);
    ExpandCapabilityMasks({12, 3, 1, 1, 2, 73, 1, 14, 1, 3, {}, 16, _tqsBool::Unset}, list);
    ASSERT_EQ(list.size(), 72u);
    EXPECT_EQ(list[35].colorSpace, DF_ColorSpace_t::YCbCr601);
    EXPECT_EQ(list[71].componentType, DF_ComponentType_t::Split2_8);

    // Two entries are changed so that the loop meets the special cases. The Coded geometry takes
    // the 352 by 240 of the row itself, and the entry without a field order reads back as 0 by 0.
    list[2].rasterGeometry = DF_RasterGeometryType_t::Coded;
    list[3].fieldOrder = {};
    const std::pair<uint32_t, uint32_t> sizes[] = {{720, 243}, {720, 248}, {352, 240}, {0, 0}};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const Ref<UDF> format = codec_->CreateUDFFromRasterRecord(list[i], Row(1, Sd525, 352, 240));
        EXPECT_EQ(std::pair(GetOr(*format, DFA_StoredWidth), GetOr(*format, DFA_StoredLines)), sizes[i]) << i;
        UncompressedFormatParams_t read;
        EXPECT_EQ(ReadUncompressedFormat(*format, read), 0u);
        // Compares the whole record byte by byte, so reading a format back must return the entry
        // exactly, including the two changed above.
        EXPECT_EQ(std::memcmp(&read, &list[i], sizeof read), 0);
    }
}

}  // namespace
