// The constants of the YCbCr layouts, and their vector kernels.
//
// A kernel converts as many whole vectors as `samples` holds and returns how many samples that was. The layout's plain
// loop, which is the definition, goes on from there.
#pragma once

#include <cstdint>

#include "conversion/formatter/layouts/YuvLayout.h"

namespace conversion {

namespace yuv2_14 {

// level = (word * gain + offset) >> kShift. The gain is the excursion in codes; the offset, the code of 0 and a half.
struct ToLevel {
    static constexpr int kShift = 6;
    int16_t gain;
    int32_t offset;
};
inline constexpr ToLevel kLumaToLevel{219, (16 << 14) + 32};
inline constexpr ToLevel kChromaToLevel{224, (128 << 14) + 32};

// word = (level * gain - offset) >> kShift. Black, white and the ends of the chroma range come out exact.
struct FromLevel {
    static constexpr int kShift = 17;
    uint16_t gain;
    uint32_t offset;

    // The vector forms work in 16-bit lanes. They split the offset into a lowering of whole words, taken off after the
    // shift, and a rest that is added to the unsigned product; of that sum only the upper half and the carry into it
    // are needed.
    constexpr int Lowering() const { return static_cast<int>(offset >> kShift) + 1; }
    constexpr int Rest() const { return (Lowering() << kShift) - static_cast<int>(offset); }
};
inline constexpr FromLevel kLumaFromLevel{1197 * 32, 4900743 * 32};
inline constexpr FromLevel kChromaFromLevel{37449, 1227067392};

int UnpackSse2(const uint8_t* source, int samples, const Alternating<ToLevel>& scales, uint16_t* stream);
int PackSse2(const uint16_t* stream, int samples, const Alternating<FromLevel>& scales, uint8_t* destination);
// For a processor with AVX2 only.
int UnpackAvx2(const uint8_t* source, int samples, const Alternating<ToLevel>& scales, uint16_t* stream);
int PackAvx2(const uint16_t* stream, int samples, const Alternating<FromLevel>& scales, uint8_t* destination);

}  // namespace yuv2_14

namespace yuv2_8 {

inline constexpr int kPairSamples = 4;  // the samples whose low bits share a byte

int UnpackSse2(ConstRasterRow source, int samples, uint16_t* stream);
// For a processor with AVX2 only.
int UnpackAvx2(ConstRasterRow source, int samples, uint16_t* stream);

}  // namespace yuv2_8

namespace yuv_float {

// In levels.
struct Scale {
    float zero;
    float excursion;
};
inline constexpr Scale kLuma{16 * 256, 219 * 256};
inline constexpr Scale kChroma{128 * 256, 224 * 256};

int UnpackUpwardSse2(const uint8_t* source, int samples, const Alternating<Scale>& scales, uint16_t* stream);
int PackSse2(const uint16_t* stream, int samples, const Alternating<Scale>& scales, uint8_t* destination);

}  // namespace yuv_float

namespace v210 {

inline constexpr int kWordSamples = 3;
inline constexpr int kFieldBits = 10;
inline constexpr int kLevelShift = 16 - kFieldBits;

// From the first field of a word on.
int UnpackSse2(const uint8_t* source, int samples, uint16_t* stream);
int PackSse2(const uint16_t* stream, int samples, uint8_t* destination);
// For a processor with AVX2 only.
int UnpackAvx2(const uint8_t* source, int samples, uint16_t* stream);

}  // namespace v210

}  // namespace conversion
