/*
 * Computes the inverse transforms with SSE2, on four 32-bit or eight 16-bit lanes at a time.
 * LongLanes and WordLanes supply the operations that the shared pass and factorisation templates
 * are written against. The full 8-bit kernel runs both passes here on words and widens only the
 * result, while the other kernels hand LongLanes to the shared passes.
 */
#include "conversion/dct/InverseKernels.h"
#include "conversion/dct/InversePasses.h"
#include "conversion/formatter/Sse2.h"

namespace conversion::dct {
namespace {

// The vector types of the compiler have operators, and unsigned lanes wrap.
using Longs = int32_t __attribute__((vector_size(16)));
using Words = uint16_t __attribute__((vector_size(16)));

template <typename Vector>
__m128i Raw(Vector vector) {
    return reinterpret_cast<__m128i>(vector);
}
Longs AsLongs(__m128i raw) { return reinterpret_cast<Longs>(raw); }
Words AsWords(__m128i raw) { return reinterpret_cast<Words>(raw); }

// Each word fills both halves of its lane, and the arithmetic shift leaves it sign-extended: -3
// becomes 0xFFFDFFFD and then -3 again.
Longs WidenLow(__m128i words) { return AsLongs(_mm_unpacklo_epi16(words, words)) >> 16; }
Longs WidenHigh(__m128i words) { return AsLongs(_mm_unpackhi_epi16(words, words)) >> 16; }

std::array<Longs, 2> Interleave(Longs a, Longs b) {
    return {AsLongs(_mm_unpacklo_epi32(Raw(a), Raw(b))), AsLongs(_mm_unpackhi_epi32(Raw(a), Raw(b)))};
}
std::array<Words, 2> Interleave(Words a, Words b) {
    return {AsWords(_mm_unpacklo_epi16(Raw(a), Raw(b))), AsWords(_mm_unpackhi_epi16(Raw(a), Raw(b)))};
}

// Each perfect shuffle moves one bit of an element's row number into its lane number.
template <typename Vector, size_t kRows>
std::array<Vector, kRows> Transposed(std::array<Vector, kRows> rows) {
    // Eight rows take three rounds and four take two, so kRows must be a power of two.
    for (size_t moved = 1; moved < kRows; moved *= 2) {
        const std::array<Vector, kRows> before = rows;
        for (size_t i = 0; i < kRows / 2; ++i) {
            const auto [low, high] = Interleave(before[i], before[i + kRows / 2]);
            rows[2 * i] = low;
            rows[2 * i + 1] = high;
        }
    }
    return rows;
}

// Four 32-bit lanes with exact products. SSE2 multiplies only words, so an operand is split in two.
//
// The reduced kernels use them too: their operands leave 16 bits on blocks of high contrast.
struct LongLanes {
    using Value = Longs;
    static constexpr int kCount = 4;

    static Value Splat(int32_t value) { return AsLongs(_mm_set1_epi32(value)); }
    static Value Load(const int32_t* from) { return AsLongs(sse2::Load(from)); }
    static void Store(int32_t* to, Value value) { sse2::Store(to, Raw(value)); }

    template <size_t kWidth>
    static void StoreTransposed(int32_t* to, const std::array<Value, kWidth>& values) {
        for (size_t x = 0; x < kWidth; x += kCount) {
            const auto rows = Transposed(std::array{values[x], values[x + 1], values[x + 2], values[x + 3]});
            for (size_t y = 0; y < kCount; ++y) Store(to + kWidth * y + x, rows[y]);
        }
    }

    static Value Keep(Value x) { return x; }
    // Splits x so that both parts fit the signed words of MultiplyAdd, which needs x >> bits
    // within 16 bits and a factor below 32768. For x = 100000, factor 16384 and 15 bits, the parts
    // 3 and 1696 give 49152 + 848 = 50000.
    static Value Rounded(Value x, Value factor, int bits) {
        const Value fraction = x & ((1 << bits) - 1);
        return MultiplyAdd(x >> bits, factor) + ((MultiplyAdd(fraction, factor) + (1 << (bits - 1))) >> bits);
    }
    // The upper word of x is multiplied as signed and the lower as unsigned, so the sum rounds
    // down: x = -1 and factor 16384 give -16384 + 16383 = -1.
    static Value High(Value x, Value factor) {
        return MultiplyAdd(x, factor << 16) + AsLongs(_mm_mulhi_epu16(Raw(x), Raw(factor)));
    }

private:
    static Value MultiplyAdd(Value a, Value b) { return AsLongs(_mm_madd_epi16(Raw(a), Raw(b))); }
};

// Eight 16-bit lanes. Sums wrap and products saturate.
struct WordLanes {
    using Value = Words;

