// Chooses the formatter class for a pixel layout, and the class of an 8x8 transform.
//
// Every class has a plain form and a vector ("Opt") form. The two are not interchangeable: they round, limit and
// convert differently. Every x86-64 processor gets the vector forms.
#pragma once

#include <memory>

#include "conversion/formatter/Formatter.h"

namespace conversion {

class CForwardDCT;
class CInverseDCT;

// Whether the vector classes can run. They need SSE2, which is part of x86-64.
constexpr bool CheckSimdSupport() { return true; }

class FormatterFactory {
public:
    bool UsesPlain() const { return usePlain_; }
    void SetUsePlain(bool usePlain) { usePlain_ = usePlain; }

    // For a codec that codes R, G and B blocks instead of YCbCr.
    void SetRgbCodec(bool rgbCodec) { rgbCodec_ = rgbCodec; }

    // The arguments describe the host's raster. Null where no class serves them; may throw std::bad_alloc.
    std::unique_ptr<CDCTInputFormatter> CreateInputFormatter(DF_ComponentType_t componentType,
                                                             DF_ColorSpace_t colorSpace) const;
    std::unique_ptr<CDCTOutputFormatter> CreateOutputFormatter(DF_ComponentType_t componentType,
                                                               DF_Resolution_t resolution, bool tenBitCodec,
                                                               DF_ColorSpace_t colorSpace) const;

    // See conversion/dct/. Every resolution but Full gives the one reduced class. May throw std::bad_alloc.
    std::unique_ptr<CForwardDCT> CreateFDCT_8Bit() const;
    std::unique_ptr<CForwardDCT> CreateFDCT_10Bit() const;
    std::unique_ptr<CInverseDCT> CreateIDCT_8Bit(DF_Resolution_t resolution) const;
    std::unique_ptr<CInverseDCT> CreateIDCT_10Bit(DF_Resolution_t resolution) const;

private:
    bool usePlain_ = !CheckSimdSupport();
    bool rgbCodec_ = false;
};

}  // namespace conversion
