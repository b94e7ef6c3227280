// What the two input walks share.
#pragma once

#include <algorithm>
#include <cstdint>

#include "conversion/formatter/Variants.h"

namespace conversion {

// The last step of every input sample: it is held to its limits, then lowered by the level shift. A sample above the
// maximum becomes the maximum, any other the larger of itself and the minimum. Where the maximum wins, a minimum above
// it is lowered to the maximum as the limits are made, so that one rule serves both orders.
class SampleLimits {
public:
    SampleLimits(Range limits, int levelShift, LimitOrder order = LimitOrder::MaximumWins)
        : max_(static_cast<int16_t>(std::min(limits.max, kHighestLimit))),
          min_(static_cast<int16_t>(std::min(limits.min, order == LimitOrder::MaximumWins ? max_ : kHighestLimit))),
          levelShift_(static_cast<int16_t>(levelShift)) {}

    int16_t Apply(int16_t sample) const {
        return static_cast<int16_t>((sample > max_ ? max_ : std::max(sample, min_)) - levelShift_);
    }

    // The same limits, narrowed so that every result fits a byte. The pair is passed on as Apply reads it.
    SampleLimits ForBytes() const {
        const auto narrow = [&](int limit) { return std::clamp<int>(limit, levelShift_, levelShift_ + UINT8_MAX); };
        return {{narrow(min_), narrow(max_)}, levelShift_, LimitOrder::MaximumFirst};
    }

    bool LeavesBytesAlone() const { return levelShift_ == 0 && min_ == 0 && max_ >= UINT8_MAX; }

    // For the vector forms of Apply.
    int16_t Maximum() const { return max_; }
    int16_t Minimum() const { return min_; }
    int16_t LevelShift() const { return levelShift_; }

private:
    int16_t max_;
    int16_t min_;
    int16_t levelShift_;
};

constexpr int MidScale(int bitDepth) { return bitDepth == 10 ? 512 : 128; }

inline constexpr Range kAnyWord{INT16_MIN, kHighestLimit};

// The limits that a path's walk applies. Samples from rows that were limited already are only shifted: applied twice,
// a minimum above the maximum would turn into the maximum.
template <typename Path>
SampleLimits LumaLimits(const Path& path, const FormatterInfo_t& info, bool levelShift) {
    const Range limits = path.limitedRows ? kAnyWord : Range{info.lumaMin, info.lumaMax};
    return {limits, levelShift ? MidScale(info.bitDepth) : 0, path.limitOrder};
}

template <typename Path>
SampleLimits ChromaLimits(const Path& path, const FormatterInfo_t& info, bool levelShift) {
    const Range limits = path.limitedRows ? kAnyWord : Range{info.chromaMin, info.chromaMax};
    return {limits, levelShift ? MidScale(info.bitDepth) : 0, path.limitOrder};
}

// The refusals that do not depend on what is made of the raster. `origin` lacks data where a pointer was missing.
inline FormatResult CheckSource(ConstRasterRow origin, SettingsCheck check, const FormatterInfo_t& info) {
    if (!origin.data) return kFormatNullPointer;
    if (FormatResult error = check ? check(info) : kFormatOk) return error;
    return StoresBothFields(info.pictureStructure) ? kFormatOk : kFormatBadStructure;
}

}  // namespace conversion
