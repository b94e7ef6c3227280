// The two vector inverse classes of half and quarter resolution. Every `reductionFactor` but 2 means quarter
// resolution.
#include <functional>

#include "conversion/dct/Coefficients.h"
#include "conversion/dct/ReducedOutput.h"

namespace conversion::dct {
namespace {

bool IsHalf(const CInverseDCT& settings) { return settings.reductionFactor == 2; }

bool Expands(const CInverseDCT& settings, bool fieldUnit) { return settings.residualOutput == 1 && !fieldUnit; }

// Luma is always that of one field. At quarter resolution its values are raised to `lowest` and then averaged.
template <typename Finish>
void WriteExpanded(const Tile& values, int32_t lowest, Finish finish, const CInverseDCT& settings,
                   const BlockJob& job) {
    const BufferWords buffer(job.words);
    if (!job.luma) return buffer.WriteExpanded(finish(values), 0);
    if (!NamesField(settings)) return;
    const int parity = FieldParity(settings);
    const Tile field = values.Field(parity);
    buffer.WriteExpanded(finish(IsHalf(settings) ? field : field.Clamped(lowest, INT32_MAX).MeanOfSquares(Ties::Up)),
                         parity);
}

void WriteHalf(const Tile& words, const CInverseDCT& settings, const BlockJob& job) {
    if (job.picture) return WritePicture(words, job);
    BufferWords(job.words).WriteHalf(InBufferOrder(words, settings, job));
}

// The rest of each row is zero, except that the chroma of a frame unit repeats the first sample of both lines there.
void WriteQuarter(const Tile& words, const CInverseDCT& settings, const BlockJob& job) {
    if (job.luma && job.fieldUnit && settings.reductionFactor != 4) return;
    if (job.picture) return WritePicture(words, job);

    const BufferWords buffer(job.words);
    const Tile lines = job.fieldUnit ? words : InBufferOrder(words, settings, job);
    buffer.WriteQuarter(lines);
    const bool repeats = !job.luma && !job.fieldUnit;
    for (int y = 0; y < lines.Height(); ++y)
        for (int x = 0; x < 2; ++x)
            buffer.Put(kSide * (y / 2) + kHalfSide + 2 * (y % 2) + x, repeats ? lines.At(y, 0) : 0);
}

// 8 bits ----------------------------------------------------------------------------------------------------------

// A matrix carries the fraction bits, unless its products are clamped.
Block Load8(const CInverseDCT& settings, const BlockJob& job) {
    const Block stored = LoadBlock(job.coefficients);
    if (!job.matrix)
        return ScaledInWords(InTransformOrder(stored, settings.naturalOrderInput != 0), kHalfFractionBits8);
    const Block block = DequantisedSaturating(stored, job.matrix);
    if (settings.zigzagInput == 1) return Reordered(block, kZigzagToTransformOrder);
    return settings.clampCoefficients == 1 ? ScaledInWords(Clamped(block), kHalfFractionBits8) : block;
}

// A field unit is reduced as if its blocks held two interleaved fields, and keeps both.
Tile Quarter8(const Tile& words, const BlockJob& job) {
    if (!job.fieldUnit) return Quartered(words, job.luma);
    if (!job.luma) return words.Lines({0, 1, 4, 5}).EvenColumns();
    return (words >> kWordShift8).Lines({0, 2, 1, 3, 4, 6, 5, 7}).MeanOfSquares(Ties::Up) << kWordShift8;
}

void OptReduced8(const CInverseDCT& settings, const BlockJob& job) {
    const Tile values(InverseHalf8Sse2(Scaled(Load8(settings, job), 0), job.luma));
    if (Expands(settings, job.fieldUnit)) return WriteExpanded(values, 0, WordsOf8Bit, settings, job);

    const Tile words = KeptLines(WordsOf8Bit(values), settings, job);
    if (IsHalf(settings)) return WriteHalf(words, settings, job);
    WriteQuarter(Quarter8(words, job), settings, job);
}

bool Accepts8(const CInverseDCT& settings, bool fieldUnit) {
    return HasOutput(settings, fieldUnit, Expands(settings, fieldUnit));
}

// 10 bits ---------------------------------------------------------------------------------------------------------

// A matrix carries the fraction bits.
Block Load10(const CInverseDCT& settings, const BlockJob& job) {
    const Block stored = LoadBlock(job.coefficients);
    if (job.matrix) return Reordered(DequantisedSaturating(stored, job.matrix), kZigzagToTransformOrder);
    return ScaledInWords(InTransformOrder(stored, settings.naturalOrderInput && !job.fieldUnit), kHalfFractionBits10);
}

// The luma of a single field is averaged to eight bits, and to seven where it goes from a frame unit into a picture.
Tile Quarter10(const Tile& words, const CInverseDCT& settings, const BlockJob& job) {
    if (!job.luma || !(job.fieldUnit || settings.singleField)) return Quartered(words, job.luma);
    const Tile lines = job.fieldUnit ? (words >> kWordShift10).MeanOfLinePairs(Ties::Up) >> (kWordShift8 - kWordShift10)
                                     : (words >> kWordShift8).MeanOfLinePairs(Ties::Down);
    const int dropped = job.picture && !job.fieldUnit ? 1 : 0;
    return lines.MeanOfColumnPairs(Ties::Up) >> dropped << (kWordShift8 + dropped);
}

void OptReduced10(const CInverseDCT& settings, const BlockJob& job) {
    const bool residuals = Expands(settings, job.fieldUnit);
    const Tile values(
        InverseHalf10Sse2(Scaled(Load10(settings, job), 0), job.luma, residuals ? Signal::Residuals : Signal::Samples));
    if (residuals) return WriteExpanded(values, -256, std::identity{}, settings, job);

    const Tile words = KeptLines(WordsOf10Bit(values), settings, job);
    if (IsHalf(settings)) return WriteHalf(words, settings, job);
    WriteQuarter(Quarter10(words, settings, job), settings, job);
}

bool Accepts10(const CInverseDCT& settings, bool fieldUnit) {
    return Accepts8(settings, fieldUnit) && FitsFieldPlanes(settings, fieldUnit, Expands(settings, fieldUnit));
}

}  // namespace

const InverseVariant kOptReduced8{
    .transformBlock = OptReduced8,
    .accepts = Accepts8,
    .skipping = Skipping::ByOwnFlag,
    .placement = {.planes = PlaneForm::ReducedBytes,
                  .rowOfFields = kFolded,
                  .lastPlaneFirst = kRow | kFolded,
                  .alternating = AlternatingChroma::ByEitherPair},
};

const InverseVariant kOptReduced10{
    .transformBlock = OptReduced10,
    .accepts = Accepts10,
    .skipping = Skipping::ByOwnFlag,
    .placement = {.planes = PlaneForm::ReducedFieldBytes, .rowOfFields = kFolded, .lastPlaneFirst = kEveryArrangement},
};

}  // namespace conversion::dct
