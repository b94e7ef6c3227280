// The DCT by its definition, test blocks, and ready-to-use objects of every class.
#pragma once

#include <array>
#include <memory>
#include <ostream>
#include <vector>

#include "conversion/dct/ForwardDct.h"
#include "conversion/dct/InverseDct.h"

namespace conversion::dct_test {

using dct::Block;
using Values = std::vector<int>;

// Coefficients are in natural order. `x` may lie between two columns; horizontal frequencies from `bandwidth` up are
// left out.
std::array<double, 64> ExactDct(const Block& samples);
double ExactSample(const Block& coefficients, int y, double x, int bandwidth = 8);
Block RoundedDct(const Block& samples);

// Samples in -amplitude..amplitude - 1: noise, noise of only the two extremes, and products of a row pattern and a
// column pattern of them. The same on every system.
std::vector<Block> TestPictures(int amplitude);

struct Entry {
    int index, value;
};
Block Sparse(std::initializer_list<Entry> entries);
Block Flat(int value);

// Where F(v, u) is stored.
enum class Order { Natural, Zigzag, Transform, KernelA };
Block Stored(const Block& natural, Order order);

enum class Form { Plain, Opt };
enum class Size { Full, Reduced };

struct Class {
    Form form;
    int bits;
    Size size;

    int Level() const { return 1 << (bits - 1); }
    int WordScale() const { return 1 << (14 - bits); }
};
std::ostream& operator<<(std::ostream& out, const Class& id);

inline constexpr Class kPlain8{Form::Plain, 8, Size::Full}, kOpt8{Form::Opt, 8, Size::Full};
inline constexpr Class kPlain10{Form::Plain, 10, Size::Full}, kOpt10{Form::Opt, 10, Size::Full};
inline constexpr Class kPlainHalf8{Form::Plain, 8, Size::Reduced}, kOptHalf8{Form::Opt, 8, Size::Reduced};
inline constexpr Class kPlainHalf10{Form::Plain, 10, Size::Reduced}, kOptHalf10{Form::Opt, 10, Size::Reduced};
inline constexpr std::array kFullClasses{kPlain8, kOpt8, kPlain10, kOpt10};
inline constexpr std::array kReducedClasses{kPlainHalf8, kOptHalf8, kPlainHalf10, kOptHalf10};

inline constexpr uint8_t kLuma = 1, kChroma = 2;
inline constexpr int16_t kUntouched = 0x7B7B;

// An object that takes unscaled coefficients in natural order and fills a block buffer with all eight lines, at full or
// half width.
struct Inverse {
    explicit Inverse(Class classId);

    CInverseDCT* operator->() const { return object.get(); }

    // The 64 words that the class takes as its block buffer: the coefficients, or else words that were kUntouched.
    Values Words(const Block& stored, uint8_t flag = kLuma) const;
    // The samples in line order.
    Values Samples(const Block& stored, uint8_t flag = kLuma) const;

    Class id;
    std::unique_ptr<CInverseDCT> object;
    UnitLayout layout;
};

// Changes with every value and with their order.
class Checksum {
public:
    template <typename Range>
    void Add(const Range& values) {
        for (const int value : values) sum_ = (sum_ ^ static_cast<uint16_t>(value)) * 16777619;
    }
    uint32_t Value() const { return sum_; }

private:
    uint32_t sum_ = 2166136261;
};

}  // namespace conversion::dct_test
