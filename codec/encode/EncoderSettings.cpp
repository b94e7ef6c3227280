/*
 * Translates a row of the format table into encoder settings, applies them all and then opens the
 * encoder. The small lookups turn size, level and profile into the encoder's own values. The fixed
 * choices matter downstream: OverflowStore and FrameInfoBuilder count one slice as one picture,
 * and BuildFrameInfo rejects any unit that is neither a slice nor a parameter set, so the slice
 * count stays 1 and delimiters and user data SEI stay off.
 */
#include "codec/encode/EncoderSettings.h"

#include "codec/CompressionInfoTable.h"
#include "codec/scale/PlanarPicture.h"

namespace codec {
namespace {

constexpr int kQuantWithoutRateControl = 30;
// Picture durations are counted in these ticks: 25 pictures a second give 90000 / 25 = 3600. The
// conversion to int drops any fraction.
constexpr double kTicksPerSecond = 90'000;

// H.264 Table E-1.
int AspectRatioIdc(const CompInfo_t& row) {
    constexpr int kSquare = 1, k12To11 = 2, k10To11 = 3, kExtendedSar = 255;
    constexpr std::pair<PictureSize, int> kKnownSizes[] = {
        {{1280, 720}, kSquare}, {{1920, 1080}, kSquare}, {{960, 540}, kSquare}, {{320, 360}, kSquare},
        {{720, 576}, k12To11},  {{352, 288}, k12To11},   {{720, 480}, k10To11}, {{352, 240}, k10To11}};
    // Width and height must both match. 720x576 gives 2, while 1440x1080 is not listed and falls
    // through to 255.
    for (const auto& [size, idc] : kKnownSizes)
        if (size == PictureSize{int(row.codedWidth), int(row.codedHeight)}) return idc;
    return kExtendedSar;
}

// The row in H.264 Table A-1.
int LevelRow(DF_Level_t level) {
    // Rows count from 0, and level 1b has a row of its own: 1, 1b, 1.1, 1.2 and 1.3 precede level
    // 2, which is therefore row 5.
    switch (level) {
        case DF_Level_t::Level2: return 5;
        case DF_Level_t::Level3: return 8;
        case DF_Level_t::Level3_1: return 9;
        case DF_Level_t::Level4: return 11;
    }
    return encoder::kAutomaticLevel;
}

encoder::Profile ProfileOf(DF_Profile_t profile) {
    switch (profile) {
        case DF_Profile_t::Baseline: return encoder::Profile::Baseline;
        case DF_Profile_t::Main: return encoder::Profile::Main;
        case DF_Profile_t::High: return encoder::Profile::High;
    }
    return encoder::Profile::Automatic;
}

}  // namespace

int OpenEncoderFor(const CompInfo_t& row, encoder::CH264VidEncodeIf& encoder) {
    const bool lowRate = IsLowRate(row);
    const bool wide = row.aspectRatio == DF_AspectRatio_t::Ratio16x9;
    // The key frame and IDR periods both get this length, so a key frame that falls due by the
    // period is an IDR picture too.
    const int gopLength = int(lowRate ? kLowRateGopLength : row.gopLength);
    const PictureSize size = CodedSizeOf(row);

    // A braced list is evaluated from left to right.
    const int results[] = {
        encoder.SetFrameSize(size.width, size.lines),
        encoder.SetSampleAspectRatio(wide ? 16 : 4, wide ? 9 : 3),
        encoder.SetAspectRatioIdc(AspectRatioIdc(row)),
        encoder.SetBitRate(int(row.bitRate), int(row.peakBitRate), 0, 0, false),
        // The host sizes its output buffers by the largest sample that the format publishes.
        encoder.SetLargestPicture(row.maxFrameSize),
        encoder.SetQuant(kQuantWithoutRateControl),
        encoder.SetSliceCount(1),
        encoder.SetKeyFramePeriod(gopLength),
        encoder.SetIdrFramePeriod(gopLength),
        encoder.SetBFrameCount(row.profile == DF_Profile_t::Baseline ? 0 : 2),
        encoder.SetDeblocking(false),
        encoder.SetEntropyMode(encoder::EntropyMode::Cavlc),
        encoder.SetMultiThreading(false),
        encoder.SetAccessUnitDelimiters(false),
        encoder.SetUserDataSei(false),
        encoder.SetQualityReport(false),
        encoder.SetMbaff(false),
        encoder.SetTransform8x8(false),
        encoder.SetKeyFrameOnSceneCut(!lowRate),
        encoder.SetPictureDuration(int(kTicksPerSecond / row.frameRate), true),
        encoder.SetStartCodes(true),
        encoder.SetRepeatHeaders(true),
        encoder.SetOutputFormat(encoder::OutputFormat{}),
        encoder.SetLevel(LevelRow(row.level)),
        encoder.SetProfile(ProfileOf(row.profile)),
    };
    // Every setter has run by now, even after one that refused. The results lie in call order, so
    // the earliest refusal is the one returned, and the encoder is not opened.
    for (const int result : results)
        if (result != kSuccessful) return result;
    return encoder.Open(lowRate);
}

}  // namespace codec
