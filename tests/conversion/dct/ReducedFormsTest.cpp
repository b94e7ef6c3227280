// The words and bytes that the reduced classes derive from the eight lines of four samples.
#include <gtest/gtest.h>

#include <functional>

#include "tests/conversion/dct/DctRig.h"

namespace conversion::dct_test {
namespace {

// Checks what the inverse transforms leave in a block's word buffer, and in a picture, at half and
// quarter resolution. Forms runs one noise block at factor 2 and keeps the samples; most expected
// values are built from these by picking columns or averaging squares, so the half result is the
// yardstick for the quarter forms. ExpectBuffer compares the whole buffer, ExpectPicture the bytes
// of a picture, and Expanded serves the residual tests. Only the last test feeds a given
// coefficient instead of noise.
enum class Unit { Frame, OddField, Field };  // a whole frame unit, the odd lines of one, or a field unit

// The shift rounds towards minus infinity, not towards zero as a division would. This matters for
// 10-bit residuals, which can be negative: Down(-3, -2) is -3 and Up(-3, -2) is -2.
int Down(int a, int b) { return (a + b) >> 1; }
int Up(int a, int b) { return (a + b + 1) >> 1; }

Values operator+(Values a, const Values& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One block of noise in one class, and its words at half resolution.
class Forms {
public:
    // Members are initialised in the order of their declaration, and samples_ has to stay last:
    // Object reads id_, and Samples needs the finished stored_.
    Forms(Class id, uint8_t flag)
        : id_(id),
          flag_(flag),
          stored_(Stored(RoundedDct(TestPictures(id.Level() / 4)[3]), Order::Transform)),
          samples_(Object(2, Unit::Frame).Samples(stored_, flag)) {}

    int Word(int y, int x) const { return samples_[4 * y + x] * id_.WordScale(); }
    Values Line(int y) const { return {Word(y, 0), Word(y, 1), Word(y, 2), Word(y, 3)}; }
    Values Picked(int y) const { return {Word(y, 0), Word(y, 2)}; }
    // Gives one value for columns 0 and 1 and one for columns 2 and 3. `mean` gets the left column
    // first, upper word before lower, which matters for means that round in steps.
    Values Squares(int y, int below, const std::function<int(int, int, int, int)>& mean) const {
        return {mean(Word(y, 0), Word(below, 0), Word(y, 1), Word(below, 1)),
                mean(Word(y, 2), Word(below, 2), Word(y, 3), Word(below, 3))};
    }
    Values Means(int y, int below) const {
        return Squares(y, below, [](int a, int b, int c, int d) { return (a + b + c + d) / 4; });
    }
    Values VerticalMeans(int y, int below) const {
        Values means = Line(y);
        for (int x = 0; x < 4; ++x) means[x] = Down(means[x], Word(below, x));
        return means;
    }

    // The words after `start` are not written.
    void ExpectBuffer(uint32_t factor, Unit unit, const Values& start) const {
        // A run with flag 0 supplies the words expected behind `start`, so a write that goes too
        // far fails as well as a wrong value. An empty `start` demands that the run changes
        // nothing.
        const Values before = Before();
        EXPECT_EQ(Object(factor, unit).Words(stored_, flag_),
                  start + Values(before.begin() + start.size(), before.end()))
            << id_ << ", factor " << factor << ", unit " << static_cast<int>(unit);
    }

    // Given as words, line after line.
    void ExpectPicture(uint32_t factor, Unit unit, Values expected) const {
        const Inverse inverse = Object(factor, unit);
        inverse->outputLayout = OutputLayout::Planar;
        inverse->pictureWidth = flag_ == kLuma ? 8 : 16;  // no gaps between the block's lines
        Block coefficients = stored_;
        std::vector<uint8_t> picture(32, 0);
        const BlockFlags flags{flag_};
        ASSERT_EQ(inverse->Transform(coefficients.data(), picture.data(), 1, &flags, &inverse.layout), kDctOk);
        for (int& word : expected) word >>= 6;
        // Pads with zeros to the size of the picture, which began as zeros, so the bytes behind
        // the result must be untouched.
        expected.resize(picture.size());
        EXPECT_EQ(Values(picture.begin(), picture.end()), expected)
            << id_ << ", factor " << factor << ", unit " << static_cast<int>(unit);
    }

    Values Before() const { return Object(2, Unit::Frame).Words(stored_, 0); }

    Values Expanded(uint32_t factor, DF_BufferFieldOrder_t structure = DF_BufferFieldOrder_t::Field2Only) const {
        const Inverse inverse = Object(factor, Unit::Frame);
        inverse->residualOutput = 1;
        inverse->pictureStructure = structure;
        return inverse.Words(stored_, flag_);
    }

private:
    Inverse Object(uint32_t factor, Unit unit) const {
        Inverse inverse(id_);
        inverse->naturalOrderInput = 0;
        inverse->reductionFactor = factor;
        inverse->singleField = unit != Unit::Frame;
        inverse->pictureStructure = DF_BufferFieldOrder_t::OddLinesOnly;
        inverse.layout.field = unit == Unit::Field;
        return inverse;
    }

    Class id_;
    uint8_t flag_;
    Block stored_;
    Values samples_;
};

TEST(ReducedForms, HalfResolutionKeepsEightLinesOrOneField) {
    for (const Class id : kReducedClasses) {
        for (const uint8_t flag : {kLuma, kChroma}) {
            const Forms f(id, flag);
            // A field unit sorts its buffer by field, even lines in words 0 to 15 and odd ones in
            // 16 to 31, while the picture gets the lines in natural order.
            const Values even = f.Line(0) + f.Line(2) + f.Line(4) + f.Line(6);
            const Values odd = f.Line(1) + f.Line(3) + f.Line(5) + f.Line(7);
            Values all;
            for (int y = 0; y < 8; ++y) all = all + f.Line(y);
            f.ExpectBuffer(2, Unit::Field, even + odd);
            f.ExpectBuffer(2, Unit::OddField, odd);
            f.ExpectPicture(2, Unit::Field, all);
            f.ExpectPicture(2, Unit::OddField, odd);
        }
    }
}

TEST(ReducedForms, PlainQuarterLiesOverTheHalfResult) {
    for (const Class id : {kPlainHalf8, kPlainHalf10}) {
        const Forms c(id, kChroma), l(id, kLuma);
        const auto odd = [](const Forms& f) { return f.Line(1) + f.Line(3) + f.Line(5) + f.Line(7); };
        for (const Unit unit : {Unit::Frame, Unit::Field}) {
            c.ExpectBuffer(4, unit,
                           c.Picked(0) + c.Picked(4) + c.Line(2) + c.Picked(2) + c.Picked(6) + c.Line(6) + odd(c));
            l.ExpectBuffer(4, unit,
                           l.Means(0, 1) + l.Means(4, 5) + l.VerticalMeans(4, 5) + l.Means(2, 3) + l.Means(6, 7) +
                               l.VerticalMeans(6, 7) + odd(l));
        }
        c.ExpectBuffer(4, Unit::OddField, c.Picked(1) + c.Picked(5) + c.Line(3) + c.Line(5) + c.Line(7));
        l.ExpectBuffer(4, Unit::OddField,
                       l.Means(1, 3) + l.Means(5, 7) + l.VerticalMeans(5, 7) + l.Line(5) + l.Line(7));
        c.ExpectPicture(4, Unit::Field, c.Picked(0) + c.Picked(2) + c.Picked(4) + c.Picked(6));
        l.ExpectPicture(4, Unit::OddField, l.Means(1, 3) + l.Means(5, 7));

        // At factor 3 this class does not reduce a single field's luma any further: the buffer
        // keeps the half result and the picture gets nothing. A field unit leaves even the buffer
        // alone.
        l.ExpectBuffer(3, Unit::OddField, odd(l));
        l.ExpectBuffer(3, Unit::Field, {});
        l.ExpectPicture(3, Unit::OddField, {});
    }
}

const Values kZeros(4, 0);

TEST(ReducedForms, VectorQuarterFillsWholeRows) {
    for (const Class id : {kOptHalf8, kOptHalf10}) {
        const Forms c(id, kChroma), l(id, kLuma);
        // Eight words for two lines: the four picked ones, then the first word of each line twice
        // as filler. Only the picked four reach the picture.
        const auto row = [&](int y) {
            return c.Picked(y) + c.Picked(y + 4) + Values(2, c.Word(y, 0)) + Values(2, c.Word(y + 4, 0));
        };
        c.ExpectBuffer(4, Unit::Frame, row(0) + row(2));
        c.ExpectBuffer(3, Unit::OddField, row(1));
        c.ExpectPicture(4, Unit::OddField, c.Picked(1) + c.Picked(5));
        l.ExpectBuffer(3, Unit::Frame, l.Means(0, 1) + l.Means(4, 5) + kZeros + l.Means(2, 3) + l.Means(6, 7) + kZeros);
        l.ExpectBuffer(3, Unit::Field, {});
    }
}

TEST(ReducedForms, Vector8BitQuarterKeepsBothFieldsOfAFieldUnit) {
    const Forms c(kOptHalf8, kChroma), l(kOptHalf8, kLuma);
    // Each of the three averages rounds up, first down the columns, then across. Levels 1 over 2
    // on the left and 1 over 1 on the right give Up(2, 1) = 2, though their mean is 1.25. Lines y
    // and y + 2 are of the same field.
    const auto means = [&](int y) {
        return l.Squares(y, y + 2,
                         [](int p, int q, int r, int s) { return 64 * Up(Up(p / 64, q / 64), Up(r / 64, s / 64)); });
    };
    c.ExpectBuffer(3, Unit::Field, c.Picked(0) + c.Picked(1) + kZeros + c.Picked(4) + c.Picked(5) + kZeros);
    l.ExpectBuffer(4, Unit::Field, means(0) + means(1) + kZeros + means(4) + means(5) + kZeros);
    l.ExpectPicture(4, Unit::Field, means(0) + means(1) + means(4) + means(5));
    l.ExpectBuffer(4, Unit::OddField, l.Means(1, 3) + l.Means(5, 7) + kZeros);
}

TEST(ReducedForms, Vector10BitQuarterAveragesAFieldInEightBits) {
    const Forms c(kOptHalf10, kChroma), l(kOptHalf10, kLuma);
    // Averages down a column at 10 bits and cuts to 8 before averaging across. Samples 7 and 8
    // give 8, cut to 2; 4 and 4 give 4, cut to 1; the word is 64 * Up(2, 1) = 128. The two lines
    // are neighbours, so the fields mix.
    const auto ofField = [&](int y) {
        return l.Squares(y, y + 1, [](int p, int q, int r, int s) {
            return 64 * Up(Up(p / 16, q / 16) / 4, Up(r / 16, s / 16) / 4);
        });
    };
    // Cuts to 8 bits first, then rounds down within a column and up across. Mask 0xFE clears the
    // lowest bit, which is expected only in the picture: level 101 is 6464 in the buffer but byte
    // 100.
    const auto ofFrame = [&](int y, int mask) {
        return l.Squares(y, y + 2, [=](int p, int q, int r, int s) {
            return 64 * (Up(Down(p / 64, q / 64), Down(r / 64, s / 64)) & mask);
        });
    };
    c.ExpectBuffer(4, Unit::Field, c.Picked(0) + c.Picked(2) + kZeros + c.Picked(4) + c.Picked(6) + kZeros);
    l.ExpectBuffer(4, Unit::Field, ofField(0) + ofField(2) + kZeros + ofField(4) + ofField(6) + kZeros);
    l.ExpectPicture(4, Unit::Field, ofField(0) + ofField(2) + ofField(4) + ofField(6));
    l.ExpectBuffer(4, Unit::OddField, ofFrame(1, 0xFF) + ofFrame(5, 0xFF) + kZeros);
    l.ExpectPicture(4, Unit::OddField, ofFrame(1, 0xFE) + ofFrame(5, 0xFE));
}

TEST(ReducedForms, ResidualsDoubleEveryColumnAndLumaKeepsOneField) {
    for (const Class id : kReducedClasses) {
        const bool samples = id.form == Form::Opt && id.bits == 8;
        for (const uint8_t flag : {kLuma, kChroma}) {
            const Forms f(id, flag);
            const Values words = f.Expanded(2), before = f.Before();
            // Only the plain 8-bit luma is rounded differently as a residual.
            const int tolerance = id.form == Form::Plain && id.bits == 8 && flag == kLuma;
            for (int i = 0; i < 64; ++i) {
                const int word = f.Word(i / 8, i % 8 / 2);
                if (flag == kLuma && i / 8 % 2 == 0) {
                    EXPECT_EQ(words[i], before[i]) << id << ' ' << i;
                } else {
                    EXPECT_NEAR(words[i], samples ? word : word / id.WordScale() - id.Level(), tolerance)
                        << id << ' ' << i;
                }
            }
        }
        const Forms luma(id, kLuma);
        EXPECT_EQ(luma.Expanded(4, DF_BufferFieldOrder_t::Progressive), luma.Before()) << id;
    }
}

TEST(ReducedForms, PlainQuarterResidualsAreAveragedInPlace) {
    for (const Class id : {kPlainHalf8, kPlainHalf10}) {
        const Forms f(id, kChroma);
        const Values half = f.Expanded(2);
        Values expected = half;
        for (int row = 0; row < 8; ++row) {
            // `row | 2` pairs rows 0, 1, 4 and 5 with the row two below, in the same field. Rows
            // 2, 3, 6 and 7 meet themselves, which changes nothing. Even columns suffice because
            // the odd ones repeat them.
            const auto w = [&](int x) { return Down(half[8 * row + x], half[8 * (row | 2) + x]); };
            const Values start{Down(w(0), w(4)), Down(w(2), w(6)), w(4), w(6)};
            std::copy(start.begin(), start.end(), &expected[8 * row]);
        }
        EXPECT_EQ(f.Expanded(4), expected) << id;
    }
}

TEST(ReducedForms, VectorQuarterResidualsReduceLumaOnly) {
    for (const Class id : {kOptHalf8, kOptHalf10}) {
        const Forms c(id, kChroma), l(id, kLuma);
        EXPECT_EQ(c.Expanded(4), c.Expanded(2)) << id;
        const Values half = l.Expanded(2);
        // The 8-bit words are levels times 64 and the averages round in whole levels, so the
        // factor is taken out first and put back afterwards.
        const int step = id.bits == 8 ? 64 : 1;
        Values expected = l.Before();
        for (const int row : {1, 5}) {
            const auto column = [&](int x) { return Up(half[8 * row + x] / step, half[8 * (row + 2) + x] / step); };
            // `x & 4` gives four words one value: columns 0 and 2 feed words 0 to 3, columns 4 and
            // 6 feed words 4 to 7.
            for (int x = 0; x < 8; ++x) expected[8 * row + x] = step * Up(column(x & 4), column((x & 4) + 2));
        }
        EXPECT_EQ(l.Expanded(4), expected) << id;
    }
}

TEST(ReducedForms, Each10BitClassLimitsResidualsItsOwnWay) {
    // A lone DC gives an eighth of itself, so 4000 becomes 500. The plain class holds 4095 / 8,
    // about 511, to 255 on either side. The vector class lets -500 through at factor 2 but stops
    // it at -256 at factor 4.
    const struct {
        Class id;
        uint32_t factor;
        int dc, residual;
    } kCases[] = {{kPlainHalf10, 2, 4095, 255},
                  {kPlainHalf10, 2, -4095, -255},
                  {kOptHalf10, 2, -4000, -500},
                  {kOptHalf10, 4, 4000, 500},
                  {kOptHalf10, 4, -4000, -256}};
    for (const auto& c : kCases) {
        const Inverse inverse(c.id);
        inverse->residualOutput = 1;
        inverse->reductionFactor = c.factor;
        inverse->pictureStructure = DF_BufferFieldOrder_t::EvenLinesOnly;
        EXPECT_EQ(inverse.Words(Sparse({{0, c.dc}}))[0], c.residual) << "case " << &c - kCases;
    }
}

}  // namespace
}  // namespace conversion::dct_test
