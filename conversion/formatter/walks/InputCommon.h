// What the two input walks share.
#pragma once

#include <algorithm>
#include <cstdint>

#include "conversion/formatter/Variants.h"

namespace conversion {

// The last step of every input sample: it is held to its limits, then lowered by the level shift.
class SampleLimits {
public:
    SampleLimits(Range limits, int levelShift, LimitOrder order = LimitOrder::MaximumWins)
        : min_(static_cast<int16_t>(std::min(limits.min, INT16_MAX))),
          max_(static_cast<int16_t>(std::min(limits.max, INT16_MAX))),
          levelShift_(static_cast<int16_t>(levelShift)),
          order_(order) {}

    int16_t Apply(int16_t sample) const {
        const int16_t held = order_ == LimitOrder::MaximumFirst ? (sample > max_ ? max_ : std::max(sample, min_))
                                                                : std::min(std::max(sample, min_), max_);
        return static_cast<int16_t>(held - levelShift_);
    }

    // The same limits, narrowed so that every result fits a byte.
    SampleLimits ForBytes() const {
        const auto narrow = [&](int limit) { return std::clamp<int>(limit, levelShift_, levelShift_ + UINT8_MAX); };
        return {{narrow(min_), narrow(max_)}, levelShift_, order_};
    }

    bool LeavesBytesAlone() const { return levelShift_ == 0 && min_ == 0 && max_ >= UINT8_MAX; }

private:
    int16_t min_;
    int16_t max_;
    int16_t levelShift_;
    LimitOrder order_;
};

constexpr int MidScale(int bitDepth) { return bitDepth == 10 ? 512 : 128; }

inline SampleLimits LumaLimits(const FormatterInfo_t& info, bool levelShift,
                               LimitOrder order = LimitOrder::MaximumWins) {
    return {{info.lumaMin, info.lumaMax}, levelShift ? MidScale(info.bitDepth) : 0, order};
}

inline SampleLimits ChromaLimits(const FormatterInfo_t& info, bool levelShift,
                                 LimitOrder order = LimitOrder::MaximumWins) {
    return {{info.chromaMin, info.chromaMax}, levelShift ? MidScale(info.bitDepth) : 0, order};
}

// The refusals that do not depend on what is made of the raster. `origin` lacks data where a pointer was missing.
inline FormatResult CheckSource(ConstRasterRow origin, SettingsCheck check, const FormatterInfo_t& info) {
    if (!origin.data) return kFormatNullPointer;
    if (FormatResult error = check ? check(info) : kFormatOk) return error;
    return StoresBothFields(info.pictureStructure) ? kFormatOk : kFormatBadStructure;
}

}  // namespace conversion
