// What the host is shown of a format once instances have opened it.
#include <gmock/gmock.h>

#include <map>
#include <thread>
#include <vector>

#include "codec/CompressionInfoTable.h"
#include "codec/H264LGXCodec.h"
#include "interfaces/Attributes.h"
#include "plugin/capabilities/CompressionCapabilities.h"
#include "tests/codec/ModuleFixture.h"

namespace {

using namespace support;
using PublishedFormats = ModuleFixture;

// What a format object says of its raster and its GOP.
struct Shown {
    uint32_t height = 0;
    uint32_t rasterHeight = 0;
    uint32_t gopLength = 0;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << shown.height << '/' << shown.rasterHeight << ", GOP " << shown.gopLength;
}

Shown ShownBy(CDF& format) {
    return {GetOr(format, DFA_Height), GetOr(format, DFA_RasterHeight), GetOr(format, DFA_GopLength)};
}

// Every format, as a new instance lists it.
std::map<uint32_t, host::Format> ListedFormats(const host::Plugin& plugin) {
    std::map<uint32_t, host::Format> formats;
    for (host::Format& format : host::ListFormats(*plugin.CreateCodec())) formats.emplace(format.id, std::move(format));
    return formats;
}

CMResult Configure(const host::Plugin& plugin, const host::Format& format, const host::RawFormat& raw, bool encodes) {
    const Ref<ICodec> codec = plugin.CreateCodec();
    return encodes ? codec->SetInputOutputDataFormats(raw.object.get(), format.object.get())
                   : codec->SetInputOutputDataFormats(format.object.get(), raw.object.get());
}

struct Open {
    uint32_t id;
    bool encodes;
};

// 3480 and 3472 code at 800 kbit/s; 3458 codes one field of 1080i in 540 lines, 3472 and 3476 in 270.
constexpr Open kOpens[] = {{3480, true}, {3481, false}, {3472, true}, {3458, false}, {3476, false}};

struct Expected {
    uint32_t id;
    Shown loaded;
    Shown afterOpens;
};

// An encoder at 800 kbit/s publishes GOPs of 15 in its row, and an encoder or a decoder of one field of 1080i the
// whole frame: twice its coded height for 3458, four times for 3472 and 3476. Rows that were not opened, and the GOP
// of a row that was only decoded, stay as they were loaded.
constexpr Expected kExpected[] = {
    {3480, {240, 240, 8}, {240, 240, 15}},          {3481, {240, 240, 8}, {240, 240, 8}},
    {3472, {540, 540, 15}, {4 * 270, 4 * 270, 15}}, {3458, {540, 540, 12}, {2 * 540, 2 * 540, 12}},
    {3476, {540, 540, 15}, {4 * 270, 4 * 270, 15}}, {3459, {540, 540, 15}, {540, 540, 15}},
    {3473, {540, 540, 12}, {540, 540, 12}},         {3487, {1080, 1080, 8}, {1080, 1080, 8}},
};

TEST_F(PublishedFormats, AnOpenChangesWhatLaterListsShowOfItsOwnRow) {
    const std::map<uint32_t, host::Format> before = ListedFormats(plugin);
    for (const Expected& expected : kExpected)
        EXPECT_EQ(ShownBy(*before.at(expected.id).object), expected.loaded) << expected.id;

    // Twice, since a change made again gives the same row.
    for (int round = 0; round < 2; ++round) {
        for (const auto [id, encodes] : kOpens) {
            const host::Format& format = before.at(id);
            EXPECT_EQ(Configure(plugin, format, Raw(format), encodes), 0u) << id;
        }
        const std::map<uint32_t, host::Format> after = ListedFormats(plugin);
        for (const Expected& expected : kExpected)
            EXPECT_EQ(ShownBy(*after.at(expected.id).object), expected.afterOpens) << expected.id << ' ' << round;
    }
    // An object made earlier stays as it was made.
    EXPECT_EQ(ShownBy(*before.at(3458).object), (Shown{540, 540, 12}));
}

// Whether a format object carries the raster of a field or of the frame depends on when it was made; both configure
// an instance, and code and decode the same.
TEST_F(PublishedFormats, FormatsMadeBeforeAndAfterAnOpenCodeTheSameStream) {
    for (const uint32_t id : {3458u, 3476u}) {
        const host::Format before = Format(id);
        const std::vector<Sample> samples = Encode(before, Raw(before), MovingClip(before.frame), 2);
        const std::vector<Bytes> played = Play(before, Raw(before), samples);
        const host::Format after = Format(id);
        ASSERT_EQ(GetOr(*after.object, DFA_RasterHeight), 1080u) << id;

        const host::RawFormat raw = Raw(after);
        EXPECT_EQ(Concatenate(Encode(after, raw, MovingClip(after.frame), 2)), Concatenate(samples)) << id;
        EXPECT_EQ(Play(after, raw, samples), played) << id;
    }
}

// Lists made while other threads open formats show each row as it was loaded or as the opens leave it, never half of
// each.
TEST_F(PublishedFormats, ListsMadeWhileOthersOpenShowEachRowWhole) {
    std::vector<std::pair<host::Format, host::RawFormat>> opened;
    for (const auto [id, encodes] : kOpens) {
        host::Format format = Format(id);
        host::RawFormat raw = Raw(format);
        opened.emplace_back(std::move(format), std::move(raw));
    }
    {
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < std::size(kOpens); ++i)
            threads.emplace_back([&, i] {
                for (int round = 0; round < 4; ++round)
                    EXPECT_EQ(Configure(plugin, opened[i].first, opened[i].second, kOpens[i].encodes), 0u);
            });
        for (int lister = 0; lister < 2; ++lister)
            threads.emplace_back([&] {
                for (int round = 0; round < 4; ++round) {
                    const std::map<uint32_t, host::Format> listed = ListedFormats(plugin);
                    for (const Expected& expected : kExpected)
                        EXPECT_THAT(ShownBy(*listed.at(expected.id).object),
                                    testing::AnyOf(expected.loaded, expected.afterOpens))
                            << expected.id;
                }
            });
    }
    const std::map<uint32_t, host::Format> listed = ListedFormats(plugin);
    for (const Expected& expected : kExpected)
        EXPECT_EQ(ShownBy(*listed.at(expected.id).object), expected.afterOpens) << expected.id;
}

