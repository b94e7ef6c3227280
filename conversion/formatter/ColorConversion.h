// Converts YCbCr between the Rec. 601 and Rec. 709 matrices, directly on studio-range codes. Neutral chroma changes
// nothing; otherwise each sample gains a correction that is linear in the chroma of its pixel pair.
#pragma once

#include <cstdint>

#include "conversion/formatter/FormatterInfo.h"
#include "conversion/formatter/PlanarRow.h"

namespace conversion {

// In every operation `pixels` is even, results stay within the samples' range, and `out` may be `in`.
class BaseColorConversion {
public:
    // `target` is the matrix wanted; the samples are taken to be in the other one. Anything else converts nothing.
    explicit BaseColorConversion(DF_ColorSpace_t target);

    // The low 12 bits of each word count.
    void ConvertLine601709_10bit(PlanarRow<const uint16_t> in, int pixels, PlanarRow<uint16_t> out) const;

    // Of chroma that is centred on zero.
    struct Correction {
        int16_t cb;
        int16_t cr;
        int rounding;
        int shift;

        constexpr int Of(int blue, int red) const { return (cb * blue + cr * red + rounding) >> shift; }
    };
    struct Matrix {
        Correction y, cb, cr;
    };

protected:
    static constexpr uint16_t kWordMask = 0xFFF;

    void ConvertBytes(PlanarRow<const uint8_t> in, int pixels, PlanarRow<uint8_t> out) const;

    const Matrix& matrix_;
};

// The same results, faster.
class OptColorConversion : public BaseColorConversion {
public:
    using BaseColorConversion::BaseColorConversion;

    void OptConvertLine601709_8bit(PlanarRow<const uint8_t> in, int pixels, PlanarRow<uint8_t> out) const;
    void OptConvertLine601709_10bit(PlanarRow<const uint16_t> in, int pixels, PlanarRow<uint16_t> out) const;

    // In place, at 10-bit precision, on `count` 4:2:2 macroblocks of levels in the layout and resolution of `info`.
    void OptConvertMacroblock601709(const FormatterInfo_t& info, uint16_t* blocks, uint32_t count) const;
};

}  // namespace conversion
