#include "conversion/dct/InverseKernels.h"

#include "conversion/dct/InversePasses.h"

namespace conversion::dct {
namespace {

struct OneLane {
    using Value = int32_t;
    static constexpr int kCount = 1;

    static Value Splat(int32_t value) { return value; }
    static Value Load(const int32_t* from) { return *from; }
    static void Store(int32_t* to, Value value) { *to = value; }

    template <size_t kWidth>
    static void StoreTransposed(int32_t* to, const std::array<Value, kWidth>& values) {
        std::copy(values.begin(), values.end(), to);
    }
};

// Nothing overflows. The products need their 64 bits: blocks of black and white take them beyond 32.
struct WideLane : OneLane {
    static Value Keep(Value x) { return x; }
    static Value Rounded(int64_t x, Value factor, int bits) {
        return static_cast<Value>((x * factor + (1 << (bits - 1))) >> bits);
    }
    static Value High(int64_t x, Value factor) { return static_cast<Value>(x * factor >> 16); }
};

// Values wrap at 16 bits and products at 32.
struct WordLane : OneLane {
    static Value Keep(Value x) { return Wrap16(x); }
    static Value Rounded(int64_t x, Value factor, int bits) { return Round32(x * factor, bits); }
    static Value High(int64_t x, Value factor) { return Shift32(x * factor, 16); }
};

// The same with a quarter added to each upper half.
struct NudgedWordLane : WordLane {
    static Value High(int64_t x, Value factor) { return Shift32(x * factor + (1 << 14), 16); }
};

int32_t WrappingPrescale(int32_t x, int32_t weight) { return WordLane::Rounded(x, weight, 15); }

// Ties go up on even lines and down on odd ones. Residuals are rounded with a quarter in place of a half.
HalfBlock HalfLuma8(const WideBlock& coefficients, Signal signal) {
    constexpr int kOne = 1 << kLuma8.fractionBits;
    const int32_t bias = signal == Signal::Samples ? kLevel8 * kOne + kOne / 2 : kOne / 4;
    HalfBlock values = HalfPasses<WordLane, kLuma8>(coefficients, kLumaPrescale, 0);
    for (int i = 0; i < kSide * kHalfSide; ++i)
        values[i] = (values[i] + bias - i / kHalfSide % 2) >> kLuma8.fractionBits;
    return values;
}

}  // namespace

WideBlock InverseFull8(const WideBlock& coefficients) {
    const auto prescale = [](int32_t x, int32_t weight) { return WordLane::Keep(WrappingPrescale(x, weight)); };
    const auto pass = [](const Eight<WordLane>& values) { return LeeInverse8<RoundedProducts<WordLane>>(values); };
    return RowsThenColumns<WordLane, kSide>(coefficients, kPrescale, prescale, pass, pass);
}

WideBlock InverseFull10(const WideBlock& coefficients) {
    return FullPasses10<WideLane>(coefficients, WrappingPrescale, WideLane::Keep);
}

HalfBlock InverseHalf8(const WideBlock& coefficients, bool luma, Signal signal) {
    if (luma) return HalfLuma8(coefficients, signal);
    return HalfResolution<NudgedWordLane, kChroma8>(coefficients, kPrescale, signal == Signal::Samples ? kLevel8 : 0);
}

HalfBlock InverseHalf10(const WideBlock& coefficients, bool luma, Signal signal) {
    return HalfResolution10<WideLane>(coefficients, luma, signal, kPrescale);
}

}  // namespace conversion::dct