// The capability builder publishes each row's largest sample itself: the one that a host gave last for the row.
TEST(PublishedLargestSample, TheBuilderShowsTheSizeThatAHostGaveLast) {
    host::Host host;
    const auto largestSamples = [&] {
        const std::vector<CompInfo_t> rows = codec::PublishedCompressionFormats();
        plugin::compression_capabilities builder(host.Factory(), rows, kCodecId, true, true);
        std::map<uint32_t, uint32_t> sizes;
        CDF* format = nullptr;
        while (builder.GetCapabilities(&format) == 0)
            sizes[GetOr(*format, DFA_CompressionId)] = GetOr(*format, DFA_MaxFrameSize, 1);
        if (format) format->Release();
        return sizes;
    };
    EXPECT_EQ(largestSamples().at(3463), 0u);
    {
        Ref<ICodec> instance;
        ASSERT_EQ(codec::CreateCodecInstance(&host.Interface(), nullptr, ICodec::kId,
                                             reinterpret_cast<void**>(instance.Receive())),
                  kTqsOk);
        for (const host::Format& format : host::ListFormats(*instance)) {
            if (format.id != 3463) continue;
            const host::RawFormat raw = host::MakeRawFormat(host, format, host::kYuv8);
            for (const uint32_t bytes : {1'234'567u, 765'432u}) {
                const auto given = Ref<CDF>::Adopt(format.object->Duplicate());
                Set(*given, DFA_MaxFrameSize, bytes);
                ASSERT_EQ(instance->SetInputOutputDataFormats(raw.object.get(), given.get()), 0u);
                const std::map<uint32_t, uint32_t> published = largestSamples();
                EXPECT_EQ(published.at(3463), bytes);
                EXPECT_EQ(published.at(3464), 0u);
            }
        }
    }
    EXPECT_TRUE(host.IsEverythingReleased());
}

}  // namespace
