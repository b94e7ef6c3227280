// The arithmetic is that of 32-bit registers. Values are carried in 64 bits and wrapped where they are shifted, which
// comes to the same and leaves no overflow undefined for samples that are out of range.
#include "conversion/dct/ForwardKernels.h"

#include <algorithm>

namespace conversion::dct {
namespace {

template <Narrowing kNarrowing>
int16_t Narrowed(int64_t value) {
    if constexpr (kNarrowing == Narrowing::Saturate) return Wrap16(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
    return Wrap16(value);
}

using Four = std::array<int64_t, 4>;
using Eight = std::array<int64_t, kSide>;

template <Narrowing kNarrowing, typename RowPass, typename ColumnPass>
Block RowsThenColumns(const Block& samples, RowPass rowPass, ColumnPass columnPass) {
    std::array<Eight, kSide> columns;
    for (int y = 0; y < kSide; ++y) {
        Eight row;
        std::copy_n(&samples[kSide * y], kSide, row.begin());
        row = rowPass(row);
        for (int u = 0; u < kSide; ++u) columns[u][y] = row[u];
    }
    Block coefficients;
    for (int u = 0; u < kSide; ++u) {
        const Eight column = columnPass(columns[u], u);
        for (int v = 0; v < kSide; ++v) coefficients[kSide * v + u] = Narrowed<kNarrowing>(column[v]);
    }
    return coefficients;
}

// Each value with its mirror image: the sums hold the even frequencies and the differences the odd ones.
struct Folded {
    explicit Folded(const Eight& x) {
        for (int i = 0; i < 4; ++i) {
            sums[i] = x[i] + x[7 - i];
            differences[i] = x[i] - x[7 - i];
        }
    }
    Four sums, differences;
};

// Lee's factorisation ---------------------------------------------------------------------------------------------

// kCk is 1 / (2 cos(k pi / 16)) in Q14.
constexpr int kC2 = 8867, kC4 = 11585, kC6 = 21407;

// The row pass works in 16 bits, where sums wrap and products are narrowed; the column pass works in 32.
template <typename Register, Narrowing kNarrowing = Narrowing::Wrap>
int64_t Scale(int64_t x, int factor, int bits) {
    const int32_t product = Round32(int64_t{static_cast<Register>(x)} * factor, bits);
    if constexpr (sizeof(Register) == sizeof(int16_t)) return Narrowed<kNarrowing>(product);
    return product;
}

// The 4-point transform, less the weight kC4 of output 2.
template <typename Register, Narrowing kNarrowing = Narrowing::Wrap>
Four Lee4(const Four& x) {
    const int64_t outerSum = static_cast<Register>(x[0] + x[3]);
    const int64_t innerSum = static_cast<Register>(x[1] + x[2]);
    const int64_t outer = Scale<Register, kNarrowing>(x[0] - x[3], kC2, 14);
    const int64_t inner = Scale<Register, kNarrowing>(x[1] - x[2], kC6, 14);
    const int64_t last = Scale<Register, kNarrowing>(outer - inner, kC4, 14);
    return {outerSum + innerSum, outer + inner + last, outerSum - innerSum, last};
}

// The odd frequencies are sums of neighbours in the transform of the scaled differences.
Eight Interleave(const Four& even, const Four& odd) {
    return {even[0], odd[0] + odd[1], even[1], odd[1] + odd[2], even[2], odd[2] + odd[3], even[3], odd[3]};
}

// Gains five fraction bits.
template <Narrowing kNarrowing>
Eight LeeRow(const Eight& samples) {
    const auto scale = [](int64_t x, int factor, int bits) { return Scale<int16_t, kNarrowing>(x, factor, bits); };
    auto [sums, differences] = Folded(samples);
    for (int64_t& sum : sums) sum *= 32;
    Four odd = Lee4<int16_t, kNarrowing>({scale(differences[0], 16705, 10), scale(differences[1], 19705, 10),
                                          scale(differences[2], 29490, 10), scale(differences[3], 20995, 8)});
    odd[2] = scale(odd[2] >> 1, 2 * kC4, 14);  // it has 17 bits
    Eight row = Interleave(Lee4<int16_t, kNarrowing>(sums), odd);
    for (int64_t& value : row) value = Wrap16(value);
    return row;
}

// Works at half scale, and normalises both passes.
Eight LeeColumn(const Eight& column, int u) {
    auto [sums, differences] = Folded(column);
    for (int64_t& sum : sums) sum = Round32(sum, 1);
    Four odd = Lee4<int32_t>({Scale<int32_t>(differences[0], 8352, 15), Scale<int32_t>(differences[1], 9852, 15),
                              Scale<int32_t>(differences[2], 14745, 15), Scale<int32_t>(differences[3], 20995, 14)});
    odd[2] = Scale<int32_t>(odd[2], kC4, 14);
    Eight result = Interleave(Lee4<int32_t>(sums), odd);

    // Frequencies 0 and 4 still lack a weight of 1 / sqrt(2). Ties go up and down in turn, so as not to add a bias.
    constexpr std::array kWeights{16384, kC4, 8191};
    for (int v = 0; v < kSide; ++v) result[v] = Round32(result[v] * kWeights[(u % 4 == 0) + (v % 4 == 0)] - v % 2, 20);
    return result;
}

// Rotations -------------------------------------------------------------------------------------------------------

// cos(k pi / 16) in Q15.
constexpr std::array<int64_t, 8> kCos{32768, 32138, 30274, 27246, 23170, 18205, 12540, 6393};

struct Rotated {
    int64_t first, second;
};

Rotated Rotate(int64_t x, int64_t y, int k) { return {kCos[k] * x + kCos[8 - k] * y, kCos[k] * y - kCos[8 - k] * x}; }

// Two rotations give the odd frequencies. 1 and 7 are `common` plus and minus `opposed`, both sqrt(2) too large.
struct OddTerms {
    int64_t common, opposed, three, five;
};

// `narrow` treats the rotated values; the differences go into 16 bits first.
template <Narrowing kNarrowing, typename Narrow>
OddTerms OddRotations(const Four& differences, Narrow narrow) {
    const auto word = Narrowed<kNarrowing>;
    const Rotated outer = Rotate(word(differences[3]), word(differences[0]), 3);
    const Rotated inner = Rotate(word(differences[2]), word(differences[1]), 1);
    const int64_t a = narrow(outer.first), b = narrow(outer.second), c = narrow(inner.first), d = narrow(inner.second);
    return {.common = b + c, .opposed = a + d, .three = b - c, .five = a - d};
}

template <Narrowing kNarrowing>
OddTerms OddRotations(const Four& differences) {
    return OddRotations<kNarrowing>(differences, [](int64_t x) { return x; });
}

// Frequencies 2 and 6.
template <Narrowing kNarrowing>
Rotated EvenRotation(int64_t outer, int64_t inner) {
    const Rotated rotated = Rotate(Narrowed<kNarrowing>(outer), Narrowed<kNarrowing>(inner), 2);
    return {rotated.first, -rotated.second};
}

// In Q15, not rounded. Frequencies 0, 1, 4 and 7 come out sqrt(2) too large.
template <typename Sum>
Eight RotationRow(const Eight& samples) {
    const auto [sums, differences] = Folded(samples);
    const int64_t outerSum = static_cast<Sum>(sums[0] + sums[3]);
    const int64_t innerSum = static_cast<Sum>(sums[1] + sums[2]);
    // The vector forms narrow the row pass as the plain ones do: the samples are 16-bit words already.
    const auto [two, six] = EvenRotation<Narrowing::Wrap>(sums[0] - sums[3], sums[1] - sums[2]);
    const OddTerms odd = OddRotations<Narrowing::Wrap>(differences);
    return {kCos[0] * (outerSum + innerSum),
            odd.common + odd.opposed,
            two,
            odd.three,
            kCos[0] * (outerSum - innerSum),
            odd.five,
            six,
            odd.common - odd.opposed};
}

// What a column pass multiplies by to take out the factors of sqrt(2), in Q15.
struct ColumnWeights {
    explicit ColumnWeights(int u)
        : tooLarge(u == 0 || u == 1 || u == 4 || u == 7),
          ofLarge(tooLarge ? 16383 : kCos[4]),
          ofOthers(tooLarge ? kCos[4] : 32767) {}

    bool tooLarge;  // the whole column, from the row pass
    int64_t ofLarge;
    int64_t ofOthers;
};

template <Narrowing kNarrowing>
Eight RotationColumn8Bit(const Eight& column, int u) {
    const auto word = [](int64_t x, int bits) -> int64_t { return Narrowed<kNarrowing>(Round32(x, bits)); };
    auto [sums, differences] = Folded(column);
    for (int64_t& difference : differences) difference = Round32(difference, 13);
    const int64_t outerSum = sums[0] + sums[3], innerSum = sums[1] + sums[2];
    const auto [two, six] = EvenRotation<kNarrowing>(Round32(sums[0] - sums[3], 13), Round32(sums[1] - sums[2], 13));
    const OddTerms odd = OddRotations<kNarrowing>(differences);

    const ColumnWeights weights(u);
    const auto halved = [&](int64_t x) -> int64_t {
        return weights.tooLarge ? Shift32(x, 1) : kCos[4] * word(Shift32(x, 1), 14);
    };
    // The vector form keeps only the low bits of frequencies 0 and 4, so that it agrees with the plain one on samples
    // of twice the range.
    const auto lowWord = [](int64_t x, int bits) -> int64_t { return Wrap16(Round32(x, bits)); };
    Eight result{weights.ofLarge * lowWord(outerSum + innerSum, 13),
                 halved(odd.common) + halved(odd.opposed),
                 weights.ofOthers * word(two, 15),
                 weights.ofOthers * word(odd.three, 15),
                 weights.ofLarge * lowWord(outerSum - innerSum, 13),
                 weights.tooLarge ? kCos[4] * word(odd.five, 15) : odd.five,
                 weights.ofOthers * word(six, 15),
                 halved(odd.common) - halved(odd.opposed)};
    for (int64_t& value : result) value = Round32(value, 19);
    return result;
}

// The same with two more bits in the samples, made room for by halving every sum.
template <Narrowing kNarrowing>
Eight RotationColumn10Bit(const Eight& column, int u) {
    const auto half = [](int64_t x) -> int64_t { return Round32(x, 1); };
    auto [sums, differences] = Folded(column);
    for (int64_t& sum : sums) sum = half(sum);
    for (int64_t& difference : differences) difference = Round32(difference, 14);
    const int64_t outerSum = half(sums[0] + sums[3]), innerSum = half(sums[1] + sums[2]);
    const auto [two, six] = EvenRotation<kNarrowing>(Round32(sums[0] - sums[3], 14), Round32(sums[1] - sums[2], 14));
    const OddTerms odd = OddRotations<kNarrowing>(differences, half);

    const ColumnWeights weights(u);
    const auto weighted = [](int64_t weight, int64_t x, int bits) { return Shift32(weight * Round32(x, bits), 2); };
    const auto halved = [&](int64_t x) -> int64_t {
        return weights.tooLarge ? Shift32(x, 1) : Shift32(kCos[4] * Round32(Shift32(x, 1), 13), 1);
    };
    Eight result{weighted(weights.ofLarge, outerSum + innerSum, 11),
                 halved(odd.common) + halved(odd.opposed),
                 weighted(weights.ofOthers, two, 13),
                 weighted(weights.ofOthers, odd.three, 13),
                 weighted(weights.ofLarge, outerSum - innerSum, 11),
                 weights.tooLarge ? weighted(kCos[4], odd.five, 13) : odd.five,
                 weighted(weights.ofOthers, six, 13),
                 halved(odd.common) - halved(odd.opposed)};
    for (int64_t& value : result) value = Round32(value, 17);
    return result;
}

}  // namespace

template <Narrowing kNarrowing>
Block KernelA(const Block& samples) {
    return RowsThenColumns<kNarrowing>(samples, LeeRow<kNarrowing>, LeeColumn);
}

template <Narrowing kNarrowing>
Block KernelB(const Block& samples) {
    return RowsThenColumns<kNarrowing>(samples, RotationRow<int32_t>, RotationColumn8Bit<kNarrowing>);
}

template <Narrowing kNarrowing>
Block Kernel10Bit(const Block& samples) {
    return RowsThenColumns<kNarrowing>(samples, RotationRow<int16_t>, RotationColumn10Bit<kNarrowing>);
}

template Block KernelA<Narrowing::Wrap>(const Block&);
template Block KernelA<Narrowing::Saturate>(const Block&);
template Block KernelB<Narrowing::Wrap>(const Block&);
template Block KernelB<Narrowing::Saturate>(const Block&);
template Block Kernel10Bit<Narrowing::Wrap>(const Block&);
template Block Kernel10Bit<Narrowing::Saturate>(const Block&);

}  // namespace conversion::dct
