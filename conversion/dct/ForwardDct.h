// The forward 8x8 transforms: level-shifted samples in, coefficients of the orthonormal DCT-II out. F(0, 0) is eight
// times the mean, and every coefficient is one of the two integers nearest to its exact value.
//
// FormatterFactory makes the objects, and their owner fills the members. Transform only reads them, so threads may
// share an object.
#pragma once

#include <array>
#include <cstdint>

#include "conversion/dct/Block.h"
#include "conversion/dct/DctResult.h"

namespace conversion {

// 64 divisors in zigzag order for the blocks flagged 1 (luma), and 64 for the others.
using QuantDivisors = std::array<const float*, 2>;

class CForwardDCT {
public:
    virtual ~CForwardDCT() = default;

    // Transforms `blockRows` x `blocksPerRow` blocks of 64 values. `destination` may be `source`, and neither needs
    // to be aligned. Only a quantised output reads `divisors`, and `blockFlags`, one byte for each block of a row.
    virtual DctResult Transform(const int16_t* source, int16_t* destination, uint16_t blockRows,
                                const uint8_t* blockFlags, const QuantDivisors* divisors) const;

    // 1 chooses kernel B and any other value kernel A. The 10-bit classes have only one kernel.
    virtual DctResult SelectKernel(int32_t choice) = 0;

    uint16_t zigzagOutput = 1;  // a low byte of 1 gives the zigzag order; ForwardKernel says what the others give
    int32_t blocksPerRow = 0;
    uint32_t enabled = 0;
};

namespace dct {

enum class ForwardOutput { Zigzag, Natural, KernelAOrder, QuantisedZigzag, NaturalTimes8 };

struct ForwardKernel {
    Block (*transform)(const Block& samples);
    ForwardOutput outputAtZero;  // by the low byte of `zigzagOutput`
    ForwardOutput outputAboveOne;
    bool needsEnabled;
};

extern const ForwardKernel kPlainKernelA, kPlainKernelB, kPlainKernel10Bit;
extern const ForwardKernel kOptKernelA, kOptKernelB, kOptKernel10Bit;

class ForwardTransform : public CForwardDCT {
public:
    DctResult Transform(const int16_t* source, int16_t* destination, uint16_t blockRows, const uint8_t* blockFlags,
                        const QuantDivisors* divisors) const override;

    const ForwardKernel* kernel;

protected:
    explicit ForwardTransform(const ForwardKernel& initial) : kernel(&initial) {}
};

template <const ForwardKernel& kKernelA, const ForwardKernel& kKernelB = kKernelA>
class ForwardClass final : public ForwardTransform {
public:
    ForwardClass() : ForwardTransform(kKernelA) {}

    DctResult SelectKernel(int32_t choice) override {
        kernel = choice == 1 ? &kKernelB : &kKernelA;  // NOLINT(bugprone-branch-clone): some classes have one kernel
        return kDctOk;
    }
};

}  // namespace dct

// Samples are -128..127 or -512..511. Others are accepted, and their coefficients mean nothing: where a value goes
// into 16 bits the plain classes keep its low bits and the vector classes saturate.
using CBaseFDCT_8Bit_FullRes_IEEE = dct::ForwardClass<dct::kPlainKernelA, dct::kPlainKernelB>;
using COptFDCT_8Bit_FullRes_IEEE = dct::ForwardClass<dct::kOptKernelA, dct::kOptKernelB>;
using CBaseFDCT_10Bit_FullRes_IEEE = dct::ForwardClass<dct::kPlainKernel10Bit>;
using COptFDCT_10Bit_FullRes_IEEE = dct::ForwardClass<dct::kOptKernel10Bit>;

}  // namespace conversion
