/*
 * Runs a forward 8x8 transform over consecutive blocks and stores each result in the order its
 * kernel prescribes for the selected output mode, quantised where that mode asks for it. A kernel
 * record couples the transform with its outputs, and one shared loop serves them all. The
 * arguments are checked before the first block, and each block is loaded into a local copy before
 * its result is stored, so source and destination may be the same memory.
 */
#include "conversion/dct/ForwardDct.h"

#include <cmath>

#include "conversion/dct/ForwardKernels.h"

namespace conversion {

// The base class reports success and leaves the destination as it was.
DctResult CForwardDCT::Transform(const int16_t*, int16_t*, uint16_t, const uint8_t*, const QuantDivisors*) const {
    return kDctOk;
}

namespace dct {

using enum ForwardOutput;

constexpr Narrowing kWrap = Narrowing::Wrap, kSaturate = Narrowing::Saturate;

// clang-format off
//                                    transform               outputAtZero     outputAboveOne   needsEnabled
const ForwardKernel kPlainKernelA    {KernelA<kWrap>,         KernelAOrder,    Zigzag,          true};
const ForwardKernel kPlainKernelB    {KernelB<kWrap>,         Natural,         Zigzag,          true};
const ForwardKernel kPlainKernel10Bit{Kernel10Bit<kWrap>,     Natural,         Zigzag,          true};
// Mode 1 still gives plain zigzag here, so flags and divisors are needed in the other modes only.
const ForwardKernel kOptKernelA      {KernelA<kSaturate>,     QuantisedZigzag, QuantisedZigzag, true};
const ForwardKernel kOptKernelB      {KernelB<kSaturate>,     Zigzag,          Zigzag,          false};
const ForwardKernel kOptKernel10Bit  {Kernel10Bit<kSaturate>, NaturalTimes8,   NaturalTimes8,   false};
// clang-format on

namespace {

ForwardOutput OutputOf(const ForwardKernel& kernel, uint16_t zigzagOutput) {
    // The high byte is ignored: 0x0100 counts as mode 0.
    const uint8_t mode = zigzagOutput & 0xFF;
    return mode == 1 ? Zigzag : mode == 0 ? kernel.outputAtZero : kernel.outputAboveOne;
}

// Every flag but kLumaBlock selects the second set, kAbsentBlock included.
const float* DivisorsOf(const QuantDivisors& divisors, uint8_t flag) { return divisors[flag == kLumaBlock ? 0 : 1]; }

// The flags describe one row and are reused for all rows, so checking that many covers the call. A
// null set matters only if some flag selects it.
bool CanQuantise(const uint8_t* blockFlags, int blocksPerRow, const QuantDivisors* divisors) {
    return blockFlags && divisors && std::all_of(blockFlags, blockFlags + blocksPerRow, [&](uint8_t flag) {
               return DivisorsOf(*divisors, flag);
           });
}

// Ties go to even. A quotient that no 32-bit integer holds, such as that of a zero divisor, gives the lowest value.
int16_t Quantise(int16_t coefficient, float divisor) {
    const float quotient = static_cast<float>(coefficient) / divisor;
    // 0 / 0 is NaN, which fails the comparison too. A quotient of 2.5 gives 2, and 40000 saturates
    // to 32767.
    return std::abs(quotient) < 0x1p31F ? Saturate16(static_cast<int32_t>(std::lrint(quotient))) : INT16_MIN;
}

Block Arranged(Block coefficients, ForwardOutput output, const float* divisors) {
    switch (output) {
        case Natural: break;
        case Zigzag: return Reordered(coefficients, kNaturalToZigzag);
        case KernelAOrder: return Reordered(coefficients, kNaturalToKernelAOrder);
        case QuantisedZigzag:
            // Reordering comes first because the divisors are applied by zigzag index.
            coefficients = Reordered(coefficients, kNaturalToZigzag);
            for (int i = 0; i < kBlockSize; ++i) coefficients[i] = Quantise(coefficients[i], divisors[i]);
            break;
        case NaturalTimes8:
            // Wraps rather than saturates: 5000 becomes 40000 - 65536 = -25536.
            for (int16_t& coefficient : coefficients) coefficient = Wrap16(8 * coefficient);
            break;
    }
    return coefficients;
}

}  // namespace

DctResult ForwardTransform::Transform(const int16_t* source, int16_t* destination, uint16_t blockRows,
                                      const uint8_t* blockFlags, const QuantDivisors* divisors) const {
    if (kernel->needsEnabled && !enabled) return kDctNotEnabled;
    if (!source || !destination) return kDctBadArgument;
    if (blockRows == 0 || blocksPerRow <= 0) return kDctOk;
    const ForwardOutput output = OutputOf(*kernel, zigzagOutput);
    const bool quantises = output == QuantisedZigzag;
    if (quantises && !CanQuantise(blockFlags, blocksPerRow, divisors)) return kDctBadArgument;

    for (int row = 0; row < blockRows; ++row) {
        // Blocks are packed without a stride, so both pointers simply run on from row to row.
        for (int column = 0; column < blocksPerRow; ++column, source += kBlockSize, destination += kBlockSize) {
            const float* blockDivisors = quantises ? DivisorsOf(*divisors, blockFlags[column]) : nullptr;
            const Block result = Arranged(kernel->transform(LoadBlock(source)), output, blockDivisors);
            std::memcpy(destination, result.data(), sizeof result);
        }
    }
    return kDctOk;
}

}  // namespace dct
}  // namespace conversion
