/*
 * Moves YCbCr samples from one matrix to the other by adding to each a correction computed from
 * the chroma of its pixel pair. The constructor picks one of three constant matrices, and later
 * calls only read it. Rows go straight through ConvertPairs, while a macroblock is gathered half
 * by half into a line, converted there and scattered back to the same levels.
 */
#include "conversion/formatter/ColorConversion.h"

#include <algorithm>
#include <array>

#include "conversion/formatter/BlockOrder.h"
#include "conversion/formatter/PictureStructure.h"

namespace conversion {
namespace {

using Correction = BaseColorConversion::Correction;
using Matrix = BaseColorConversion::Matrix;

// Each shift is the largest at which the coefficients still fit int16_t: with 18 bits for luma,
// 27255 would become 54510.
constexpr int kLumaBits = 17;
constexpr int kChromaBits = 18;

constexpr Correction Add(int16_t cb, int16_t cr, int shift) { return {cb, cr, 1 << (shift - 1), shift}; }

// Exactly the negative of Add: a tie rounds the other way.
constexpr Correction Subtract(int16_t cb, int16_t cr, int shift) {
    // With shift 17 and a product sum of 65536, Add yields 1. Here -65536 + 65535 = -1 shifts down
    // to -1, where the rounding term of Add would have given 0.
    return {static_cast<int16_t>(-cb), static_cast<int16_t>(-cr), (1 << (shift - 1)) - 1, shift};
}

// What the published matrices differ by from the identity. The luma row carries 219/224, the ratio of the excursions.
constexpr Matrix kTo709{Subtract(15145, 27255, kLumaBits), Add(4886, 30046, kChromaBits),
                        Add(19674, 6639, kChromaBits)};
// With Cb neutral and Cr 100 above neutral, luma gains (2512600 + 65536) >> 17 = 19, while Cb
// loses 11 and Cr loses 2.
constexpr Matrix kTo601{Add(13017, 25126, kLumaBits), Subtract(2660, 29007, kChromaBits),
                        Subtract(18993, 4352, kChromaBits)};
// Coefficients, rounding and shift are all zero, so each correction is 0. Samples are still masked
// and clamped on the way through.
constexpr Matrix kIdentity{};

// The matrices have static storage, so the reference that a converter keeps stays valid for its
// whole life.
const Matrix& MatrixFor(DF_ColorSpace_t target) {
    return target == DF_ColorSpace_t::YCbCr709 ? kTo709 : target == DF_ColorSpace_t::YCbCr601 ? kTo601 : kIdentity;
}

template <int kBits, typename Sample>
void ConvertPairs(const Matrix& matrix, int mask, PlanarRow<const Sample> in, int pixels, PlanarRow<Sample> out) {
    // The sum is clamped as an int, before the cast, so a negative or too large result cannot wrap
    // around.
    const auto corrected = [mask](Sample sample, int correction) {
        return static_cast<Sample>(std::clamp((sample & mask) + correction, 0, (1 << kBits) - 1));
    };
    for (int pair = 0; pair < pixels / 2; ++pair) {
        // Both offsets are read before anything is written: `out` may be `in`, and the Cr
        // correction still needs the old Cb. Neutral is 512 at 10 bits and 128 at 8.
        const int blue = (in.cb[pair] & mask) - (1 << (kBits - 1));
        const int red = (in.cr[pair] & mask) - (1 << (kBits - 1));
        for (const int x : {2 * pair, 2 * pair + 1}) out.y[x] = corrected(in.y[x], matrix.y.Of(blue, red));
        out.cb[pair] = corrected(in.cb[pair], matrix.cb.Of(blue, red));
        out.cr[pair] = corrected(in.cr[pair], matrix.cr.Of(blue, red));
    }
}

// Two luma blocks and their chroma blocks as one line, in the order of the chroma levels.
class HalfMacroblockLine {
public:
    static constexpr int kPixels = 2 * kBlockSamples;

    // `half` 0 selects the upper blocks and 1 the lower ones. The order counts in rows of 8
    // samples, hence the factor kBlockSize.
    HalfMacroblockLine(uint16_t* macroblock, const BlockOrder& order, int half, int divisor)
        : left_(macroblock + order[kLumaBlocks + 2 * half] * kBlockSize),
          right_(macroblock + order[kLumaBlocks + 2 * half + 1] * kBlockSize),
          cb_(macroblock + order[kCbBlocks + half] * kBlockSize),
          cr_(macroblock + order[kCrBlocks + half] * kBlockSize),
          side_(kBlockSize / divisor) {}

    // Calls visit(level in the blocks, its sample in `line`) for every level.
    template <typename Visit>
    void ForEach(PlanarRow<uint16_t> line, Visit visit) const {
        for (int x = 0; x < kPixels; ++x) {
            // Rows alternate between the two blocks, so that pixels 2p and 2p + 1 share chroma
            // level p. With side 4, pixel 10 is level 6 of the left block and belongs to chroma
            // level 5; with side 8 it is level 2 of the right block.
            uint16_t* block = x / side_ % 2 == 0 ? left_ : right_;
            visit(block[x / (2 * side_) * side_ + x % side_], line.y[x]);
        }
        for (int x = 0; x < kPixels / 2; ++x) {
            visit(cb_[x], line.cb[x]);
            visit(cr_[x], line.cr[x]);
        }
    }

private:
    uint16_t *left_, *right_, *cb_, *cr_;
    int side_;  // the rows of a reduced block are packed
};

}  // namespace

BaseColorConversion::BaseColorConversion(DF_ColorSpace_t target) : matrix_(MatrixFor(target)) {}

void BaseColorConversion::ConvertLine601709_10bit(PlanarRow<const uint16_t> in, int pixels,
                                                  PlanarRow<uint16_t> out) const {
    ConvertPairs<10>(matrix_, kWordMask, in, pixels, out);
}

void BaseColorConversion::ConvertBytes(PlanarRow<const uint8_t> in, int pixels, PlanarRow<uint8_t> out) const {
    ConvertPairs<8>(matrix_, UINT8_MAX, in, pixels, out);
}

void OptColorConversion::OptConvertMacroblock601709(const FormatterInfo_t& info, uint16_t* blocks,
                                                    uint32_t count) const {
    // Levels carry four bits below the 10-bit code. They are dropped on reading and come back as
    // zeros.
    constexpr int kFractionBits = 4;
    constexpr size_t kMacroblockLevels = 8 * kBlockSamples;
    const BlockOrder order = BlockOrderOf(info.blockLayout);
    std::array<uint16_t, HalfMacroblockLine::kPixels> y, cb, cr;
    const PlanarRow<uint16_t> line{y.data(), cb.data(), cr.data()};
    for (size_t i = 0; i < count; ++i) {
        // A layout without lower blocks has no valid entries for a second half, so only the upper
        // one is converted.
        for (int half = 0; half < (HasLowerBlocks(info.blockLayout) ? 2 : 1); ++half) {
            const HalfMacroblockLine levels(blocks + i * kMacroblockLevels, order, half, Divisor(info.resolution));
            levels.ForEach(line, [](uint16_t level, uint16_t& sample) { sample = level >> kFractionBits; });
            OptConvertLine601709_10bit(line, HalfMacroblockLine::kPixels, line);
            // The same walk as for reading returns each sample to the level it came from.
            levels.ForEach(line, [](uint16_t& level, uint16_t sample) { level = sample << kFractionBits; });
        }
    }
}

}  // namespace conversion