    static Value Splat(int value) { return AsWords(_mm_set1_epi16(Wrap16(value))); }
    static Value Keep(Value x) { return x; }
    static Value Rounded(Value x, Value factor, int bits) {
        // Pairing x with 1 lets one multiply-add round as well: (100 * 23170 + 16384) >> 15 is 71.
        // The factor is equal in all lanes, so one interleaved half serves both products.
        const __m128i terms = Raw(Interleave(factor, Splat(1 << (bits - 1)))[0]);
        const auto [low, high] = Interleave(x, Splat(1));
        return AsWords(_mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(Raw(low), terms), bits),
                                       _mm_srai_epi32(_mm_madd_epi16(Raw(high), terms), bits)));
    }
};

// The upper half of a signed product cannot carry a weight above 1/2, so these are what each weight lacks of 1, in Q16.
constexpr Block kPrescaleShortfall = [] {
    const WideBlock wide = PrescaleWeights(8, 19200, 32767);
    Block words{};
    std::copy(wide.begin(), wide.end(), words.begin());
    return words;
}();

constexpr WideBlock kChromaPrescale = PrescaleWeights(32764, 23168, 16384);

// Subtracts the shortfall instead of multiplying by the weight. Doubling keeps one more bit of the
// product but limits coefficients to -16384 to 16383. With shortfall 19200, 1000 gives (2000 -
// 585) >> 1 = 707.
Words PrescaledRow(const Block& coefficients, int row) {
    const __m128i doubled = _mm_slli_epi16(sse2::Load(&coefficients[kSide * row]), 1);
    const __m128i excess = _mm_mulhi_epi16(doubled, sse2::Load(&kPrescaleShortfall[kSide * row]));
    return AsWords(_mm_srai_epi16(_mm_sub_epi16(doubled, excess), 1));
}

}  // namespace

WideBlock InverseFull8Sse2(const Block& coefficients) {
    using Arithmetic = RoundedProducts<WordLanes>;
    Eight<WordLanes> frequencies;
    for (int u = 0; u < kSide; ++u) frequencies[u] = PrescaledRow(coefficients, BitReversed(u));
    // The first pass combines horizontal frequencies, with a vertical one in each lane.
    // Transposing makes each vector a vertical frequency, still in TransformOrder, hence the
    // reordering before the second pass.
    const Eight<WordLanes> rows = Transposed(LeeInverse8<Arithmetic>(frequencies));
    for (int v = 0; v < kSide; ++v) frequencies[v] = rows[BitReversed(v)];
    const Eight<WordLanes> lines = LeeInverse8<Arithmetic>(frequencies);

    WideBlock samples;
    for (int y = 0; y < kSide; ++y) {
        LongLanes::Store(&samples[kSide * y], WidenLow(Raw(lines[y])));
        LongLanes::Store(&samples[kSide * y + kHalfSide], WidenHigh(Raw(lines[y])));
    }
    return samples;
}

WideBlock InverseFull10Sse2(const WideBlock& coefficients) {
    const auto prescale = [](Longs x, Longs weight) { return LongLanes::Rounded(x, weight, 15); };
    // Clamps to 16 bits between the passes, so that 40000 becomes 32767.
    const auto saturate = [](Longs x) { return WidenLow(_mm_packs_epi32(Raw(x), Raw(x))); };
    return FullPasses10<LongLanes>(coefficients, prescale, saturate);
}

HalfBlock InverseHalf8Sse2(const WideBlock& coefficients, bool luma) {
    // Level and rounding enter as one bias, (2 * 128 + 1) << 5 = 8224, which is 128.5 at six
    // fraction bits. kOptLuma8 differs from kLuma8 only in losing no bit at kOddMiddle of the
    // column pass.
    return luma ? HalfResolution<LongLanes, kOptLuma8>(coefficients, kLumaPrescale, kLevel8)
                : HalfResolution<LongLanes, kChroma8>(coefficients, kChromaPrescale, kLevel8);
}

HalfBlock InverseHalf10Sse2(const WideBlock& coefficients, bool luma, Signal signal) {
    return HalfResolution10<LongLanes>(coefficients, luma, signal, kChromaPrescale);
}

}  // namespace conversion::dct
