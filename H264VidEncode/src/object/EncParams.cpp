/*
 * Turns the caller's settings into a complete and consistent set before encoding. CompleteSettings
 * runs the steps in order and stops at the first error: picture geometry, aspect ratio, checks on
 * frame periods and slices, profile, level, output format and CPU mask. The setters for aspect
 * ratio and complexity translate one choice into the fields that the encoder core reads.
 */
#include "H264VidEncode/src/object/EncParams.h"

#include <algorithm>
#include <array>
#include <utility>

#include "H264VidEncode/src/core/CodingTools.h"
#include "H264VidEncode/src/object/CpuInfo.h"
#include "H264VidEncode/src/object/ProfileLevel.h"
#include "common/ErrorCodes.h"

namespace encoder {
namespace {

// Each mode takes the short cuts of the one above it, and some more.
constexpr uint32_t kMode3Tools = kToolRefineWinnerOnly | kToolNoSubPartitions;
constexpr uint32_t kMode2Tools = kMode3Tools | kToolNoIntra8x8 | kToolLookaheadFieldDecision | kToolFewCandidates |
                                 kToolLookaheadIntraDecision | kToolLookaheadReference;
constexpr uint32_t kMode1Tools = kMode2Tools | kToolNo16x8 | kToolNo8x16 | kToolNo8x8;
constexpr uint32_t kMode0Tools =
    kMode1Tools | kToolChromaDcOnly | kToolNoIntra4x4 | kToolIntra16x16DcOnly | kToolSadMetric | kToolCandidatesOnly;
// Indexed by the mode. The last mode takes none of the short cuts above and sets a flag of its own
// instead.
constexpr std::array<uint32_t, kMaxComplexityMode + 1> kToolsOfMode{kMode0Tools, kMode1Tools, kMode2Tools, kMode3Tools,
                                                                    kToolNoEarlySkip};

// For values that are not negative: 1080 in units of 16 gives (1080 + 15) / 16 * 16 = 1088.
constexpr int RoundUp(int value, int unit) { return (value + unit - 1) / unit * unit; }

int DeriveGeometry(CH264VidEncParams& params) {
    const auto [width, height] = params.frame_size;
    // A height of zero gets past this line but fails the crop check below, since no crop height
    // above zero fits in it.
    if (width == 0) return kErrorWrongImageSize;
    CropRectangle crop = params.crop;
    // An empty crop stands for the whole picture. The product is taken in 64 bits so that it
    // cannot overflow; two negative sizes give a positive product and are refused by the range
    // check.
    if (int64_t{crop.width} * crop.height <= 0) crop = {.width = width, .height = height};
    const auto lies_within = [](int start, int length, int limit) {
        // Compares with `limit - start` because `start + length` could overflow.
        return start >= 0 && length > 0 && length <= limit - start;
    };
    if (!lies_within(crop.left, crop.width, width) || !lies_within(crop.top, crop.height, height))
        return kErrorUnsupportedResizeValue;

    // An interlaced stream is cropped by two rows of each field at a time (H.264 7.4.2.1.1).
    constexpr int kInterlacedCropUnit = 4;
    // The OR has its low two bits clear only if both values do, so one test covers both: top 2
    // with height 1080 is refused.
    if (params.core.interlaced() && (crop.top | crop.height) % kInterlacedCropUnit != 0) return kErrorWrongImageSize;

    // Each field is a whole number of macroblocks high.
    const int row_unit = params.core.interlaced() ? 2 * kMbSize : kMbSize;
    // A height of 720 stays 720 in a progressive stream but becomes 736, or 23 * 32, in an
    // interlaced one.
    params.core.geometry = {
        RoundUp(width, kMbSize), RoundUp(height, row_unit), crop.left, crop.top, crop.width, crop.height};
    return kSuccessful;
}

void ApplyOutputFormat(CH264VidEncParams& params) {
    const bool is_byte_stream = params.output_format == OutputFormat::ByteStream ||
                                params.output_format == OutputFormat::ByteStreamWithoutHeaders;
    // Any other format keeps the caller's start code, delimiter and header settings.
    if (!is_byte_stream && !params.IsLengthPrefixed()) return;
    params.unit.start_code = params.access_unit_delimiters = is_byte_stream;
    params.header_repeat_mode =
        params.output_format == OutputFormat::ByteStream ? HeaderRepeatMode::BeforeEveryI : HeaderRepeatMode::Never;
}

}  // namespace

void CH264VidEncParams::SetAspectRatioFromSar(uint16_t width, uint16_t height) {
    static constexpr std::pair<uint16_t, uint16_t> kRatios[] = {{1, 1},   {12, 11}, {10, 11}, {16, 11}, {40, 33},
                                                                {24, 11}, {20, 11}, {32, 11}, {80, 33}, {18, 11},
                                                                {15, 11}, {64, 33}, {160, 99}};
    // Only exact pairs match: 40:33 is at position 4 and gets the index 5, while 2:2 is not
    // reduced to 1:1 and is written out as an extended ratio.
    const auto* listed = std::ranges::find(kRatios, std::pair(width, height));
    const bool is_listed = listed != std::end(kRatios);
    core.vui.aspect_ratio_idc = is_listed ? static_cast<int>(listed - kRatios) + 1 : kExtendedSar;
    core.vui.sar_width = is_listed ? 0 : width;
    core.vui.sar_height = is_listed ? 0 : height;
}

void CH264VidEncParams::SetComplexityMode(int mode) {
    complexity_mode = mode;
    // A mode out of range is still stored, but sets no tool at all.
    picture.tool_mask = mode >= 0 && mode <= kMaxComplexityMode ? kToolsOfMode[mode] : 0;
}

// On an error the steps already done stay in `params`, so a failed set is partly changed.
int CompleteSettings(CH264VidEncParams& params) {
    if (const int error = DeriveGeometry(params)) return error;
    const VuiSettings& vui = params.core.vui;
    if (vui.aspect_ratio_idc == 0 && (vui.sar_width == 0 || vui.sar_height == 0)) params.SetAspectRatioFromSar(1, 1);

    const GopSettings& gop = params.gop;
    // The test for zero also guards the division. An IDR period of 24 fits a key frame period of
    // 12, 30 does not, and 0 passes with any.
    if (gop.key_frame_period != 0 && gop.idr_frame_period % gop.key_frame_period != 0) return kErrorInvalidProfile;
    params.core.bframes_present = gop.bframe_count != 0;
    // A slice size can only be combined with a slice count of 1.
    if (params.core.slice_size != 0 && params.picture.slice_count != 1) return kErrorInvalidSliceNumberSliceSize;

    if (const int error = ChooseProfile(params)) return error;
    if (const int error = ChooseLevel(params)) return error;
    ApplyOutputFormat(params);
    FillEncoderCpuMask(params);
    return kSuccessful;
}

}  // namespace encoder
