/*
 * Supplies what tests of the inverse DCT need: an exact transform in double precision, blocks to
 * feed in, and a wrapper around the transform objects of FormatterFactory. Blocks are built in
 * natural order, with vertical frequency v and horizontal frequency u at 8 * v + u, and Stored
 * rearranges them into the order a transform takes. Inverse::Words runs the transform, and
 * Inverse::Samples puts its output into picture order and scale, the same terms in which
 * ExactSample gives the exact value.
 */
#include "tests/conversion/dct/DctRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "conversion/formatter/FormatterFactory.h"

namespace conversion::dct_test {
namespace {

// Positions run from 0 to 7.5 in half steps, so a value between two samples can be asked for.
// Position 2.5 is entry 5, the cosine of 6k pi / 16, which equals the usual (2x + 1)k pi / 16. The
// divisor makes the basis orthonormal.
double Basis(int frequency, double position) {
    static const auto kByHalfPosition = [] {
        std::array<std::array<double, 16>, 8> table{};
        for (int k = 0; k < 8; ++k)
            for (int i = 0; i < 16; ++i)
                table[k][i] = std::cos((i + 1) * k * std::numbers::pi / 16) / std::sqrt(k ? 4 : 8);
        return table;
    }();
    return kByHalfPosition[frequency][static_cast<int>(2 * position)];
}

// Ranks each place by diagonal first, then by row on odd diagonals and by column on even ones; the
// index is the number of lower ranks. (0,1) ranks 8 and (1,0) ranks 9, which makes them 1 and 2.
int ZigzagIndex(int v, int u) {
    const auto rank = [](int row, int column) { return 8 * (row + column) + ((row + column) % 2 ? row : column); };
    int earlier = 0;
    for (int i = 0; i < 64; ++i) earlier += rank(i / 8, i % 8) < rank(v, u);
    return earlier;
}

}  // namespace

// Transforms the rows first and then the columns of that result, which equals the full
// two-dimensional sum.
std::array<double, 64> ExactDct(const Block& samples) {
    std::array<double, 64> rows{}, coefficients{};
    for (int i = 0; i < 64; ++i)
        for (int x = 0; x < 8; ++x) rows[i] += samples[i / 8 * 8 + x] * Basis(i % 8, x);
    for (int i = 0; i < 64; ++i)
        for (int y = 0; y < 8; ++y) coefficients[i] += rows[8 * y + i % 8] * Basis(i / 8, y);
    return coefficients;
}

// Only horizontal frequencies below `bandwidth` count, while all eight vertical ones do. A
// fractional x gives a value between two columns.
double ExactSample(const Block& coefficients, int y, double x, int bandwidth) {
    double sample = 0;
    for (int u = 0; u < bandwidth; ++u) {
        double column = 0;
        for (int v = 0; v < 8; ++v) column += coefficients[8 * v + u] * Basis(v, y);
        sample += column * Basis(u, x);
    }
    return sample;
}

// Ties go up for either sign: 2.5 becomes 3 and -2.5 becomes -2.
Block RoundedDct(const Block& samples) {
    const auto exact = ExactDct(samples);
    Block coefficients;
    // Exact ties are common, and must not depend on the last bit of a cosine.
    for (int i = 0; i < 64; ++i) coefficients[i] = static_cast<int16_t>(std::floor(exact[i] + 0.5000001));
    return coefficients;
}

// Returns 900 blocks with values from -amplitude to amplitude - 1. The seed is the amplitude, so
// each call with the same amplitude gives the same blocks.
std::vector<Block> TestPictures(int amplitude) {
    const auto extreme = [&](uint32_t bit) { return static_cast<int16_t>(bit & 1 ? amplitude - 1 : -amplitude); };
    std::mt19937 random(amplitude);
    std::vector<Block> pictures;
    for (int round = 0; round < 300; ++round) {
        // The first pattern alternates in every column and is inverted half way down.
        const uint32_t rows = round ? random() : 0xF0, columns = round ? random() : 0xAA;
        Block noise, speckle, pattern;
        for (int i = 0; i < 64; ++i) {
            // The subtraction wraps in unsigned arithmetic, and the cast to 16 bits brings the
            // negative value back.
            noise[i] = static_cast<int16_t>(random() % (2 * amplitude) - amplitude);
            speckle[i] = extreme(random());
            // The shifts bind tighter than the exclusive or, and `extreme` looks only at the
            // lowest bit, so each sample combines one row bit with one column bit.
            pattern[i] = extreme(rows >> i / 8 ^ columns >> i % 8);
        }
        pictures.insert(pictures.end(), {noise, speckle, pattern});
    }
    return pictures;
}

Block Sparse(std::initializer_list<Entry> entries) {
    Block block{};
    for (const Entry& entry : entries) block[entry.index] = static_cast<int16_t>(entry.value);
    return block;
}

Block Flat(int value) {
    Block block;
    block.fill(static_cast<int16_t>(value));
    return block;
}

// Both orders other than zigzag are transposed and have v bit-reversed; Transform reverses u as
// well. For v = 1 and u = 3, natural index 11, Transform gives 8 * 6 + 4 = 52 and the remaining
// order 8 * 3 + 4 = 28.
Block Stored(const Block& natural, Order order) {
    constexpr std::array kReversed{0, 4, 2, 6, 1, 5, 3, 7};
    if (order == Order::Natural) return natural;
    Block stored;
    for (int i = 0; i < 64; ++i) {
        const int v = i / 8, u = i % 8;
        const int row = order == Order::Transform ? kReversed[u] : u;
        stored[order == Order::Zigzag ? ZigzagIndex(v, u) : 8 * row + kReversed[v]] = natural[i];
    }
    return stored;
}

std::ostream& operator<<(std::ostream& out, const Class& id) {
    return out << (id.form == Form::Plain ? "plain " : "vector ") << id.bits << "-bit "
               << (id.size == Size::Full ? "full" : "reduced");
}

Inverse::Inverse(Class classId) : id(classId) {
    FormatterFactory factory;
    factory.SetUsePlain(id.form == Form::Plain);
    const DF_Resolution_t resolution = id.size == Size::Full ? DF_Resolution_t::Full : DF_Resolution_t::Half;
    object = id.bits == 8 ? factory.CreateIDCT_8Bit(resolution) : factory.CreateIDCT_10Bit(resolution);
    object->enabled = object->naturalOrderInput = object->clampCoefficients = 1;
    object->reductionFactor = 2;
    object->singleField = 0;
}

Values Inverse::Words(const Block& stored, uint8_t flag) const {
    // The transform works on a copy, since one variant overwrites its input. The filler in `words`
    // shows whether the output was written.
    Block coefficients = stored, words = Flat(kUntouched);
    const BlockFlags flags{flag};
    EXPECT_EQ(object->Transform(coefficients.data(), words.data(), 1, &flags, &layout), kDctOk) << id;
    // This variant works in place: its result is in the coefficients and the output stays
    // untouched. The others must leave their input as it was.
    if (id.form == Form::Plain && id.bits == 10 && id.size == Size::Reduced) {
        EXPECT_EQ(words, Flat(kUntouched));
        words = coefficients;
    } else {
        EXPECT_EQ(coefficients, stored) << id;
    }
    return {words.begin(), words.end()};
}

Values Inverse::Samples(const Block& stored, uint8_t flag) const {
    const Values words = Words(stored, flag);
    Values samples;
    for (int y = 0; y < 8; ++y) {
        const bool full = id.size == Size::Full;
        // Reduced output has eight rows of four words, the even rows first and the odd ones from
        // word 16. Row 5 starts at 16 + 4 * 2 = 24.
        const int first = full ? 8 * y : 16 * (y % 2) + 4 * (y / 2);
        for (int x = 0; x < (full ? 8 : 4); ++x) samples.push_back(words[first + x] / id.WordScale());
    }
    return samples;
}

}  // namespace conversion::dct_test
