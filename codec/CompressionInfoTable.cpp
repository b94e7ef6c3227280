/*
 * Holds the compressed formats the codec offers as constant rows, and beside them the few facts
 * that change while the program runs. The rows are never written: opening a format or learning its
 * sample size sets atomics in a parallel array, matched by row position.
 * PublishedCompressionFormats lays those changes over a copy of the rows, while lookups by id keep
 * returning the untouched row. The order of the rows matters elsewhere too, since the capability
 * ranges refer to formats by position.
 */
#include "codec/CompressionInfoTable.h"

#include <algorithm>
#include <atomic>
#include <bit>

namespace codec {
namespace {

using enum DF_FrameLayout_t;
using enum DF_Level_t;
using enum DF_Profile_t;
using enum DF_SignalStandard_t;

// What the rows of one codec flavour share. The views point at string literals, so they stay valid
// for the whole program.
struct Family {
    std::string_view compressionName;
    std::string_view familyName;
    DF_Profile_t profile;
    DF_Level_t level;
};

constexpr Family kBaseline20{"AVCLGX-BLL2.0", "CF_AVCHD", Baseline, Level2};
// Differs from kHigh40 only in the spelling of compressionName; row 3452 alone uses it.
constexpr Family kHigh4{"AVCLGX-HL4", "AVCHD", High, Level4};
constexpr Family kHigh40{"AVCLGX-HL4.0", "AVCHD", High, Level4};
constexpr Family kBaseline30{"AVCLGX-BLL3.0", "AVCHD", Baseline, Level3};
constexpr Family kMain31{"AVCLGX-ML3.1", "AVCHD", Main, Level3_1};
constexpr Family kMain40{"AVCLGX-ML4.0", "AVCHD", Main, Level4};
constexpr Family kProxy800{"H.264 800Kbps Proxy", "CF_AVCHD", Baseline, Level3};
constexpr Family kProxy2000{"H.264 2.0Mbps Proxy", "CF_AVCHD", Baseline, Level3};
constexpr Family kProxy1500{"H.264 1500Kbps Proxy", "CF_AVCHD", Baseline, Level3};

// Picture geometry before coding. For 525 and 625 lines and interlaced 1080 the height counts the
// lines of one field, so k1080i has 540 although it carries two fields.
struct Raster {
    DF_SignalStandard_t standard;
    DF_FrameLayout_t layout;
    uint32_t width, height;
    uint32_t firstActiveLine, secondFieldFirstLine;
};

constexpr Raster k525Field{Sd525, SingleField, 720, 240, 23, 0};
constexpr Raster k625Field{Sd625, SingleField, 720, 288, 23, 0};
constexpr Raster k1080i{Hd1080Interlaced, TwoFields, 1920, 540, 21, 584};
constexpr Raster k720p{Hd720Progressive, FullFrame, 1280, 720, 26, 0};
constexpr Raster k1080Field{Hd1080Interlaced, SingleField, 1920, 540, 21, 584};
constexpr Raster k1080p{Hd1080Progressive, FullFrame, 1920, 1080, 21, 584};
// Differs from k1080Field only in secondFieldFirstLine, 0 in place of 584; k1080pProxy stands to
// k1080p in the same way.
constexpr Raster k1080ProxyField{Hd1080Interlaced, SingleField, 1920, 540, 21, 0};
// This raster and k625Frame are declared as full frames yet carry 240 and 288 lines.
// WithFullHeightRaster leaves them so, as it changes only single fields of interlaced 1080.
constexpr Raster k525Frame{Sd525, FullFrame, 720, 240, 46, 0};
constexpr Raster k625Frame{Sd625, FullFrame, 720, 288, 45, 0};
constexpr Raster k1080pProxy{Hd1080Progressive, FullFrame, 1920, 1080, 21, 0};

// The last two lie one step above the nearest double. Stored streams carry the picture durations that follow from that.
constexpr double kFps23_976 = 24000.0 / 1001;
constexpr double kFps29_97 = std::bit_cast<double>(uint64_t{0x403DF853E2556B29});
// Doubling changes only the exponent, so the one-step offset of kFps29_97 carries over exactly.
// Dividing 60000.0 by 1001 would lose it.
constexpr double kFps59_94 = 2 * kFps29_97;

// The host's two bit-rate types. The first publishes the rate a second time.
constexpr DF_BitRateType_t kRateType1{1};
constexpr DF_BitRateType_t kRateType4{4};

// Derives the fields that follow from the raster and the rate type. Coded size is passed
// separately because it may be smaller than the raster: row 3460 has fields of 1920x540 but codes
// 1440x540. Row 3450, of rate type 1, gets 768,000 in both rate fields, while row 3460, of type 4,
// gets 0 in the second.
constexpr CompInfo_t Row(uint32_t id, const Family& family, const Raster& raster, uint32_t codedWidth,
                         uint32_t codedHeight, double frameRate, uint32_t gopLength, uint32_t bitRate,
                         DF_BitRateType_t bitRateType, uint32_t opaque1744 = 0) {
    // Chooses both aspect ratio and colour space: 4:3 with YCbCr601 for standard definition, 16:9
    // with YCbCr709 for high definition.
    const bool standardDefinition = !IsHighDefinition(raster.standard);
    return {.compressionId = id,
            .compressionName = family.compressionName,
            .familyName = family.familyName,
            .signalStandard = raster.standard,
            .frameLayout = raster.layout,
            .fieldCount = raster.layout == TwoFields ? 2u : 1u,
            .width = raster.width,
            .height = raster.height,
            .rasterWidth = raster.width,
            .rasterHeight = raster.height,
            .codedWidth = codedWidth,
            .codedHeight = codedHeight,
            .aspectRatio = standardDefinition ? DF_AspectRatio_t::Ratio4x3 : DF_AspectRatio_t::Ratio16x9,
            .firstActiveLine = raster.firstActiveLine,
            .secondFieldFirstLine = raster.secondFieldFirstLine,
            .colorSpace = standardDefinition ? DF_ColorSpace_t::YCbCr601 : DF_ColorSpace_t::YCbCr709,
            .profile = family.profile,
            .level = family.level,
            .gopLength = gopLength,
            .frameRate = frameRate,
            .bitRateType = bitRateType,
            .bitRate = bitRate,
            .secondBitRate = bitRateType == kRateType1 ? bitRate : 0,
            .opaque1744 = opaque1744};
}

// clang-format off
constexpr CompInfo_t kRows[] = {
    //  id    family       raster           coded size  rate       GOP    bit rate
    Row(3450, kBaseline20, k525Field,        352,  240, kFps29_97,  15,    768'000, kRateType1),
    Row(3451, kBaseline20, k625Field,        352,  288, 25,         12,    768'000, kRateType1),
    Row(3452, kHigh4,      k1080i,          1920,  540, 25,         12, 19'000'000, kRateType1),
    Row(3453, kHigh40,     k720p,           1280,  720, 50,         12, 19'000'000, kRateType1),
    Row(3454, kHigh40,     k1080i,          1920,  540, kFps29_97,  15,  3'000'000, kRateType1),
    Row(3455, kHigh40,     k720p,           1280,  720, kFps59_94,  15,  3'000'000, kRateType1, 3),
    Row(3456, kBaseline30, k720p,            320,  360, 50,         12,  3'000'000, kRateType1),
    Row(3457, kBaseline30, k720p,            320,  360, kFps59_94,  15,  3'000'000, kRateType1),
    Row(3458, kMain31,     k1080Field,       960,  540, 25,         12,  3'000'000, kRateType1),
    Row(3459, kMain31,     k1080Field,       960,  540, kFps29_97,  15,  3'000'000, kRateType1),
    Row(3460, kHigh40,     k1080i,          1440,  540, 25,         12, 15'000'000, kRateType4),
    Row(3461, kHigh40,     k1080i,          1440,  540, kFps29_97,  15, 15'000'000, kRateType4),
    Row(3462, kMain40,     k1080i,          1440,  540, kFps29_97,  15,  9'000'000, kRateType4),
    Row(3463, kHigh40,     k1080p,          1920, 1080, 25,         12, 21'000'000, kRateType4),
    Row(3464, kHigh40,     k1080p,          1920, 1080, kFps23_976, 12, 21'000'000, kRateType4),
    Row(3465, kHigh40,     k1080p,          1920, 1080, kFps29_97,  15, 21'000'000, kRateType4),
    Row(3466, kHigh40,     k720p,           1280,  720, kFps23_976, 12, 21'000'000, kRateType4),
    Row(3467, kHigh40,     k720p,           1280,  720, 25,         12, 21'000'000, kRateType4),
    Row(3468, kHigh40,     k720p,           1280,  720, kFps29_97,  15, 21'000'000, kRateType4),
    Row(3470, kProxy800,   k525Field,        352,  240, kFps29_97,  15,    800'000, kRateType1),
    Row(3471, kProxy800,   k625Field,        352,  288, 25,         12,    800'000, kRateType1),
    Row(3472, kProxy800,   k1080ProxyField,  480,  270, kFps29_97,  15,    800'000, kRateType1),
    Row(3473, kProxy800,   k1080ProxyField,  480,  270, 25,         12,    800'000, kRateType1),
    Row(3474, kProxy800,   k720p,            320,  180, kFps59_94,  15,    800'000, kRateType1),
    Row(3475, kProxy800,   k720p,            320,  180, 50,         12,    800'000, kRateType1),
    Row(3476, kProxy2000,  k1080ProxyField,  480,  270, kFps29_97,  15,  2'000'000, kRateType1),
    Row(3477, kProxy2000,  k1080ProxyField,  480,  270, 25,         12,  2'000'000, kRateType1),
    Row(3478, kProxy2000,  k720p,            320,  360, kFps59_94,  15,  2'000'000, kRateType1),
    Row(3479, kProxy2000,  k720p,            320,  360, 50,         12,  2'000'000, kRateType1),
    Row(3480, kProxy800,   k525Frame,        352,  240, kFps23_976,  8,    800'000, kRateType1),
    Row(3481, kProxy800,   k525Frame,        352,  240, 24,          8,    800'000, kRateType1),
    Row(3482, kProxy800,   k625Frame,        352,  288, 24,          8,    800'000, kRateType1),
    Row(3483, kProxy800,   k625Frame,        352,  288, 25,          8,    800'000, kRateType1),
    Row(3484, kProxy800,   k1080pProxy,      480,  270, kFps23_976,  8,    800'000, kRateType1),
    Row(3485, kProxy800,   k1080pProxy,      480,  270, 24,          8,    800'000, kRateType1),
    Row(3486, kProxy800,   k1080pProxy,      480,  270, 25,          8,    800'000, kRateType1),
    Row(3487, kProxy800,   k1080pProxy,      480,  270, kFps29_97,   8,    800'000, kRateType1),
    Row(3488, kProxy800,   k720p,            320,  180, kFps23_976,  8,    800'000, kRateType1),
    Row(3489, kProxy800,   k720p,            320,  180, 25,          8,    800'000, kRateType1),
    Row(3490, kProxy800,   k720p,            320,  180, kFps29_97,   8,    800'000, kRateType1),
    Row(3491, kProxy1500,  k525Field,        352,  240, kFps29_97,  15,  1'500'000, kRateType1),
    Row(3492, kProxy1500,  k625Field,        352,  288, 25,         12,  1'500'000, kRateType1),
};
// clang-format on

static_assert(std::ranges::all_of(kRows, [](const CompInfo_t& row) { return row.maxFrameSize == 0; }),
              "a row publishes its largest sample only once a host has given one");

// Nothing else is published through these, so each is read and written on its own.
struct PublishedChanges {
    std::atomic<bool> opened{false};
    // Like opened, this only goes from false to true here, so a later decode does not undo what an
    // encode has published.
    std::atomic<bool> encodedAtLowRate{false};
    std::atomic<uint32_t> largestSample{0};
};

// Entry i belongs to kRows[i]. Constant initialisation makes the array ready before any dynamic
// initialiser runs.
constinit PublishedChanges changes[std::size(kRows)];

// FindCompression returns a pointer into kRows, so subtracting the start gives the index: id 3452
// is at 2. A format that matches no row gives null, which both publishing functions ignore.
PublishedChanges* ChangesOf(const CompInfo_t& format) {
    const CompInfo_t* row = FindCompression(format.compressionId, format.signalStandard);
    return row ? &changes[row - kRows] : nullptr;
}

}  // namespace

// Shows the rows as built; changes published at run time appear only in the result of
// PublishedCompressionFormats.
constinit const std::span<const CompInfo_t> CompressionInfoTable = kRows;

// Both keys must match. The ids in kRows are already distinct, so the standard acts as a check: a
// known id under another standard gives null. The result points into constant static storage and
// is not to be freed.
const CompInfo_t* FindCompression(uint32_t compressionId, DF_SignalStandard_t standard) {
    for (const CompInfo_t& row : kRows)
        if (row.compressionId == compressionId && row.signalStandard == standard) return &row;
    return nullptr;
}

// Works on its own copy and turns the 540 lines of a single 1080 field into 1080, in height and
// rasterHeight, while the coded size stays. Applying it twice would give 2160, so it needs a row
// that has not been through it.
CompInfo_t WithFullHeightRaster(CompInfo_t row) {
    if (row.signalStandard == Hd1080Interlaced && row.frameLayout == SingleField)
        row.height = row.rasterHeight = 2 * row.height;
    return row;
}

// Decoding records only that the format was opened. Encoding at a low rate also changes the GOP
// length published for the row.
void PublishOpen(const CompInfo_t& opened, CodecOperation_t operation) {
    PublishedChanges* changed = ChangesOf(opened);
    if (!changed) return;
    changed->opened = true;
    if (operation == CodecOperation_t::Encode && IsLowRate(opened)) changed->encodedAtLowRate = true;
}

// Stores the number without comparing it to the previous one, so the latest call wins even when
// its value is smaller.
void PublishLargestSample(const CompInfo_t& format, uint32_t bytes) {
    if (PublishedChanges* changed = ChangesOf(format)) changed->largestSample = bytes;
}

// Starts from the constant rows on each call, so the doubling in WithFullHeightRaster happens once
// per result. The atomics are read one at a time; a call that overlaps PublishOpen may therefore
// show the new raster but still the old GOP length.
std::vector<CompInfo_t> PublishedCompressionFormats() {
    std::vector<CompInfo_t> published(std::begin(kRows), std::end(kRows));
    for (size_t i = 0; i < published.size(); ++i) {
        CompInfo_t& row = published[i];
        if (changes[i].opened) row = WithFullHeightRaster(row);
        if (changes[i].encodedAtLowRate) row.gopLength = kLowRateGopLength;
        // Stays 0 until PublishLargestSample has stored a value for this row.
        row.maxFrameSize = changes[i].largestSample;
    }
    return published;
}

}  // namespace codec
