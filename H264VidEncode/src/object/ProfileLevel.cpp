/*
 * Matches the encoder settings against two tables whose rows run from the least to the most
 * capable, and writes the resulting identifiers into the core parameters. An automatic choice
 * takes the first row whose Admits overload accepts the settings; a requested row is only checked
 * with the same overload. On an error the core parameters stay as they were.
 */
#include "H264VidEncode/src/object/ProfileLevel.h"

#include <algorithm>

#include "common/ErrorCodes.h"
#include "common/LevelLimits.h"

namespace encoder {
namespace {

struct ProfileTools {
    int profile_idc;
    bool cabac;
    bool bframes;
    bool interlace;
    bool transform_8x8;
};

// By Profile. Each row has the tools of the one before, and the last has all.
constexpr ProfileTools H264_PROFILE_TOOLS[] = {
    {kProfileBaseline, false, false, false, false},
    {kProfileMain, true, true, true, false},
    {kProfileHigh, true, true, true, true},
};

constexpr auto& H264_LEVEL_LIMITS = h264::kLevelLimits;

// Each pair passes when the profile has the tool or the settings do not use it. CABAC alone
// therefore rules out Baseline and leads to Main.
bool Admits(const ProfileTools& profile, const H264_ENC_PARAMS& core) {
    return (profile.cabac || core.entropy_mode == EntropyMode::Cavlc) && (profile.bframes || !core.bframes_present) &&
           (profile.interlace || !core.interlaced()) && (profile.transform_8x8 || !core.transform_8x8);
}

// All limits must hold at once. A 1280x720 picture has 3600 macroblocks; at 30 pictures per second
// that makes 108000 per second, and four reference frames take 14400 macroblocks of picture
// memory.
bool Admits(const h264::LevelLimits& level, const CH264VidEncParams& params) {
    constexpr int kSamplesPerMb = kMbSize * kMbSize;
    const H264_ENC_PARAMS& core = params.core;
    // Limits the shape as well as the area: the longer side in macroblocks, squared, may be at
    // most eight times the frame limit. For 1280 samples that is 80 * 80 = 6400. The 64-bit type
    // also keeps the products below from overflowing.
    const int64_t longer_side = std::max(params.frame_size.width, params.frame_size.height);
    const int64_t frame_mbs = params.frame_size.width * params.frame_size.height / kSamplesPerMb;
    // Matters only for interlaced settings, which pass over rows below 21 however small the
    // picture is.
    const bool admits_interlace = level.levelIdc >= 21 && level.levelIdc <= 41;  // H.264 Table A-4

    return frame_mbs <= level.maxFrameMbs &&
           longer_side * longer_side / kSamplesPerMb <= 8 * int64_t{level.maxFrameMbs} &&
           frame_mbs * kTicksPerSecond / core.vui.picture_duration <= level.maxMbsPerSecond &&
           frame_mbs * core.num_ref_frames() <= level.maxDpbMbs &&
           params.rate.bit_rate <= 1200 * int64_t{level.maxBitRate} &&
           params.rate.vbv_size <= 1000 * int64_t{level.maxCpbSize} && (admits_interlace || !core.interlaced());
}

// The index of the first row that admits the settings, or -1.
template <typename Row, size_t kRows, typename Settings>
int FirstAdmitting(const Row (&rows)[kRows], const Settings& settings) {
    const Row* row = std::ranges::find_if(rows, [&](const Row& candidate) { return Admits(candidate, settings); });
    return row == rows + kRows ? -1 : static_cast<int>(row - rows);
}

}  // namespace

int ChooseProfile(CH264VidEncParams& params) {
    // The cast needs Profile's values to follow the table's rows. A row is always found, because
    // the last one has every tool.
    if (params.profile == Profile::Automatic)
        params.profile = static_cast<Profile>(FirstAdmitting(H264_PROFILE_TOOLS, params.core));
    const ProfileTools& profile = H264_PROFILE_TOOLS[static_cast<int>(params.profile)];
    if (!Admits(profile, params.core)) return kErrorInvalidProfile;
    params.core.profile_idc = profile.profile_idc;
    return kSuccessful;
}

int ChooseLevel(CH264VidEncParams& params) {
    // `level` is a row index, not a level_idc. The fallback below relies on kAutomaticLevel being
    // the -1 that FirstAdmitting returns when no row fits.
    if (params.level == kAutomaticLevel)
        params.level = FirstAdmitting(H264_LEVEL_LIMITS, params);
    else if (!Admits(H264_LEVEL_LIMITS[params.level], params))
        return kErrorInvalidLevel;

    constexpr int kLevel1bRow = 1;
    const size_t row = params.level == kAutomaticLevel ? std::size(H264_LEVEL_LIMITS) - 1 : params.level;
    // Row 1 is declared with its own constant instead of the table's levelIdc.
    params.core.level_idc = row == kLevel1bRow ? kLevel1b : H264_LEVEL_LIMITS[row].levelIdc;
    return kSuccessful;
}

}  // namespace encoder
