// The decode flags, which trade exactness for speed. With all bits set, decoding is exact.
#pragma once

#include <cstdint>

namespace decoder {

struct DecodeFlags {
    uint32_t bits = 0xFFFFFFFF;

    // Bits 0-1: 0 deblocks nothing, 1 and 2 only reference pictures, 3 everything.
    bool Deblocks(bool isReference) const { return (bits & 3) == 3 || ((bits & 3) != 0 && isReference); }
    // Bit 3: two fields make one frame. Otherwise each field is a frame of its own.
    bool PairsFields() const { return (bits & 8) != 0; }
    // Bits 4-6 and 7-9: the levels for SelectLumaInterpKernels.
    unsigned SingleListLevel() const { return (bits >> 4) & 7; }
    unsigned BiPredictiveLevel() const { return (bits >> 7) & 7; }
};

}  // namespace decoder
