// Converts whole lines between 8-bit samples and the host's other component types, and from 8-bit YCbCr to RGB.
#pragma once

#include <cstdint>
#include <span>

#include "interfaces/Results.h"
#include "interfaces/Vocabulary.h"

namespace conversion {

class ComponentTypeConverter {
public:
    // One of the two types is `Byte`. The rest describes the host's raster.
    struct Settings {
        DF_ComponentType_t from{};
        DF_ComponentType_t to{};
        DF_ColorSpace_t colorSpace{};
        DF_ColorComponentOrder_t componentOrder{};
        DF_BufferFieldOrder_t fieldOrder{};  // for 10Bit_2_8, which is converted a frame at a time
        uint32_t width = 0;                  // for V210; even and not 0
    };

    using Source = std::span<const uint8_t>;
    using Destination = std::span<uint8_t>;

    void Setup(const Settings& settings) { settings_ = settings; }

    // The 8-bit side says how much is converted, and `kCmBufferTooSmall` that the other side has less. Lines follow
    // each other without gaps, at any alignment. With `yCbCrToRgb` the source is Cb Y Cr Y with Rec. 601 colours.
    // Nothing is written on failure.
    CMResult Convert(Source src, Destination dst, bool yCbCrToRgb) const;

private:
    CMResult ConvertToBytes(Source src, Destination dst) const;
    CMResult Convert2_14To8(Source src, Destination dst) const;
    CMResult Convert10Bit_2_8To8(Source src, Destination dst) const;
    CMResult ConvertV210To8(Source src, Destination dst) const;

    CMResult ConvertFromBytes(Source src, Destination dst) const;
    CMResult Convert8To10_6(Source src, Destination dst) const;
    CMResult Convert8To16(Source src, Destination dst) const;
    CMResult Convert8To2_14(Source src, Destination dst) const;
    CMResult Convert8ToV210(Source src, Destination dst) const;

    CMResult ConvertYCbCrToRgb(Source src, Destination dst) const;

    CMResult Check422() const;
    CMResult CheckV210(size_t bytesOf8Bit, size_t bytesOfV210) const;
    size_t V210LineBytes() const;
    bool IsLuma(size_t sample) const;
    void SetAlpha(Destination words, uint16_t opaque) const;

    Settings settings_;
};

}  // namespace conversion
