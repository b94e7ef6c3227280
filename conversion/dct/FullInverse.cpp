// The four inverse classes of full resolution.
#include <cstdlib>

#include "conversion/dct/Coefficients.h"
#include "conversion/dct/InverseKernels.h"
#include "conversion/dct/InverseVariant.h"

namespace conversion::dct {
namespace {

// How a kernel's result becomes words.
struct WordForm {
    int fractionBits;
    int level;
    uint8_t rowsRoundedUp;  // a bit for each row; ties go down in the others
    int32_t lowest, highest;
    int planarShift, blockShift;
};

constexpr uint8_t kEvenRows = 0b0101'0101;
constexpr uint8_t kRows1And4 = 0b0001'0010;

// clang-format off
//                                 bits  level     rounded up  lowest     highest    shifts
constexpr WordForm kSamples8         {6, kLevel8,  kEvenRows,  0,         255,       2, 6};
constexpr WordForm kUnclampedSamples8{6, kLevel8,  kEvenRows,  INT32_MIN, INT32_MAX, 2, 6};
constexpr WordForm kResiduals8       {6, 0,        kEvenRows,  INT32_MIN, INT32_MAX, 2, 0};
constexpr WordForm kOptResiduals8    {5, 0,        kEvenRows,  INT32_MIN, INT32_MAX, 2, 0};
constexpr WordForm kSamples10        {5, kLevel10, kRows1And4, 0,         1023,      0, 4};
constexpr WordForm kResiduals10      {5, 0,        kRows1And4, INT32_MIN, INT32_MAX, 0, 0};
constexpr WordForm kOptResiduals10   {5, 0,        kRows1And4, INT16_MIN, INT16_MAX, 0, 0};
// clang-format on

// The level shift and the rounding are added in a `Sum`, and wrap there.
template <const WordForm& kForm, typename Sum = int32_t>
void Write(const WideBlock& values, const BlockJob& job) {
    const int shift = job.picture ? kForm.planarShift : kForm.blockShift;
    for (int y = 0; y < kSide; ++y) {
        const int32_t bias = ((2 * kForm.level + 1) << (kForm.fractionBits - 1)) - 1 + (kForm.rowsRoundedUp >> y & 1);
        std::array<int16_t, kSide> row;
        for (int x = 0; x < kSide; ++x) {
            const int32_t value = static_cast<Sum>(values[kSide * y + x] + bias) >> kForm.fractionBits;
            row[x] = Wrap16(std::clamp(value, kForm.lowest, kForm.highest) << shift);
        }
        uint8_t* const line = job.picture ? job.picture + job.area.LineOffset(y, kSide) : job.words + y * sizeof row;
        std::memcpy(line, row.data(), sizeof row);
    }
}

// For the plain classes, a `dequantMode` without a name makes every block flat.
Block StoredOrZero(const CInverseDCT& settings, const BlockJob& job) {
    return settings.dequantMode > DequantMode::Matrix ? Block{} : LoadBlock(job.coefficients);
}

void PlainFull8(const CInverseDCT& settings, const BlockJob& job) {
    const Block stored = StoredOrZero(settings, job);
    const Block block = job.matrix ? DequantisedWrapping(stored, job.matrix)
                                   : InTransformOrder(stored, settings.naturalOrderInput != 0);
    const WideBlock values = InverseFull8(Scaled(block, kFullFractionBits));
    (settings.residualOutput ? Write<kResiduals8> : Write<kSamples8>)(values, job);
}

// A 10-bit matrix carries three fraction bits, and the blocks that it scales are in zigzag order.
constexpr int kMatrixFractionBits10 = 3;

void PlainFull10(const CInverseDCT& settings, const BlockJob& job) {
    const Block stored = StoredOrZero(settings, job);
    const WideBlock values = InverseFull10(
        job.matrix ? Scaled(DequantisedWrapping(Reordered(stored, kZigzagToNatural), job.matrix),
                            kFullFractionBits - kMatrixFractionBits10)
                   : Scaled(InTransformOrder(stored, settings.naturalOrderInput == 1), kFullFractionBits));
    (settings.residualOutput == 1 ? Write<kResiduals10> : Write<kSamples10>)(values, job);
}

// Makes the sum of the coefficients odd, counting in whole steps of four fraction bits, by way of F(7, 7). The sum of
// each column wraps at 16 bits.
void ControlMismatch(Block& block) {
    constexpr int kUnit = 1 << kFullFractionBits;
    std::array<int16_t, kSide> columnSums{};
    for (int i = 0; i < kBlockSize; ++i) columnSums[i % kSide] = Wrap16(columnSums[i % kSide] + block[i]);
    int sum = 0;
    for (const int16_t columnSum : columnSums) sum += columnSum;
    if ((std::abs(sum) & kUnit) == 0) block.back() ^= kUnit;
}

void OptFull8(const CInverseDCT& settings, const BlockJob& job) {
    // Residuals span twice the range of samples, so they keep one fraction bit less.
    const bool residuals = settings.residualOutput == 1;
    Block block = LoadBlock(job.coefficients);
    if (job.matrix) block = DequantisedSaturating(block, job.matrix);
    if (settings.zigzagInput == 1) block = Reordered(block, kZigzagToTransformOrder);
    block = InTransformOrder(block, settings.naturalOrderInput == 1);
    if (settings.clampCoefficients == 1)
        block = ScaledInWords(Clamped(block), residuals ? kFullFractionBits - 1 : kFullFractionBits);
    if (settings.mismatchControl == 1) ControlMismatch(block);

    const WideBlock values = InverseFull8Sse2(block);
    if (residuals) return Write<kOptResiduals8, int16_t>(values, job);
    (settings.residualOutput ? Write<kUnclampedSamples8, int16_t> : Write<kSamples8, int16_t>)(values, job);
}

void OptFull10(const CInverseDCT& settings, const BlockJob& job) {
    Block block = LoadBlock(job.coefficients);
    if (job.matrix)
        block = Reordered(DequantisedSaturating(block, job.matrix, kMatrixFractionBits10), kZigzagToTransformOrder);
    block = InTransformOrder(block, settings.naturalOrderInput == 1);
    const WideBlock values = InverseFull10Sse2(Scaled(block, kFullFractionBits));
    (settings.residualOutput == 1 ? Write<kOptResiduals10> : Write<kSamples10>)(values, job);
}

}  // namespace

const InverseVariant kPlainFull8{
    .transformBlock = PlainFull8,
    .skipping = Skipping::Never,
    .placement = {.planes = PlaneForm::FullWords, .rowOfFields = kRow},
};

const InverseVariant kPlainFull10{
    .transformBlock = PlainFull10,
    .skipping = Skipping::Never,
    .placement = {.planes = PlaneForm::FullWords, .rowOfFields = kRow, .lastPlaneFirst = kEveryArrangement},
};

const InverseVariant kOptFull8{
    .transformBlock = OptFull8,
    .skipping = Skipping::BySkipModulus,
    .placement = {.planes = PlaneForm::FullWords,
                  .rowOfFields = kFolded,
                  .lastPlaneFirst = kFolded,
                  .alternating = AlternatingChroma::ByFirstPair},
};

const InverseVariant kOptFull10{
    .transformBlock = OptFull10,
    .skipping = Skipping::BySkipModulus,
    .hasAllLumaFlag = true,
    .placement = {.planes = PlaneForm::FullWords, .rowOfFields = kFolded, .lastPlaneFirst = kEveryArrangement},
};

}  // namespace conversion::dct
